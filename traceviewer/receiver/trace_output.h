// CTraceEntry, one trace record as displayed and written, and CTraceOutput,
// the base of the outputs entries are delivered to (the HTML trace file and
// the output window), with the display choices they share.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "byte_buffer.h"

class ZcomContainer;

struct CTraceEntry {
    std::string text;
    CByteBuffer raw_data;
    std::string hour, minute, second, hundredths;  // two digits each
    std::string category_name, class_name, instance_name;
    uint32_t color = 0;  // 0x00BBGGRR

    // A local entry: the time of day now, hundredths "00", colour black.
    static CTraceEntry Local(const std::string& text, uint32_t color);
    // An entry from a received entry container. With a clock base other
    // than 0, its "Clock" (hundredths of a second) is placed relative to
    // the clock base, which was read at the wall-clock time `time_base`;
    // with clock base 0 its "Time" (seconds since 1970) is used. Without
    // either the time is now.
    static CTraceEntry FromContainer(const ZcomContainer& entry, uint32_t clock_base, std::time_t time_base);

    // Hour, minute and second of a time in local time, "%02d" each.
    void SetTime(std::time_t when, unsigned hundredths);
};

class CTraceOutput {
  public:
    virtual ~CTraceOutput() = default;
    virtual void AddEntry(const CTraceEntry& entry) = 0;
    // Both 0 means both 1.
    virtual void SetBinaryDisplay(int hex, int ascii);

    void GetBinaryDisplay(int& hex, int& ascii) const;
    void SetTimeParts(int hour, int minute, int second, int hundredths);
    void GetTimeParts(int& hour, int& minute, int& second, int& hundredths) const;
    void SetNameParts(int class_name, int instance_name, int category_name);
    void GetNameParts(int& class_name, int& instance_name, int& category_name) const;
    // The chosen time fields with their separators ("14:23:05.50" with all).
    std::string FormatTime(const CTraceEntry& entry) const;
    // The entry's text followed by the chosen, non-empty names (class,
    // instance, category) joined by " / " in " [...]" ("[...]" when the
    // text is empty).
    std::string LineText(const CTraceEntry& entry) const;

  protected:
    int hex_ = 1, ascii_ = 1;
    int hour_ = 1, minute_ = 1, second_ = 1, hundredths_ = 1;
    int class_name_ = 1, instance_name_ = 1, category_name_ = 1;
};
