// The red-eye correction: repairs the red eyes automatic detection kept, or
// the one a user points at, and rebuilds the result tables.
#pragma once

#include <cstdint>

class AE_Image;
class CAE_RedEyeRemoval;
struct AE_RedEyeRegion;

// Corrects in `second` the eyes chosen by SelectRedEyesToCorrect among the
// detections made on `first` (or the user's rectangle itself): per eye a
// pupil mask grown from the kept red-pixel planes and confirmed in CIE Lab,
// and a smoothed delta that moves the pupil's pixels toward the mean of
// blue and green; only pixels of the mask in the red sector change. Both
// images get done bit 0x200 and the result table; without a region both
// lose pending bit 2 and the planes and saved windows are released; with a
// region they survive (further regions, undo) and every corrected eye keeps
// a copy of its window as it was. 0, or -1 with the reason in errorText. No
// exception leaves the call.
int CorrectRedEyes(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second, AE_RedEyeRegion* region);

// Restores every saved window (the rectangle record first, then the
// candidates in order) into `second`, releases the copies, marks the
// records uncorrected and rebuilds both result tables. 0, or -1 with the
// reason in errorText when a window cannot be prepared; records restored
// before stay restored.
int UndoRedEyeCorrections(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second);

// The interactive export's red-eye work on one region: the undo of the
// saved windows when region.undo is 1 or more, else CorrectRedEyes.
int ProcessRedEyeRegion(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second, AE_RedEyeRegion& region);
