// Parameter INI files: reading and writing through the INI class.
#include "par_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "enhance_handle.h"
#include "inifile/ini_file.h"
#include "message_texts.h"

namespace {

// How a row's value is converted and stored: Float and Double both go through the INI float getter
// and setter, Int through the integer ones, and Text through the string ones into a fixed AV_WChar
// array.
enum class FieldType { Float, Double, Int, Text };

// Limits the reader applies to a value as it arrives.
using Limit = double (*)(double);
double NoLimit(double v) { return v; }
// Any non-zero value becomes 1, so 5 or -2 read as 1 and only 0 stays 0.
double Flag(double v) { return v != 0 ? 1 : 0; }
// Values 0 to 3 pass and anything else falls back to 0, e.g. 7 gives 0; ReadKey's int cast then
// truncates what passes.
double FacDetMode(double v) { return v >= 0 && v <= 3 ? v : 0; }
// Zero or negative sizes become 1; 800 stays 800.
double PixSize(double v) { return v <= 0 ? 1 : v; }
double ResizeMode(double v) { return v >= 0 && v <= 4 ? v : 0; }
// Below 1 gives 0 and above 100 is clamped: 0.5 gives 0, 150 gives 100, 80 stays 80.
double Quality(double v) { return v < 1 ? 0 : std::min(v, 100.0); }
// Only negative values fall back to 72; 0 is kept as 0.
double Dpi(double v) { return v < 0 ? 72.0 : v; }
double DpiMode(double v) { return v >= 0 && v <= 5 ? v : 0; }

// One row per INI key, tying a section and key to a field of AV_EnhanceParFile by byte offset, so
// ReadKey and WriteKey reach every field through the same code without naming it.
struct ParKey {
    const char16_t* section;
    const char16_t* key;
    FieldType type;
    // ReadParFile's ParsOnly scope treats offsets below sizeof(AV_EnhancePars) as the enhancement
    // parameters and everything from there on as per-set settings.
    size_t offset;  // of the field inside AV_EnhanceParFile
    // Kept as double for every type: Int rows truncate it, and Text rows ignore it in favour of
    // kDefaultProfilePath.
    double defaultValue;
    // Applied after the default is substituted, so a default also passes through the limit.
    Limit limit;
    // Only the Float case of WriteKey reads this flag.
    bool manual;  // per-image correction: always written as 0
};

#define PAR(field) offsetof(AV_EnhanceParFile, field)
// Five rows for one colour zone section: strength defaults to 1, the other four to 0.
#define ZONE(section, zone)                                                                       \
    {section, u"huerotation", FieldType::Float, PAR(Pars.zone.huerotation), 0, NoLimit, false},   \
        {section, u"saturation", FieldType::Float, PAR(Pars.zone.saturation), 0, NoLimit, false}, \
        {section, u"brightness", FieldType::Float, PAR(Pars.zone.brightness), 0, NoLimit, false}, \
        {section, u"contrast", FieldType::Float, PAR(Pars.zone.contrast), 0, NoLimit, false}, {   \
        section, u"strength", FieldType::Float, PAR(Pars.zone.strength), 1, NoLimit, false        \
    }

// Every key of the file, in the order the reader asks for them.
const ParKey kKeys[] = {
    {u"Gpars", u"brightness", FieldType::Float, PAR(Pars.brightness), 0, NoLimit, true},
    {u"Gpars", u"contrast", FieldType::Float, PAR(Pars.contrast), 0, NoLimit, true},
    {u"Gpars", u"saturation", FieldType::Float, PAR(Pars.saturation), 0, NoLimit, true},
    {u"Gpars", u"b", FieldType::Float, PAR(Pars.b), 0, NoLimit, true},
    {u"Gpars", u"g", FieldType::Float, PAR(Pars.g), 0, NoLimit, true},
    {u"Gpars", u"r", FieldType::Float, PAR(Pars.r), 0, NoLimit, true},
    {u"Gpars", u"shpglobalstrength", FieldType::Float, PAR(Pars.shpglobalstrength), 0, NoLimit, false},
    {u"Gpars", u"brstrength", FieldType::Float, PAR(Pars.brstrength), 0.5, NoLimit, false},
    {u"Gpars", u"ccstrength", FieldType::Float, PAR(Pars.ccstrength), 0.5, NoLimit, false},
    {u"Gpars", u"shplocalstrength", FieldType::Float, PAR(Pars.shplocalstrength), 0.5, NoLimit, false},
    {u"Gpars", u"nrstrength", FieldType::Float, PAR(Pars.nrstrength), 0.5, NoLimit, false},
    {u"Gpars", u"nrmonostrength", FieldType::Float, PAR(Pars.nrmonostrength), 0.5, NoLimit, false},
    {u"Gpars", u"gastrength", FieldType::Float, PAR(Pars.gastrength), 0.5, NoLimit, false},
    {u"Gpars", u"rerstrength", FieldType::Float, PAR(Pars.rerstrength), 0.5, NoLimit, false},
    {u"Gpars", u"fdstrength", FieldType::Float, PAR(Pars.fdstrength), 0.5, NoLimit, false},
    {u"Gpars", u"eyestrength", FieldType::Float, PAR(Pars.eyestrength), 0.5, NoLimit, false},
    {u"Lpars", u"highlightfac", FieldType::Float, PAR(Pars.highlightfac), 0.5, NoLimit, false},
    {u"Lpars", u"shadowfac", FieldType::Float, PAR(Pars.shadowfac), 0.5, NoLimit, false},
    {u"Lpars", u"colorfac", FieldType::Float, PAR(Pars.colorfac), 0.5, NoLimit, false},
    ZONE(u"Lpars.skin", skin),
    ZONE(u"Lpars.sky", sky),
    ZONE(u"Lpars.veg", veg),
    {u"Config", u"Enhancemode", FieldType::Int, PAR(Pars.Enhancemode), 1, NoLimit, false},
    {u"Config", u"RERmode", FieldType::Int, PAR(Pars.RERmode), 1, NoLimit, false},
    {u"Config", u"FDmode", FieldType::Int, PAR(Pars.FDmode), 1, NoLimit, false},
    {u"Config", u"SHPmode", FieldType::Int, PAR(Pars.SHPmode), 1, NoLimit, false},
    {u"Config", u"NoiseRedMode", FieldType::Int, PAR(Pars.NoiseRedMode), 0, NoLimit, false},
    {u"Config", u"SKIPmode", FieldType::Int, PAR(Pars.SKIPmode), 1, NoLimit, false},
    {u"Config", u"ProcessingSequence", FieldType::Int, PAR(Pars.ProcessingSequence), 0, NoLimit, false},
    {u"Config", u"GAmode", FieldType::Int, PAR(Pars.GAmode), 0, NoLimit, false},
    {u"Config", u"WFmode", FieldType::Int, PAR(Pars.WFmode), 0, NoLimit, false},
    {u"Config", u"AFFmode", FieldType::Int, PAR(Pars.AFFmode), 0, NoLimit, false},
    {u"Lpars", u"skintoneadjfac", FieldType::Float, PAR(Pars.skintoneadjfac), 0, NoLimit, false},
    {u"Lpars", u"addflashfac", FieldType::Float, PAR(Pars.addflashfac), 0.5, NoLimit, false},
    {u"Resize", u"ResizeOn", FieldType::Int, PAR(ResizeOn), 0, Flag, false},
    {u"Resize", u"ResizeFacDetMode", FieldType::Int, PAR(ResizeFacDetMode), 0, FacDetMode, false},
    {u"Resize", u"ResizePixSize", FieldType::Int, PAR(ResizePixSize), 1024, PixSize, false},
    {u"Resize", u"ResizeFactor", FieldType::Double, PAR(ResizeFactor), 1.0, NoLimit, false},
    {u"Resize", u"ResizeMode", FieldType::Int, PAR(ResizeMode), 0, ResizeMode, false},
    {u"ICCProfiles", u"OutputProfileMode", FieldType::Int, PAR(OutputProfileMode), 0, NoLimit, false},
    {u"ICCProfiles", u"OutputProfilePath", FieldType::Text, PAR(OutputProfilePath), 0, NoLimit, false},
    {u"Other", u"WriteResultFiles", FieldType::Int, PAR(WriteResultFiles), 0, Flag, false},
    {u"Other", u"JpegComprQuality", FieldType::Int, PAR(JpegComprQuality), 95, Quality, false},
    {u"Other", u"DPIResolutionSaveDefault", FieldType::Double, PAR(DPIResolutionSaveDefault), 72.0, Dpi,
     false},
    {u"Other", u"DPIResolutionSaveMode", FieldType::Int, PAR(DPIResolutionSaveMode), 0, DpiMode, false},
    {u"Other", u"MonochromeToneB", FieldType::Double, PAR(MonochromeToneB), 0, NoLimit, false},
    {u"Other", u"MonochromeToneG", FieldType::Double, PAR(MonochromeToneG), 0, NoLimit, false},
    {u"Other", u"MonochromeToneR", FieldType::Double, PAR(MonochromeToneR), 0, NoLimit, false},
};

#undef ZONE
#undef PAR

// The value a Text key gets when the reader's INI getter falls back to its default.
const char16_t kDefaultProfilePath[] = u"none";

// The viewer's reader differs from the library's in these defaults only.
const struct {
    // Compared with ParKey::offset to find the row whose default is replaced.
    size_t offset;
    double value;
} kViewerDefaults[] = {
    {offsetof(AV_EnhanceParFile, Pars.fdstrength), 0},
    {offsetof(AV_EnhanceParFile, Pars.addflashfac), 0},
};

// Linear search of the two viewer rows: fdstrength gives 0 under Viewer but 0.5 under Library, and
// every other key gets its table default under either.
double DefaultFor(const ParKey& entry, ParFileDefaults defaults) {
    if (defaults == ParFileDefaults::Viewer) {
        for (const auto& d : kViewerDefaults) {
            if (d.offset == entry.offset) return d.value;
        }
    }
    return entry.defaultValue;
}

// The order in which the writer sets the keys. Each new key lands directly
// after its section line, so every section of the written file lists its
// keys in the reverse of this order.
const struct {
    // This order differs from kKeys, e.g. nrmonostrength before nrstrength and GAmode and WFmode
    // last; reversed per section, Config is written WFmode, GAmode, ProcessingSequence, AFFmode,
    // SKIPmode and so on down to Enhancemode.
    const char16_t* section;
    const char16_t* key;
} kWriteOrder[] = {
    {u"Gpars", u"brightness"},
    {u"Gpars", u"contrast"},
    {u"Gpars", u"saturation"},
    {u"Gpars", u"b"},
    {u"Gpars", u"g"},
    {u"Gpars", u"r"},
    {u"Gpars", u"shpglobalstrength"},
    {u"Gpars", u"brstrength"},
    {u"Gpars", u"ccstrength"},
    {u"Gpars", u"shplocalstrength"},
    {u"Gpars", u"nrmonostrength"},
    {u"Gpars", u"nrstrength"},
    {u"Gpars", u"rerstrength"},
    {u"Gpars", u"fdstrength"},
    {u"Gpars", u"eyestrength"},
    {u"Gpars", u"gastrength"},
    {u"Lpars", u"highlightfac"},
    {u"Lpars", u"shadowfac"},
    {u"Lpars", u"colorfac"},
    {u"Lpars", u"skintoneadjfac"},
    {u"Lpars", u"addflashfac"},
    {u"Lpars.skin", u"huerotation"},
    {u"Lpars.skin", u"saturation"},
    {u"Lpars.skin", u"brightness"},
    {u"Lpars.skin", u"contrast"},
    {u"Lpars.skin", u"strength"},
    {u"Lpars.sky", u"huerotation"},
    {u"Lpars.sky", u"saturation"},
    {u"Lpars.sky", u"brightness"},
    {u"Lpars.sky", u"contrast"},
    {u"Lpars.sky", u"strength"},
    {u"Lpars.veg", u"huerotation"},
    {u"Lpars.veg", u"saturation"},
    {u"Lpars.veg", u"brightness"},
    {u"Lpars.veg", u"contrast"},
    {u"Lpars.veg", u"strength"},
    {u"Config", u"Enhancemode"},
    {u"Config", u"RERmode"},
    {u"Config", u"FDmode"},
    {u"Config", u"SHPmode"},
    {u"Config", u"NoiseRedMode"},
    {u"Config", u"SKIPmode"},
    {u"Config", u"AFFmode"},
    {u"Config", u"ProcessingSequence"},
    {u"Resize", u"ResizeOn"},
    {u"Resize", u"ResizeFacDetMode"},
    {u"Resize", u"ResizePixSize"},
    {u"Resize", u"ResizeFactor"},
    {u"Resize", u"ResizeMode"},
    {u"ICCProfiles", u"OutputProfileMode"},
    {u"ICCProfiles", u"OutputProfilePath"},
    {u"Other", u"WriteResultFiles"},
    {u"Other", u"JpegComprQuality"},
    {u"Other", u"DPIResolutionSaveDefault"},
    {u"Other", u"DPIResolutionSaveMode"},
    {u"Other", u"MonochromeToneB"},
    {u"Other", u"MonochromeToneG"},
    {u"Other", u"MonochromeToneR"},
    {u"Config", u"GAmode"},
    {u"Config", u"WFmode"},
};

// Only the counts are compared (60 rows each); that every name matches is checked at run time by
// KeyFor.
static_assert(std::size(kWriteOrder) == std::size(kKeys), "every key is written once");

// Linear search over kKeys, run once per write row; a row with no match ends the process instead
// of writing an unrelated field.
const ParKey& KeyFor(const char16_t* section, const char16_t* key) {
    const std::u16string s = section;
    const std::u16string k = key;
    for (const ParKey& entry : kKeys) {
        // Comparing a u16string with a char16_t pointer compares the characters, so equal names in
        // different literals still match.
        if (s == entry.section && k == entry.key) return entry;
    }
    std::abort();  // the two tables name the same keys
}

template <typename T>
T& FieldOf(AV_EnhanceParFile& file, const ParKey& entry) {
    // T must match entry.type; ReadKey and WriteKey choose T from the same switch, so a wrong type
    // in a table row would reinterpret the field's bytes.
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&file) + entry.offset);
}

