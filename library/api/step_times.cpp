/*
 * Maps each AV_Step to a short lower-case name by its position in a fixed table, so the table must
 * list names in the enum's order; any value outside 0 to kStepCount - 1, Count included, gets the
 * empty text.
 */
#include "step_times.h"

const char* StepName(AV_Step step) {
    static constexpr const char* kNames[kStepCount] = {
        "colour_in",        "monochrome",     "faces",
        "analysis",         "noise_estimate", "red_eye_detect",
        "test_chart",       "grain",          "noise_reduction",
        "enhancement",      "colour_table",   "red_eye_correct",
        "local_sharpening", "resize",         "global_sharpening",
        "colour_out"};
    const int index = static_cast<int>(step);
    return index >= 0 && index < kStepCount ? kNames[index] : "";
}
