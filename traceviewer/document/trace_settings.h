// CTraceSettings: everything the viewer's settings file (".set") holds, and
// its reading and writing. Storing always writes the current layout,
// schema 5; loading accepts every older layout, down to the oldest one of
// three strings (address, port and the chosen filter in container text
// form). Fields a layout lacks keep the defaults of a new document.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zcom_container.h"

class CTraceOutput;

// The display choices both outputs share.
struct COutputParts {
    int ascii = 1, hex = 1;
    int hour = 1, minute = 1, second = 1, hundredths = 1;
    int class_name = 1, instance_name = 1, category_name = 1;

    void ApplyTo(CTraceOutput& output) const;
    void TakeFrom(const CTraceOutput& output);
};

class CTraceSettings {
  public:
    static constexpr uint16_t kSchema = 5;
    static constexpr uint16_t kColorSchema = 1;

    CTraceSettings();
    CTraceSettings(const CTraceSettings& other) { *this = other; }
    CTraceSettings& operator=(const CTraceSettings& other);

    // The six category colours of a new document (0x00BBGGRR).
    static std::map<std::string, uint32_t> DefaultColors();

    std::vector<uint8_t> Store() const;
    // False when the bytes cannot be read as any layout; the settings are
    // then those of an empty document (defaults, no colours, empty address
    // and port, empty containers).
    bool Load(const std::vector<uint8_t>& bytes);

    COutputParts window;
    int buffer_size = 10000;

    COutputParts file;
    int max_file_size = 1000000;
    int chars_per_line = 80;
    int history_days = 7;
    int compress_history = 0;
    int compress_after_days = 1;

    std::map<std::string, uint32_t> colors;
    ZcomContainer filter_tree;
    ZcomContainer chosen_filter;
    std::string address, port;

  private:
    void ResetForLoad();
};