template <typename T>
const T& FieldOf(const AV_EnhanceParFile& file, const ParKey& entry) {
    // Const overload used by the writer.
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&file) + entry.offset);
}

// Refuses empty names, names over 254 units and names with an embedded NUL, which would be cut
// short where the name is passed on as a C string.
bool NameFits(const std::u16string& fileName) {
    return !fileName.empty() && fileName.size() <= kParFileNameMax &&
           fileName.find(u'\0') == std::u16string::npos;
}

// Looks the raw value up once, converts it by type with defaultValue as fallback, then applies the
// limit; e.g. JpegComprQuality absent gives 95, and "150" gives 100.
void ReadKey(AV_EnhanceParFile& file, const ParKey& entry, const std::vector<CIniRecord>& records,
             double defaultValue) {
    // The lookup runs on records already loaded by ReadParFile, so no key reopens the file.
    const std::u16string value = IniRecordValue(records, entry.section, entry.key);
    switch (entry.type) {
        case FieldType::Float:
            FieldOf<float>(file, entry) =
                static_cast<float>(entry.limit(IniValueToFloat(value, static_cast<float>(defaultValue))));
            break;
        case FieldType::Double:
            FieldOf<double>(file, entry) =
                entry.limit(IniValueToFloat(value, static_cast<float>(defaultValue)));
            break;
        case FieldType::Int:
            // The integer passes through the double-taking limit and back; e.g. ResizeMode "9"
            // becomes 9, then 0.
            FieldOf<int32_t>(file, entry) =
                static_cast<int32_t>(entry.limit(IniValueToInt(value, static_cast<int32_t>(defaultValue))));
            break;
        case FieldType::Text: {
            const auto text = IniValueToString(value, kDefaultProfilePath);
            AV_WChar* path = &FieldOf<AV_WChar>(file, entry);
            // The whole array is cleared first so the stored path is padded with NULs.
            std::fill(path, path + AV_TEXT_SIZE, u'\0');
            std::copy(text.get(), text.get() + kIniBufferLength, path);
            break;
        }
    }
}

