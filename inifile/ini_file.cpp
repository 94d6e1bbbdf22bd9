// Wide-character INI files and UTF-8 / UTF-16 conversion.
#include "inifile/ini_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Characters trimmed from both ends of each line before parsing: space, tab, line feed and
// carriage return. Trimming here is what drops the carriage return of a CRLF line.
const std::u16string kLineSpace = u" \t\n\r";
// Used for malformed UTF-8 when bytes are not escaped, and for a lone surrogate on encoding.
constexpr char16_t kReplacement = u'?';

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// What a byte that starts no valid sequence becomes: '?', or with
// `escapeBytes` the unit U+DC00 + byte (U+DC80..U+DCFF), which no valid
// sequence decodes to.
char16_t Malformed(unsigned char byte, bool escapeBytes) {
    return escapeBytes ? static_cast<char16_t>(0xDC00 | byte) : kReplacement;
}

// Decodes one character starting at s[i] and appends it; returns the number
// of bytes taken. A malformed sequence appends Malformed(s[i]) and takes one
// byte, so the next byte starts a fresh attempt.
size_t DecodeOne(const unsigned char* s, size_t n, size_t i, std::u16string& out, bool escapeBytes = false) {
    // ASCII bytes never reach Malformed. So an escaped unit always comes from a byte 0x80..0xFF.
    const unsigned char lead = s[i];
    if (lead < 0x80) {
        out.push_back(lead);
        return 1;
    }
    size_t length = 0;
    uint32_t smallest = 0;
    uint32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 fall through to the else branch, because they could only start
    // overlong forms of ASCII. Leads from 0xF5 up, and stray continuation bytes 0x80..0xBF, also
    // fall through.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, smallest = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, smallest = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, smallest = 0x10000, code = lead & 0x07;
    } else {
        out.push_back(Malformed(lead, escapeBytes));
        return 1;
    }
    for (size_t k = 1; k < length; ++k) {
        // The bounds test comes first, so a sequence cut off by the end of the input is rejected
        // without reading past n.
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
            out.push_back(Malformed(lead, escapeBytes));
            return 1;
        }
        // Six payload bits per continuation byte. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (s[i + k] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past the Unicode range (F4 90
    // 80 80 gives 0x110000), and encoded surrogates (ED A0 80 gives 0xD800).
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out.push_back(Malformed(lead, escapeBytes));
        return 1;
    }
    // Split into a surrogate pair. U+1F600 becomes 0xF600, giving high 0xD800|0x3D = 0xD83D and
    // low 0xDC00|0x200 = 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
    return length;
}

void DecodeAppend(std::u16string& out, const char* utf8, size_t n, bool escapeBytes = false) {
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    // DecodeOne always returns at least 1, so the loop always ends.
    for (size_t i = 0; i < n;) i += DecodeOne(s, n, i, out, escapeBytes);
}

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

void EncodeAppend(std::string& out, const char16_t* wide, size_t n, bool restoreBytes = false) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t code = wide[i];
        if (IsHighSurrogate(wide[i]) && i + 1 < n && IsLowSurrogate(wide[i + 1])) {
            // Inverse of the split in DecodeOne. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (restoreBytes && IsEscapedByte(wide[i])) {
            out.push_back(static_cast<char>(wide[i] & 0xFF));
            continue;
        } else if (IsHighSurrogate(wide[i]) || IsLowSurrogate(wide[i])) {
            code = kReplacement;
        }
        // The byte count follows the code point size: 1 byte below 0x80, 2 below 0x800, 3 below
        // 0x10000, else 4. For example, 0x20AC gives E2 82 AC. The code here is at most 0x10FFFF,
        // since it is a single unit or a pair sum.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

