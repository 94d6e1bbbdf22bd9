// The viewer's parameter set: the library's parameter-file record
// AV_EnhanceParFile (enhancement parameters followed by the per-set
// settings for resizing, cropping, output profile, result table, saving and
// the manual shadow and monochrome corrections), its defaults, the copy rule,
// the output-size and resize-factor rules, and the parameter INI file. The
// file's keys, types and limits are the library's parameter-file table, read
// with the viewer's defaults.
#pragma once

#include <cstdint>

#include "zarada_64.h"

namespace viewer {

// Defaults of the three save settings, shared with the image-file context.
constexpr double GetDefaultDpi() { return 72.0; }
constexpr int32_t GetDefaultJpegQuality() { return 95; }
constexpr int32_t GetDefaultDpiSaveMode() { return 0; }

// The record defaults: the strengths and factors 0.5 except the manual
// corrections, shpglobalstrength, fdstrength and skintoneadjfac (0); zone
// values 0 with strength 1; Enhancemode, RERmode, SHPmode, SKIPmode, FDmode
// and AFFmode 1, the other modes 0; resizing off (factor 1.0, 1024 pixels),
// no output profile, no result table, the save defaults, tones 0, crop
// rectangle 0, no shadow correction, monochrome off.
void InitParameterSet(AV_EnhanceParFile& set);
AV_EnhanceParFile DefaultParameterSet();

// Copies the enhancement parameters, with AFFmode recomputed as 1 exactly
// when the source's addflashfac is positive (whatever the source says), and
// unless parsOnly every per-set setting as well (the output profile path as
// a terminated text of at most AV_TEXT_SIZE - 1 characters).
void CopyParFile(AV_EnhanceParFile& destination, const AV_EnhanceParFile& source, bool parsOnly);

// Size of the crop rectangle (bounds included) scaled by ResizeFactor, each
// side the integer part of side x factor + 0.49.
void GetOutputSize(const AV_EnhanceParFile& set, int32_t& width, int32_t& height);

// Recomputes ResizeFactor from ResizePixSize and the crop rectangle under
// ResizeFacDetMode: 1 the smaller side (the height when both are equal), 2
// the width, 3 (or any other non-zero mode) the height; 1.0 when a side is
// 1 pixel or less. Mode 0 keeps the factor.
void UpdateResizeFactor(AV_EnhanceParFile& set);

// Reads a parameter INI file. Keys absent or empty take the viewer's INI
// defaults; the per-set settings are limited as they arrive. With parsOnly
// only the enhancement parameters are read. The crop rectangle, the shadow
// correction and the monochrome switch are never read. False (the set
// unchanged) when the path is longer than 254 characters or the file cannot
// be read.
bool ReadParFile(AV_EnhanceParFile& set, const char16_t* path, bool parsOnly);

// Creates or empties the file and writes every stored key; the manual
// corrections are written as 0 unless withManualCorrections. True only when
// every key was written.
bool WriteParFile(const AV_EnhanceParFile& set, const char16_t* path, bool withManualCorrections);

}  // namespace viewer