// Returns the INI setter's result; manual Float keys go out as 0 unless withManualCorrections, and
// Double fields are narrowed to float for the setter.
bool WriteKey(const AV_EnhanceParFile& file, const ParKey& entry, const char16_t* name,
              bool withManualCorrections) {
    switch (entry.type) {
        case FieldType::Float:
            return IniSetFloat(name, entry.section, entry.key,
                               entry.manual && !withManualCorrections ? 0.0f : FieldOf<float>(file, entry));
        case FieldType::Double:
            return IniSetFloat(name, entry.section, entry.key,
                               static_cast<float>(FieldOf<double>(file, entry)));
        case FieldType::Int:
            return IniSetInt(name, entry.section, entry.key, FieldOf<int32_t>(file, entry));
        case FieldType::Text: {
            const AV_WChar* path = &FieldOf<AV_WChar>(file, entry);
            // The text runs to the first NUL or to AV_TEXT_SIZE units, whichever comes first.
            const std::u16string text(path, std::find(path, path + AV_TEXT_SIZE, u'\0'));
            return IniSetString(name, entry.section, entry.key, text.c_str());
        }
    }
    // Reached only when entry.type holds a value outside the enum.
    return false;
}

}  // namespace

void InitParFile(AV_EnhanceParFile& file) {
    // Zeroing first leaves every field not set below at 0, including all of Pars and an empty
    // profile path.
    std::memset(&file, 0, sizeof file);
    // These four equal the table defaults of ResizePixSize, ResizeFactor, JpegComprQuality and
    // DPIResolutionSaveDefault.
    file.ResizePixSize = 1024;
    file.ResizeFactor = 1.0;
    file.JpegComprQuality = 95;
    file.DPIResolutionSaveDefault = 72.0;
}

