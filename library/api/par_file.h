// Parameter INI files: a complete parameter set with the viewer's per-set
// settings, one INI key per field. The library reads and writes every key
// but interprets only the enhancement parameters.
#ifndef ZIRIDA_LIBRARY_API_PAR_FILE_H
#define ZIRIDA_LIBRARY_API_PAR_FILE_H

#include <cstdint>
#include <string>

#include "zarada_64.h"

// Longest file name the reader and writer take, in UTF-16 units; longer
// names are refused instead of cut.
constexpr size_t kParFileNameMax = 254;

// Largest parameter file the reader takes, in bytes.
constexpr uint64_t kParFileMaxBytes = uint64_t(1) << 20;

// The settings a parameter set starts with before it is saved: resizing off
// (mode 0, 1024 pixels, factor 1.0), output profile mode 0 with an empty
// path, no result files, quality 95, 72 dpi in mode 0, tones 0, crop
// rectangle 0, no shadow correction, monochrome off; parameters all 0.
void InitParFile(AV_EnhanceParFile& file);

// Converts a NUL-terminated UTF-8 file name to UTF-16. False when the name
// is null or does not fit (more than kParFileNameMax units).
bool ParFileNameFromUtf8(const char* utf8, std::u16string& name);

// Whose defaults fill the keys a file leaves out or empty. The two readers
// share keys, types and limits; the viewer starts the face-dependent
// strength fdstrength and the adaptive flash strength addflashfac at 0
// where the library's loader starts them at 0.5.
enum class ParFileDefaults { Library, Viewer };

// Which fields a read fills: every stored field, or only the enhancement
// parameters (Pars), leaving the per-set settings as they were.
enum class ParFileScope { All, ParsOnly };

// Fills every field stored in the file from fileName, each key with its
// default when absent or empty, and applies the reader's limits. False (the
// record untouched) when the file cannot be opened, is not a regular file,
// is larger than kParFileMaxBytes or the name is too long.
// The crop rectangle, ShadowCorrection and MonochromeMode are not touched.
bool ReadParFile(AV_EnhanceParFile& file, const std::u16string& fileName,
                 ParFileDefaults defaults = ParFileDefaults::Library, ParFileScope scope = ParFileScope::All);

// Creates (or truncates) fileName and writes every key. Unless
// withManualCorrections, the manual values brightness, contrast, saturation,
// b, g and r are written as 0: a parameter set does not carry per-image
// corrections unless its user asks for them. True only when every key was
// written (every key is attempted even after a failure).
bool WriteParFile(const AV_EnhanceParFile& file, const std::u16string& fileName,
                  bool withManualCorrections = false);

#endif  // ZIRIDA_LIBRARY_API_PAR_FILE_H
