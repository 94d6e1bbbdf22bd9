// CTraceEntry construction and the shared display choices of CTraceOutput.
#include "trace_output.h"

#include <cstdio>
#include <sstream>

#include "zcom_container.h"
#include "zcom_older/zcom_older_container.h"

namespace {

// "%02d" pads 0 to 9 to two digits; larger values print as they are.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

// Converts with localtime_r into a local copy. Hundredths are taken modulo 100, so 250 becomes
// "50".
void CTraceEntry::SetTime(std::time_t when, unsigned hundredths_value) {
    std::tm local{};
    localtime_r(&when, &local);
    hour = TwoDigits(local.tm_hour);
    minute = TwoDigits(local.tm_min);
    second = TwoDigits(local.tm_sec);
    hundredths = TwoDigits(int(hundredths_value % 100));
}

// Stamped with the moment the entry is made, hundredths "00".
CTraceEntry CTraceEntry::Local(const std::string& text, uint32_t color) {
    CTraceEntry entry;
    entry.text = text;
    entry.color = color;
    entry.SetTime(std::time(nullptr), 0);
    return entry;
}

CTraceEntry CTraceEntry::FromContainer(const ZcomContainer& source, uint32_t clock_base,
                                       std::time_t time_base) {
    CTraceEntry entry;
    ZcomContainer inner;
    uint32_t count = 0;
    const unsigned char* data = nullptr;
    // Only the first of "Text", "Container" (rendered as text) and "Data" (kept as raw bytes)
    // fills the entry. With none of them, both stay empty.
    if (const char* text = source.GetString("Text")) {
        entry.text = text;
    } else if (source.GetContainer("Container", inner)) {
        std::ostringstream out;
        zcom_older::WriteText(out, inner);
        entry.text = out.str();
    } else if (source.GetUCharArray("Data", count, data)) {
        entry.raw_data.Append(data, count);
    }
    if (const char* name = source.GetString("CategoryDesc")) entry.category_name = name;
    if (const char* name = source.GetString("InstanceDesc")) entry.instance_name = name;
    if (const char* name = source.GetString("ClassDesc")) entry.class_name = name;

    std::time_t when = std::time(nullptr);
    unsigned hundredths = 0;
    // A nonzero clock base means flat entries carrying "Clock"; without a "Clock" the entry keeps
    // the current time.
    if (clock_base != 0) {
        unsigned int clock = 0;
        if (source.GetUInt("Clock", clock)) {
            const bool later = clock > clock_base;
            // The distance from the base in hundredths is split into hours, minutes and seconds.
            // For example, base 1000 and clock 371550 give d 370550, so 1 h, 1 min and 45 s: an
            // offset of 3705 s and hundredths 50.
            const uint32_t d = later ? clock - clock_base : clock_base - clock;
            // Whole days are dropped.
            const std::time_t offset = std::time_t(d / 360000 % 24) * 3600 + std::time_t(d / 6000 % 60) * 60 +
                                       std::time_t(d / 100 % 60);
            // A clock equal to the base gives time_base itself; one below the base places the
            // entry before it.
            when = later ? time_base + offset : time_base - offset;
            // Hundredths come from the difference, not from the clock itself.
            hundredths = d % 100;
        }
    } else {
        int seconds = 0;
        // Without "Time" the entry keeps the current time.
        if (source.GetInt("Time", seconds)) when = std::time_t(seconds);
    }
    entry.SetTime(when, hundredths);
    return entry;
}

void CTraceOutput::SetBinaryDisplay(int hex, int ascii) {
    // Turning both off turns both on, so binary data always shows in some form.
    if (hex == 0 && ascii == 0) hex = ascii = 1;
    hex_ = hex;
    ascii_ = ascii;
}

void CTraceOutput::GetBinaryDisplay(int& hex, int& ascii) const {
    hex = hex_;
    ascii = ascii_;
}

void CTraceOutput::SetTimeParts(int hour, int minute, int second, int hundredths) {
    hour_ = hour;
    minute_ = minute;
    second_ = second;
    hundredths_ = hundredths;
}

void CTraceOutput::GetTimeParts(int& hour, int& minute, int& second, int& hundredths) const {
    hour = hour_;
    minute = minute_;
    second = second_;
    hundredths = hundredths_;
}

void CTraceOutput::SetNameParts(int class_name, int instance_name, int category_name) {
    class_name_ = class_name;
    instance_name_ = instance_name;
    category_name_ = category_name;
}

void CTraceOutput::GetNameParts(int& class_name, int& instance_name, int& category_name) const {
    class_name = class_name_;
    instance_name = instance_name_;
    category_name = category_name_;
}

// Each separator appears only when an earlier part is shown. Hour and second alone give "14:05";
// minute and hundredths alone give "23.50"; all parts off give "".
std::string CTraceOutput::FormatTime(const CTraceEntry& entry) const {
    std::string out;
    if (hour_) out += entry.hour;
    if (minute_) out += (hour_ ? ":" : "") + entry.minute;
    if (second_) out += (hour_ || minute_ ? ":" : "") + entry.second;
    if (hundredths_) out += (hour_ || minute_ || second_ ? "." : "") + entry.hundredths;
    return out;
}

std::string CTraceOutput::LineText(const CTraceEntry& entry) const {
    std::string names;
    // A name is skipped when its part is off or the name is empty.
    auto add_name = [&names](int flag, const std::string& name) {
        if (flag == 0 || name.empty()) return;
        if (!names.empty()) names += " / ";
        names += name;
    };
    add_name(class_name_, entry.class_name);
    add_name(instance_name_, entry.instance_name);
    add_name(category_name_, entry.category_name);
    if (names.empty()) return entry.text;
    // For example, text "start" with class "Net", no instance and category "IO" gives "start [Net
    // / IO]".
    return entry.text + (entry.text.empty() ? "[" : " [") + names + "]";
}