bool ParFileNameFromUtf8(const char* utf8, std::u16string& name) {
    if (!utf8) return false;
    Utf8ToWString(name, utf8);
    // An empty name passes here and is refused later by NameFits, so the exports report it as a
    // read or write failure, not a missing name.
    return name.size() <= kParFileNameMax;
}

bool ReadParFile(AV_EnhanceParFile& file, const std::u16string& fileName, ParFileDefaults defaults,
                 ParFileScope scope) {
    if (!NameFits(fileName)) return false;
    // Tested first so that an unreadable file leaves the record untouched. A
    // parameter file is a few kilobytes of text: anything that is not a
    // regular file, or is larger than kParFileMaxBytes, is refused before the
    // keys are read.
    FILE* probe = std::fopen(WideToUtf8(fileName).c_str(), "rb");
    // The probe only serves fstat and is closed before LoadRecords opens the file again by name.
    if (!probe) return false;
    struct stat info {};
    // A directory fails S_ISREG; a 2 MiB file exceeds the 1048576-byte limit.
    const bool usable = fstat(fileno(probe), &info) == 0 && S_ISREG(info.st_mode) &&
                        uint64_t(info.st_size) <= kParFileMaxBytes;
    std::fclose(probe);
    if (!usable) return false;

    // The file is read once; every key is then looked up in its records with
    // the INI getters' rules.
    std::vector<CIniRecord> records;
    // No field has been written yet, so a load failure also leaves the record untouched.
    if (!CIniFile::LoadRecords(fileName, records)) return false;
    for (const ParKey& entry : kKeys) {
        if (scope == ParFileScope::ParsOnly && entry.offset >= sizeof(AV_EnhancePars)) continue;
        ReadKey(file, entry, records, DefaultFor(entry, defaults));
    }
    return true;
}

