// Wide-character INI files: read and rewrite one key at a time while keeping
// the comments and the order of the file. Files are UTF-8 on disk and UTF-16
// (char16_t) in memory. Every operation opens, reads or writes, and closes
// the file before it returns; nothing is kept between calls.
//
// Also holds the UTF-8 / UTF-16 conversion routines shared by the INI writer,
// the viewer and the enhancement library.
#ifndef ZIRIDA_INIFILE_INI_FILE_H
#define ZIRIDA_INIFILE_INI_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Length of the fixed wide buffers of the typed accessors (file names and
// string values): at most kIniBufferLength - 1 characters and a terminator.
constexpr size_t kIniBufferLength = 255;

// One significant line of a file.
struct CIniRecord {
    // Marks the record that only carries the comment lines after the last
    // line of a file; no lookup finds it and it writes no line of its own.
    static constexpr char kTrailingComments = '\0';

    std::u16string comments;  // comment lines before this line, each ending in '\n'
    char commented = ' ';     // ' ' live; '#' or ';' commented out
    std::u16string section;
    std::u16string key;    // empty for a section record
    std::u16string value;  // empty for a section record
};

// Matches a record whose section and key equal the given ones exactly.
struct CIniSectionKeyMatch {
    std::u16string section;
    std::u16string key;
    bool operator()(const CIniRecord& record) const;
};

class CIniFile {
  public:
    virtual ~CIniFile() = default;

    // False when the file cannot be opened, is not a regular file or cannot
    // be read (records left as they were); otherwise records are replaced by
    // the file's content. A UTF-8 byte-order mark at the start is skipped.
    static bool LoadRecords(std::u16string fileName, std::vector<CIniRecord>& records);
    // False when the file cannot be created or truncated.
    static bool SaveRecords(std::u16string fileName, const std::vector<CIniRecord>& records);
    // A copy of the first matching record, or nothing.
    static std::vector<CIniRecord> FindRecords(std::u16string key, std::u16string section,
                                               std::u16string fileName);
    // The value of the first matching record; empty when there is none.
    static std::u16string GetValue(std::u16string key, std::u16string section, std::u16string fileName);
    // Replaces the first matching value, inserts a new key directly after the
    // section's first record, or appends the section and the key. False (and
    // nothing written) when the file cannot be read.
    static bool SetValue(std::u16string key, std::u16string value, std::u16string section,
                         std::u16string fileName);
    // False also when the file cannot be read.
    static bool HasRecord(std::u16string key, std::u16string section, std::u16string fileName);
    static bool HasSection(std::u16string section, std::u16string fileName);
    // Creates the file, or empties an existing one.
    static bool CreateEmpty(std::u16string fileName);
    // Removes characters of `chars` from the ends: direction 0 both ends,
    // 1 the front only, 2 the back only.
    static void Trim(std::u16string& text, const std::u16string& chars, int direction);
};

// Typed accessors. Strings are NUL-terminated wide strings; the file name
// comes first and the key after the section.

// Zeroes the buffer's kIniBufferLength characters and copies the name in. A
// name of kIniBufferLength characters or more does not fit: the buffer then
// stays empty, so every later operation on it fails instead of working on a
// cut name.
char16_t* IniCopyFileName(char16_t* buffer, const char16_t* fileName);
// IniCopyFileName, then CIniFile::CreateEmpty on the buffer (result not passed on).
char16_t* IniCreateFile(char16_t* buffer, const char16_t* fileName);

bool IniGetBool(const char16_t* fileName, const char16_t* section, const char16_t* key, bool defaultValue);
float IniGetFloat(const char16_t* fileName, const char16_t* section, const char16_t* key, float defaultValue);
int32_t IniGetInt(const char16_t* fileName, const char16_t* section, const char16_t* key,
                  int32_t defaultValue);
// The value (or the default when the value is empty or absent), at most
// kIniBufferLength - 1 characters, in a zero-filled array of kIniBufferLength.
std::unique_ptr<char16_t[]> IniGetString(const char16_t* fileName, const char16_t* section,
                                         const char16_t* key, const char16_t* defaultValue);

// The same lookups and conversions on records loaded once with
// CIniFile::LoadRecords, for a reader that takes many keys from one file:
// the value of the first matching record (empty when there is none), and
// the getters' conversion of such a value (an empty value gives the default).
std::u16string IniRecordValue(const std::vector<CIniRecord>& records, const char16_t* section,
                              const char16_t* key);
bool IniValueToBool(const std::u16string& value, bool defaultValue);
float IniValueToFloat(const std::u16string& value, float defaultValue);
int32_t IniValueToInt(const std::u16string& value, int32_t defaultValue);
std::unique_ptr<char16_t[]> IniValueToString(const std::u16string& value, const char16_t* defaultValue);

bool IniSetBool(const char16_t* fileName, const char16_t* section, const char16_t* key, bool value);
bool IniSetFloat(const char16_t* fileName, const char16_t* section, const char16_t* key, float value);
bool IniSetInt(const char16_t* fileName, const char16_t* section, const char16_t* key, int32_t value);
bool IniSetString(const char16_t* fileName, const char16_t* section, const char16_t* key,
                  const char16_t* value);

// UTF-8 / UTF-16 conversion. Decoding is strict: a malformed sequence (stray
// or missing continuation byte, overlong form, encoded surrogate, value above
// U+10FFFF, sequence cut by the terminator) gives one '?' and decoding goes on
// at the next byte. Characters beyond U+FFFF become surrogate pairs and back.
// A surrogate unit without its partner encodes as '?'.
void Utf8ToWString(std::u16string& out, const char* utf8);
// Decodes into buffer, at most count - 1 units (never half a surrogate pair), terminated.
void Utf8ToWideBuffer(char16_t* buffer, size_t count, const char* utf8);
void WideToUtf8String(std::string& out, const char16_t* wide);
// Zeroes size bytes, then copies at most size - 1 bytes of whole characters.
void WideToUtf8Buffer(char* buffer, size_t size, const char16_t* wide);

// The same conversions on strings with a known length.
std::u16string Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::u16string& wide);
// Byte-exact forms for names that need not be UTF-8 (file names): every byte
// that is not part of a valid sequence decodes to the single unit
// U+DC00 + byte (U+DC80..U+DCFF), which no valid UTF-8 decodes to, and
// encodes back to that byte; any byte string therefore survives the round
// trip. Other unpaired surrogates still encode as '?'.
std::u16string Utf8ToWideEscaped(const std::string& bytes);
std::string WideEscapedToUtf8(const std::u16string& wide);
// The units as UTF-16 little-endian bytes (the form of the text files the
// programs write for people on other systems).
std::string WideToUtf16LeBytes(const std::u16string& wide);

#endif  // ZIRIDA_INIFILE_INI_FILE_H
