// What the enhancement-parameters panel shows of a parameter record, without
// widgets: the value rows (field, range, line edit, slider), the mode combo
// boxes with their items, the mapping between values, slider positions and
// texts, which controls are usable in which state, the comparison behind the
// "*" of the panel title and the title itself.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "zarada_64.h"

namespace viewer {

// The three value ranges of the rows; a row's slider spans its range.
enum class ParameterRange { Unit, Signed, Hue };  // 0..1, -1..1, -10..10

double RangeLow(ParameterRange range);
double RangeHigh(ParameterRange range);

// One value row: a float field of the record, edited through a line edit
// and a slider of the form.
struct ParameterRow {
    const char* lineEdit;
    const char* slider;
    ParameterRange range;
    int sliderMaximum;
    float& (*field)(AV_EnhancePars& pars);
};

// The rows in the order the panel fills them.
constexpr size_t kParameterRowCount = 30;
extern const ParameterRow kParameterRows[kParameterRowCount];

// Row of a line edit or a slider object name, or null.
const ParameterRow* FindParameterRow(const QString& objectName);

// Slider position of a value: the value normalised to the range, times the
// slider maximum, rounded half up and limited to 0..maximum.
int SliderPosition(const ParameterRow& row, double value);
// Value of a slider position, limited to the row's range.
double SliderValue(const ParameterRow& row, int position);
// A value as the line edits show it: fixed point with two decimals.
QString ValueText(double value);
// A line edit's text as a value, "." as the decimal separator; anything
// that is not a finite number counts as 0.
double ParseValueText(const QString& text);

// One mode combo box: the mode field it edits and its items in index order
// (source texts, translated in the panel's context).
struct ModeCombo {
    const char* name;
    int32_t AV_EnhancePars::*field;
    int itemCount;
    const char* items[4];
};

// The combo boxes in the order the panel refills them on translation.
constexpr size_t kModeComboCount = 5;
extern const ModeCombo kModeCombos[kModeComboCount];

// Replaces each combo mode of pars that names no item of its combo box by
// the mode of defaults (0 when that names no item either), so that the
// library only ever receives a mode the panel can show. True when a mode
// was replaced.
bool LimitModesToComboItems(AV_EnhancePars& pars, const AV_EnhancePars& defaults);

// The main window's state that decides which controls are usable.
struct ParameterPanelState {
    bool enhancementAvailable = false;
    int32_t processingMode = 0;  // 0 single image, 1 batch selected, 2 batch running
    int32_t rerActive = 0;       // red-eye regions marked by hand
};

// Which control groups are usable. Widgets inside a disabled group box are
// disabled by the box itself.
struct ParameterPanelEnabled {
    bool content;           // the whole panel content, buttons included
    bool corrections;       // global, local and the three zone groups
    bool redeyeStrength;    // the red-eye strength row
    bool localSharpening;   // the local sharpening row
    bool noiseReduction;    // the two noise-reduction rows
    bool noiseAddStrength;  // the noise-addition strength row
    bool sequenceCombos;    // enhancement mode and processing sequence
    bool modeCheckBoxes;    // artificial images and local sharpening
    bool redeyeGroup;       // the red-eye group
    bool noiseGroups;       // noise reduction and noise addition groups
    bool globalSharpening;  // the global sharpening row
};
ParameterPanelEnabled EnabledControls(const AV_EnhancePars& pars, const ParameterPanelState& state);

// The enhancement is on in modes 1 and 3 ("Normal Enhance" with or without
// manual colour correction).
bool EnhancementOn(const AV_EnhancePars& pars);

// True when a record differs from the reference set: any of the 36 floats
// by more than 0.001, or any of the modes Enhancemode, RERmode, SHPmode,
// NoiseRedMode, SKIPmode, FDmode, ProcessingSequence.
bool ParametersDiffer(const AV_EnhancePars& pars, const AV_EnhancePars& reference);

// Panel title: the translated title, and while a parameter file is named
// three blanks and the file name in parentheses, with "*" after the name
// when the values differ from the file's.
QString ParameterPanelTitle(const QString& title, const QString& fileName, bool differs);

}  // namespace viewer