bool WriteParFile(const AV_EnhanceParFile& file, const std::u16string& fileName, bool withManualCorrections) {
    if (!NameFits(fileName)) return false;
    char16_t name[kIniBufferLength];
    IniCreateFile(name, fileName.c_str());
    bool allWritten = true;
    for (const auto& item : kWriteOrder) {
        // WriteKey stands first so it still runs after a failure; with allWritten first, the &&
        // would skip every later key.
        allWritten =
            WriteKey(file, KeyFor(item.section, item.key), name, withManualCorrections) && allWritten;
    }
    return allWritten;
}

// ---------------------------------------------------------------------------
// Exports

ZARADA_API int32_t plutomickeyminnie(AV_EnhanceHandle* handle, AV_EnhancePars* pars, const char* fileName) {
    // A bad handle returns its own code before lastError is touched.
    const int32_t check = CheckHandle(handle);
    if (check != AV_Ok) return check;
    // Any exception, such as a failed allocation in the strings, ends as an internal failure
    // reported with the load-file function text.
    try {
        std::string work;
        std::u16string name;
        // A null name, or one over 254 units, gives AV_ErrParFileNameMissing; an empty name gives
        // AV_ErrParFileRead through ReadParFile.
        if (!ParFileNameFromUtf8(fileName, name)) {
            SetErrorText(work, handle->lastError, AV_MsgFuncLoadParFile, AV_MsgFileNameMissing);
            return AV_ErrParFileNameMissing;
        }
        AV_EnhanceParFile file;
        // Fields the reader does not fill start from InitParFile's values instead of stack
        // garbage.
        InitParFile(file);
        int32_t result = AV_Ok;
        if (!ReadParFile(file, name)) {
            SetErrorText(work, handle->lastError, AV_MsgFuncLoadParFile, AV_MsgParFileRead);
            result = AV_ErrParFileRead;
        } else {
            // Only the enhancement parameters are passed on; the per-set settings read from the
            // file are dropped.
            result = gundelclarabelladaisy(handle, &file.Pars);
        }
        // Copied whatever the result, so after a failed read the caller still receives the
        // handle's current parameters.
        if (pars != nullptr) std::memcpy(pars, &handle->pars, sizeof(AV_EnhancePars));
        return result;
    } catch (...) {
        return ReportInternalFailure(handle, AV_MsgFuncLoadParFile, AV_ErrParFileRead);
    }
}