// A null pointer yields an empty string, so the C-style entry points accept null names, sections,
// keys and values.
std::u16string FromWide(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

FILE* OpenFile(const std::u16string& fileName, const char* mode) {
    // An empty name fails without calling fopen. Other names are passed to fopen as UTF-8 bytes.
    if (fileName.empty()) return nullptr;
    return std::fopen(WideToUtf8(fileName).c_str(), mode);
}

bool StartsWith(const std::u16string& text, char16_t c) { return !text.empty() && text.front() == c; }

// Only regular files are read: a directory opens for reading on Linux but
// has no lines, and a device or pipe may never end.
bool IsRegularFile(FILE* file) {
    struct stat info {};
    // fstat runs on the descriptor of the stream already opened, so the check applies to exactly
    // the file that is read.
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// A file's lines: split at line feeds, a carriage return before the line
// feed dropped; a last line without a line feed counts too. A UTF-8
// byte-order mark at the start is skipped. False on a read error.
bool ReadLines(FILE* file, std::vector<std::u16string>& lines) {
    std::string bytes;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    // fread returning 0 means either end of file or an error; ferror tells them apart.
    if (std::ferror(file)) return false;

    lines.clear();
    // On input shorter than three bytes the compare is simply unequal, so no mark is skipped.
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::u16string line;
        DecodeAppend(line, bytes.data() + start, end - start);
        lines.push_back(std::move(line));
        // When the data ends in '\n', start reaches the size and no empty last line is added. For
        // "a\n\nb" the lines are "a", "" and "b".
        start = end + 1;
    }
    return true;
}

// The record holding comments after the last entry is kept for rewriting but never matches a
// section or key lookup.
bool IsLookupRecord(const CIniRecord& record) { return record.commented != CIniRecord::kTrailingComments; }

// Leading part of a value as ASCII, for the number conversions; stops at the
// first unit outside ASCII.
std::string AsciiPrefix(const std::u16string& value) {
    std::string text;
    for (char16_t unit : value) {
        // Stops at NUL or the first non-ASCII unit, so "12½" yields "12".
        if (unit == 0 || unit >= 0x80) break;
        text.push_back(static_cast<char>(unit));
    }
    return text;
}

// Skips leading white space and an optional '+'; the '-' stays for the parser.
const char* NumberStart(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    // from_chars accepts no '+', so a single '+' is skipped here. "+-5" and "++5" keep it and so
    // parse as 0.
    if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
    return p;
}

double ParseDouble(const std::u16string& value) {
    const std::string text = AsciiPrefix(value);
    const char* p = NumberStart(text);
    double result = 0.0;
    // Parses fixed or scientific notation and ignores text after the number. A failed parse or an
    // out-of-range value such as "1e999" returns 0.0.
    auto [end, ec] = std::from_chars(p, text.c_str() + text.size(), result, std::chars_format::general);
    (void)end;
    return ec == std::errc() ? result : 0.0;
}

int32_t ParseInt(const std::u16string& value) {
    const std::string text = AsciiPrefix(value);
    const char* p = NumberStart(text);
    const bool negative = *p == '-';
    if (negative) ++p;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // The magnitude is capped at 2^32 so long digit strings cannot overflow int64. The cap
        // still lies outside int32, so the clamp then gives INT32_MIN or INT32_MAX. For example,
        // "-99999999999" gives INT32_MIN.
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), int64_t{1} << 32);
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Widens each char as is; it is used only on to_chars output, which is ASCII.
std::u16string AsciiToWide(const char* begin, const char* end) { return std::u16string(begin, end); }

}  // namespace

bool CIniSectionKeyMatch::operator()(const CIniRecord& record) const {
    // Comparisons are exact and case-sensitive. Commented-out records can match.
    return IsLookupRecord(record) && record.section == section && record.key == key;
}

// Direction 0 trims both ends, 1 only the start, 2 only the end; any other value leaves text
// unchanged. A string made only of chars becomes empty.
void CIniFile::Trim(std::u16string& text, const std::u16string& chars, int direction) {
    if (direction == 0 || direction == 2) {
        const size_t last = text.find_last_not_of(chars);
        text.erase(last == std::u16string::npos ? 0 : last + 1);
    }
    if (direction == 0 || direction == 1) {
        const size_t first = text.find_first_not_of(chars);
        text.erase(0, first == std::u16string::npos ? text.size() : first);
    }
}