ZARADA_API int32_t clarabelladaisygoofy(AV_EnhanceHandle* handle, const char* fileName) {
    const int32_t check = CheckHandle(handle);
    if (check != AV_Ok) return check;
    try {
        std::string work;
        std::u16string name;
        if (!ParFileNameFromUtf8(fileName, name)) {
            SetErrorText(work, handle->lastError, AV_MsgFuncSaveParFile, AV_MsgFileNameMissing);
            return AV_ErrParFileNameMissing;
        }
        AV_EnhanceParFile file;
        InitParFile(file);
        // Only Pars comes from the handle; the per-set settings keep InitParFile's values, so the
        // saved file carries those defaults and an empty profile path.
        if (donalddilbertgustav(handle, &file.Pars) != AV_Ok) {
            SetErrorText(work, handle->lastError, AV_MsgFuncSaveParFile, AV_MsgParsNotFetched);
            return AV_ErrParFileWrite;
        }
        // withManualCorrections is left false, so brightness, contrast, saturation, b, g and r are
        // saved as 0.
        if (!WriteParFile(file, name)) {
            SetErrorText(work, handle->lastError, AV_MsgFuncSaveParFile, AV_MsgParFileWrite);
            return AV_ErrParFileWrite;
        }
        return AV_Ok;
    } catch (...) {
        // The error code matches the save path's other failures.
        return ReportInternalFailure(handle, AV_MsgFuncSaveParFile, AV_ErrParFileWrite);
    }
}