bool CIniFile::LoadRecords(std::u16string fileName, std::vector<CIniRecord>& records) {
    FILE* file = OpenFile(fileName, "rb");
    if (!file) return false;
    std::vector<std::u16string> lines;
    // The stream is closed whatever happens. records is cleared only after a successful read, so
    // on failure the caller's vector is left untouched.
    const bool read = IsRegularFile(file) && ReadLines(file, lines);
    std::fclose(file);
    if (!read) return false;

    records.clear();
    std::u16string pending;
    std::u16string currentSection;
    for (std::u16string line : lines) {
        Trim(line, kLineSpace, 0);
        if (line.empty()) continue;

        CIniRecord record;
        if (line.front() == u'#' || line.front() == u';') {
            std::u16string rest = line.substr(1);
            Trim(rest, kLineSpace, 0);
            // A marker line whose rest looks like a section or key=value is a commented-out
            // record. It keeps its marker in commented and is parsed below; other marker lines
            // collect in pending with their marker. For example, "; [Old]" becomes a section
            // record with ';', while "; note" becomes pending text.
            if (!StartsWith(rest, u'[') && rest.find(u'=') == std::u16string::npos) {
                pending += line + u'\n';
                continue;
            }
            record.commented = static_cast<char>(line.front());
            line = rest;
        }

        if (StartsWith(line, u'[')) {
            std::u16string name = line.substr(1);
            const size_t close = name.find(u']');
            // Text after ']' is dropped, and without ']' the whole rest is the name: "[Main] x"
            // gives "Main". A commented-out header also becomes the current section for the keys
            // that follow.
            if (close != std::u16string::npos) name.erase(close);
            record.section = name;
            currentSection = name;
        } else if (const size_t equals = line.find(u'='); equals != std::u16string::npos) {
            record.section = currentSection;
            // Split at the first '=', so the value may contain '='. Neither side is trimmed: "a =
            // b" gives key "a " and value " b".
            record.key = line.substr(0, equals);
            record.value = line.substr(equals + 1);
        } else {
            // Neither section nor key: kept like a comment so a rewrite
            // reproduces it.
            pending += line + u'\n';
            continue;
        }
        // Comments and unparsed lines are attached to the next record so SaveRecords writes them
        // above it.
        record.comments = std::move(pending);
        pending.clear();
        records.push_back(std::move(record));
    }
    // Lines after the last record are kept in one trailing record, which SaveRecords writes last.
    if (!pending.empty()) {
        CIniRecord trailing;
        trailing.comments = std::move(pending);
        trailing.commented = CIniRecord::kTrailingComments;
        trailing.section = currentSection;
        records.push_back(std::move(trailing));
    }
    return true;
}

bool CIniFile::SaveRecords(std::u16string fileName, const std::vector<CIniRecord>& records) {
    std::string bytes;
    for (const CIniRecord& record : records) {
        // Each pending line already ends with '\n'.
        bytes += WideToUtf8(record.comments);
        if (record.commented == CIniRecord::kTrailingComments) continue;
        bytes.push_back(record.commented);
        // A record with an empty key is written as a section header, any other as key=value.
        bytes += record.key.empty() ? WideToUtf8(u"[" + record.section + u"]")
                                    : WideToUtf8(record.key + u"=" + record.value);
        bytes.push_back('\n');
    }
    // All output is built before "wb" truncates the file, so an open failure leaves the old
    // contents.
    FILE* file = OpenFile(fileName, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes buffered data, so its result counts as part of a successful write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

std::vector<CIniRecord> CIniFile::FindRecords(std::u16string key, std::u16string section,
                                              std::u16string fileName) {
    std::vector<CIniRecord> records;
    // Every lookup re-reads the file. At most one record is returned: the first match in file
    // order.
    if (!LoadRecords(fileName, records)) return {};
    const auto found = std::find_if(records.begin(), records.end(), CIniSectionKeyMatch{section, key});
    if (found == records.end()) return {};
    return {*found};
}

std::u16string CIniFile::GetValue(std::u16string key, std::u16string section, std::u16string fileName) {
    const std::vector<CIniRecord> found = FindRecords(key, section, fileName);
    // A missing key and a key with an empty value both give an empty string; the typed getters
    // then use their default.
    return found.empty() ? std::u16string() : found.front().value;
}

bool CIniFile::SetValue(std::u16string key, std::u16string value, std::u16string section,
                        std::u16string fileName) {
    std::vector<CIniRecord> records;
    // Nothing is written when the file cannot be loaded, so a missing file must first be made with
    // CreateEmpty.
    if (!LoadRecords(fileName, records)) return false;

    CIniRecord keyRecord;
    keyRecord.section = section;
    keyRecord.key = key;
    keyRecord.value = value;

    const auto sectionStart = std::find_if(records.begin(), records.end(), [&](const CIniRecord& r) {
        return IsLookupRecord(r) && r.section == section;
    });
    if (sectionStart == records.end()) {
        // New section at the end, before the comments that close the file.
        auto at = records.end();
        // Keeps the trailing comment record at the very end of the file.
        if (!records.empty() && !IsLookupRecord(records.back())) --at;
        CIniRecord sectionRecord;
        sectionRecord.section = section;
        records.insert(at, {sectionRecord, keyRecord});
    } else {
        const auto match = std::find_if(records.begin(), records.end(), CIniSectionKeyMatch{section, key});
        if (match == records.end()) {
            // The new key goes right after the first record of the section and so becomes that
            // section's first key.
            records.insert(sectionStart + 1, keyRecord);
        } else {
            // Only the first matching record is updated.
            match->value = value;
        }
    }
    return SaveRecords(fileName, records);
}

bool CIniFile::HasRecord(std::u16string key, std::u16string section, std::u16string fileName) {
    return !FindRecords(key, section, fileName).empty();
}

bool CIniFile::HasSection(std::u16string section, std::u16string fileName) {
    std::vector<CIniRecord> records;
    if (!LoadRecords(fileName, records)) return false;
    return std::any_of(records.begin(), records.end(),
                       [&](const CIniRecord& r) { return IsLookupRecord(r) && r.section == section; });
}

// Writes a zero-byte file, truncating any existing contents.
bool CIniFile::CreateEmpty(std::u16string fileName) { return SaveRecords(fileName, {}); }

// ---------------------------------------------------------------------------
// Typed accessors

char16_t* IniCopyFileName(char16_t* buffer, const char16_t* fileName) {
    // buffer must hold kIniBufferLength units. It is zero-filled first so the result is
    // terminated. A name of kIniBufferLength units or more leaves the buffer empty rather than cut
    // short.
    std::fill(buffer, buffer + kIniBufferLength, u'\0');
    const std::u16string name = FromWide(fileName);
    if (name.size() < kIniBufferLength) std::copy(name.begin(), name.end(), buffer);
    return buffer;
}

char16_t* IniCreateFile(char16_t* buffer, const char16_t* fileName) {
    IniCopyFileName(buffer, fileName);
    // The result of CreateEmpty is ignored. An empty buffer makes OpenFile fail, so no file is
    // made.
    CIniFile::CreateEmpty(buffer);
    return buffer;
}

static std::u16string IniValue(const char16_t* fileName, const char16_t* section, const char16_t* key) {
    return CIniFile::GetValue(FromWide(key), FromWide(section), FromWide(fileName));
}

std::u16string IniRecordValue(const std::vector<CIniRecord>& records, const char16_t* section,
                              const char16_t* key) {
    // Searches records already loaded by the caller, without touching the file.
    const auto found =
        std::find_if(records.begin(), records.end(), CIniSectionKeyMatch{FromWide(section), FromWide(key)});
    return found == records.end() ? std::u16string() : found->value;
}

bool IniValueToBool(const std::u16string& value, bool defaultValue) {
    if (value.empty()) return defaultValue;
    // Only exactly "True" or "true" count as true; "TRUE", "1" or "yes" give false.
    return value == u"True" || value == u"true";
}

float IniValueToFloat(const std::u16string& value, float defaultValue) {
    if (value.empty()) return defaultValue;
    // A non-empty value that does not parse gives 0, not defaultValue.
    const double number = ParseDouble(value);
    constexpr double kMax = std::numeric_limits<float>::max();
    // Values beyond float range map to infinity instead of being cast: "1e39" gives +inf.
    if (number > kMax) return std::numeric_limits<float>::infinity();
    if (number < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

int32_t IniValueToInt(const std::u16string& value, int32_t defaultValue) {
    return value.empty() ? defaultValue : ParseInt(value);
}

std::unique_ptr<char16_t[]> IniValueToString(const std::u16string& value, const char16_t* defaultValue) {
    const std::u16string text = value.empty() ? FromWide(defaultValue) : value;
    // The trailing () zero-initializes the buffer. At most kIniBufferLength - 1 units are copied,
    // so the last unit stays 0.
    std::unique_ptr<char16_t[]> buffer(new char16_t[kIniBufferLength]());
    const size_t count = std::min(text.size(), kIniBufferLength - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), buffer.get());
    return buffer;
}

bool IniGetBool(const char16_t* fileName, const char16_t* section, const char16_t* key, bool defaultValue) {
    return IniValueToBool(IniValue(fileName, section, key), defaultValue);
}

float IniGetFloat(const char16_t* fileName, const char16_t* section, const char16_t* key,
                  float defaultValue) {
    return IniValueToFloat(IniValue(fileName, section, key), defaultValue);
}

int32_t IniGetInt(const char16_t* fileName, const char16_t* section, const char16_t* key,
                  int32_t defaultValue) {
    return IniValueToInt(IniValue(fileName, section, key), defaultValue);
}

std::unique_ptr<char16_t[]> IniGetString(const char16_t* fileName, const char16_t* section,
                                         const char16_t* key, const char16_t* defaultValue) {
    return IniValueToString(IniValue(fileName, section, key), defaultValue);
}

static bool IniSet(const char16_t* fileName, const char16_t* section, const char16_t* key,
                   const std::u16string& text) {
    return CIniFile::SetValue(FromWide(key), text, FromWide(section), FromWide(fileName));
}

bool IniSetBool(const char16_t* fileName, const char16_t* section, const char16_t* key, bool value) {
    // These spellings match what IniValueToBool reads back as true.
    return IniSet(fileName, section, key, value ? u"True" : u"False");
}

bool IniSetFloat(const char16_t* fileName, const char16_t* section, const char16_t* key, float value) {
    char text[kIniBufferLength];
    // Fixed point with six decimals, independent of the process locale.
    auto [end, ec] =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
    if (ec != std::errc()) return false;
    return IniSet(fileName, section, key, AsciiToWide(text, end));
}

bool IniSetInt(const char16_t* fileName, const char16_t* section, const char16_t* key, int32_t value) {
    char text[16];
    // Sixteen chars hold the longest int32, "-2147483648" (11 chars), so this conversion does not
    // fail.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return IniSet(fileName, section, key, AsciiToWide(text, end));
}

bool IniSetString(const char16_t* fileName, const char16_t* section, const char16_t* key,
                  const char16_t* value) {
    return IniSet(fileName, section, key, FromWide(value));
}

// ---------------------------------------------------------------------------
// Conversions

std::u16string Utf8ToWide(const std::string& utf8) {
    std::u16string out;
    DecodeAppend(out, utf8.data(), utf8.size());
    return out;
}

std::string WideToUtf8(const std::u16string& wide) {
    std::string out;
    EncodeAppend(out, wide.data(), wide.size());
    return out;
}

std::u16string Utf8ToWideEscaped(const std::string& bytes) {
    std::u16string out;
    // Invalid bytes become U+DC80..U+DCFF instead of '?'. WideEscapedToUtf8 turns them back, so
    // byte 0xFF goes to U+DCFF and back to 0xFF.
    DecodeAppend(out, bytes.data(), bytes.size(), true);
    return out;
}

std::string WideEscapedToUtf8(const std::u16string& wide) {
    std::string out;
    EncodeAppend(out, wide.data(), wide.size(), true);
    return out;
}

std::string WideToUtf16LeBytes(const std::u16string& wide) {
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (char16_t unit : wide) {
        // Low byte first (little-endian), with no byte-order mark.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

void Utf8ToWString(std::u16string& out, const char* utf8) {
    out.clear();
    if (utf8) DecodeAppend(out, utf8, std::strlen(utf8));
}

void Utf8ToWideBuffer(char16_t* buffer, size_t count, const char* utf8) {
    if (!buffer || count == 0) return;
    std::u16string wide;
    Utf8ToWString(wide, utf8);
    size_t n = std::min(wide.size(), count - 1);
    // Drops a high surrogate whose low half was cut off. For "a" D83D DE00 with count 3, n goes
    // from 2 to 1, leaving "a".
    if (n > 0 && n < wide.size() && IsHighSurrogate(wide[n - 1])) --n;
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = u'\0';
}

void WideToUtf8String(std::string& out, const char16_t* wide) {
    out.clear();
    if (wide) out = WideToUtf8(wide);
}

void WideToUtf8Buffer(char* buffer, size_t size, const char16_t* wide) {
    if (!buffer || size == 0) return;
    // Zero-filling the buffer guarantees a terminator, since at most size - 1 bytes are copied.
    std::memset(buffer, 0, size);
    std::string utf8;
    WideToUtf8String(utf8, wide);
    size_t n = std::min(utf8.size(), size - 1);
    if (n < utf8.size()) {
        // Cut before a character that does not fit whole.
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, utf8.data(), n);
}
