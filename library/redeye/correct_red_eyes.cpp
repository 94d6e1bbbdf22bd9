/*
 * Corrects the red eyes marked selected, one colour window each, and can later undo those
 * corrections. For every eye, Correction::Eye prepares a window of the second image, builds a
 * pupil mask from the red-pixel planes grown from the candidate's seed, and confirms it in Lab. It
 * then computes a correction delta over a packed copy of the window, smooths and applies it, and
 * writes the window back. CorrectRedEyes allocates stack A, runs the eyes inside RunRedEyeStage
 * and rebuilds the result tables; it releases the planes and saved windows only when no region is
 * given. With a region, each eye's unchanged window is saved in a block headed by its size, which
 * UndoRedEyeCorrections copies back into a freshly prepared window.
 */
#include "redeye/correct_red_eyes.h"

#include <algorithm>
#include <cstring>

#include "pipeline/engine_image.h"
#include "pipeline/step_masks.h"
#include "redeye/correction_delta.h"
#include "redeye/correction_mask.h"
#include "redeye/extract_red_eye_window.h"
#include "redeye/grow_red_region.h"
#include "redeye/prepare_eye_window.h"
#include "redeye/red_eye_allocation.h"
#include "redeye/red_eye_exceptions.h"
#include "redeye/red_eye_region.h"
#include "redeye/red_eye_removal.h"
#include "redeye/region_labeling.h"
#include "redeye/select_red_eyes.h"
#include "redeye/sort_red_eye_results.h"

namespace {

// These are values of a candidate's correctionState: selected for correction, and corrected after
// a Lab decision returning 0. Undo sets the state back to 0.
constexpr int32_t kSelected = 1;
constexpr int32_t kCorrected = 2;

// Outcome of one eye.
enum class EyeOutcome { Done, WindowFailed, NoMemory };

// Counts set bits over every word of the plane.
int64_t CountBits(const AE_BitPlane& plane) {
    int64_t n = 0;
    for (size_t k = 0; k < plane.WordCount(); ++k) n += __builtin_popcount(plane.bits[k]);
    return n;
}

bool AnyBit(const AE_BitPlane& plane) {
    for (size_t k = 0; k < plane.WordCount(); ++k)
        if (plane.bits[k] != 0) return true;
    return false;
}

// ORs word by word; source must have at least as many words as dest.
void OrInto(const AE_BitPlane& dest, const AE_BitPlane& source) {
    for (size_t k = 0; k < dest.WordCount(); ++k) dest.bits[k] |= source.bits[k];
}

// ORs the pixels of `plane` (image co-ordinates) from corner (row0, col0) on
// into `dest`; pixels beyond the plane read as unset.
void OrPlaneWindow(const AE_BitPlane& dest, const AE_BitPlane& plane, int32_t row0, int32_t col0) {
    // A plane without bits adds nothing.
    if (plane.bits == nullptr) return;
    for (int32_t y = 0; y < dest.height; ++y) {
        const int32_t r = row0 + y;
        // Rows and columns outside the plane are skipped, so a window starting at -1 or running
        // past the plane's edge reads them as unset.
        if (r < 0 || r >= plane.height) continue;
        for (int32_t x = 0; x < dest.width; ++x) {
            const int32_t c = col0 + x;
            if (c >= 0 && c < plane.width && plane.Get(r, c)) dest.Set(y, x);
        }
    }
}

void SetAll(const AE_BitPlane& plane) {
    for (int32_t y = 0; y < plane.height; ++y)
        for (int32_t x = 0; x < plane.width; ++x) plane.Set(y, x);
}

// A saved window: its width and height, then its B, G, R pixels.
constexpr size_t kSavedWindowHeader = 16;

// Width goes at byte 0, height right after it, and pixels from byte 16; a 20 x 20 window takes 16
// + 1200 bytes. Returns null when allocation fails.
void* SaveWindow(const uint8_t* bgr, int32_t width, int32_t height) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    auto* block = static_cast<uint8_t*>(AllocateRedEyeBlock(kSavedWindowHeader + bytes));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &width, sizeof width);
    std::memcpy(block + sizeof width, &height, sizeof height);
    std::memcpy(block + kSavedWindowHeader, bgr, bytes);
    return block;
}

// The saved pixels when they fit a window of width x height, else null.
const uint8_t* SavedPixels(const void* saved, int32_t width, int32_t height) {
    const auto* block = static_cast<const uint8_t*>(saved);
    int32_t w = 0, h = 0;
    std::memcpy(&w, block, sizeof w);
    std::memcpy(&h, block + sizeof w, sizeof h);
    // A size mismatch means the window prepared now does not fit the one saved, so the caller
    // refuses to restore.
    return w == width && h == height ? block + kSavedWindowHeader : nullptr;
}

// Blocks of one eye, released on every way out.
struct EyeBuffers {
    uint8_t* colour = nullptr;
    uint8_t* lab = nullptr;
    AE_BitPlane mask;
    AE_BitPlane planeCopy;  // detection-size masks of a resized image
    AE_BitPlane grown;
    ~EyeBuffers() {
        FreeRedEyeBlock(colour);
        FreeRedEyeBlock(lab);
    }
};

class Correction {
  public:
    Correction(CAE_RedEyeRemoval& rer, AE_Image& second, AE_RedEyeRegion* region, int32_t role, float s)
        : rer_(rer), second_(second), region_(region), role_(role), s_(s) {}

    EyeOutcome Eye(AE_RedEyeCandidate& rec) {
        rer_.work = rec;
        // Takes a weighted centre that counts the centre twice: minRow 10, centreRow 14 and maxRow
        // 20 give (10 + 28 + 20) >> 2 = 14. The sum is formed unsigned before the shift.
        const int32_t cr = static_cast<int32_t>((static_cast<uint32_t>(rec.minRow) +
                                                 2u * static_cast<uint32_t>(rec.centreRow) +
                                                 static_cast<uint32_t>(rec.maxRow)) >>
                                                2);
        const int32_t cc = static_cast<int32_t>((static_cast<uint32_t>(rec.minCol) +
                                                 2u * static_cast<uint32_t>(rec.centreCol) +
                                                 static_cast<uint32_t>(rec.maxCol)) >>
                                                2);
        // Half-size of the detection window that is read on a resized image.
        const int32_t hs = std::max(rec.boxHeight, rec.boxWidth);
        // A positive strength means the single rectangle record is being corrected. It also scales
        // the delta and clips the Lab mask to the box.
        const bool rectangle = s_ > 0.0f;
        // The window's corner starts at -1 for the rectangle and at 0 otherwise. After
        // PrepareEyeWindow, both values are used as its top-left corner in plane co-ordinates.
        int32_t row0 = rectangle ? -1 : 0, col0 = rectangle ? -1 : 0;
        rer_.winColour.Release();
        if (PrepareEyeWindow(rer_, second_, row0, col0, role_) < 0) return EyeOutcome::WindowFailed;
        const int32_t W = static_cast<int32_t>(rer_.winColour.width),
                      H = static_cast<int32_t>(rer_.winColour.height);
        const int64_t winBpl = static_cast<int64_t>(rer_.winColour.bytesPerLine);
        const size_t bytes = static_cast<size_t>(W) * static_cast<size_t>(H) * 3;

        // The planes are read over the colour window's own area; on a
        // resized image over the detection window, resampled afterwards.
        const bool resized = role_ == 1;
        // On a resized image the planes are read over a (2 hs + 1)-square around the weighted
        // centre; hs 6 gives 13 x 13 starting at cr - 6. ScaleBitMask later resamples that square
        // to W x H.
        const int32_t planeRow0 = resized ? cr - hs : row0, planeCol0 = resized ? cc - hs : col0;
        const int32_t planeW = resized ? 2 * hs + 1 : W, planeH = resized ? 2 * hs + 1 : H;

        EyeBuffers b;
        b.colour = static_cast<uint8_t*>(AllocateRedEyeBlock(bytes));
        b.lab = static_cast<uint8_t*>(AllocateRedEyeBlock(bytes));
        if (b.colour == nullptr || b.lab == nullptr) return EyeOutcome::NoMemory;
        // Copies the window into a packed buffer of 3 W bytes per line, dropping the window's own
        // line padding. This buffer later receives the delta in place.
        for (int32_t y = 0; y < H; ++y)
            std::memcpy(b.colour + static_cast<size_t>(y) * 3 * W, rer_.winColour.data + y * winBpl,
                        static_cast<size_t>(3 * W));
        // With a region, the window is saved before anything changes it, replacing any earlier
        // copy, so undo can bring back the pixels as they were.
        if (region_ != nullptr) {
            ReleaseCorrectionBuffer(rec);
            rec.correctionBuffer = SaveWindow(b.colour, W, H);
            if (rec.correctionBuffer == nullptr) return EyeOutcome::NoMemory;
        }
        if (AllocBitPlane(rer_.clusterPlane, W, H) != 0 || AllocBitPlane(b.mask, W, H) != 0)
            return EyeOutcome::NoMemory;
        ClearBitPlane(rer_.clusterPlane);
        ClearBitPlane(b.mask);
        // copy receives the red-pixel planes and grown the region grown from the seed; on a
        // resized image both are detection-size planes.
        const AE_BitPlane* copy = &b.mask;
        const AE_BitPlane* grown = &rer_.clusterPlane;
        if (resized) {
            if (AllocBitPlane(b.planeCopy, planeW, planeH) != 0 ||
                AllocBitPlane(b.grown, planeW, planeH) != 0)
                return EyeOutcome::NoMemory;
            copy = &b.planeCopy;
            grown = &b.grown;
        }

        // Pupil mask: the red-pixel planes over the window, grown from the seed.
        ClearBitPlane(*copy);
        const AE_RedEyeCandidate& box = rer_.correctionWork;
        const auto clipToBox = [&](const AE_BitPlane& m) {
            ClipBitMask(m, box.minRow - planeRow0, box.maxRow - planeRow0, box.minCol - planeCol0,
                        box.maxCol - planeCol0);
        };
        // With a non-negative strength, the union of both planes is clipped to the box, and an
        // empty result is replaced by the whole box. Otherwise only the plane of the candidate's
        // pass is read: pass 0 reads plane A, any other pass plane B.
        if (s_ >= 0.0f) {
            OrPlaneWindow(*copy, rer_.planeA, planeRow0, planeCol0);
            OrPlaneWindow(*copy, rer_.planeB, planeRow0, planeCol0);
            clipToBox(*copy);
            if (!AnyBit(*copy)) {
                SetAll(*copy);
                clipToBox(*copy);
            }
        } else {
            OrPlaneWindow(*copy, rec.pass == 0 ? rer_.planeA : rer_.planeB, planeRow0, planeCol0);
        }
        // Converts the seed from plane word and bit to a window column: word 2, bit 5 is column
        // 69, which becomes 9 with planeCol0 60. A seed outside the window grows nothing.
        const int32_t seedRow = int32_t{rec.seedRow} - planeRow0;
        const int32_t seedCol = 32 * int32_t{rec.seedWord} + int32_t{rec.seedBit} - planeCol0;
        ClearBitPlane(*grown);
        if (seedRow >= 0 && seedRow < planeH && seedCol >= 0 && seedCol < planeW)
            GrowRedRegion(rer_.labeling, *copy, *grown, seedRow, seedCol);
        if (resized) {
            ScaleBitMask(b.mask, b.planeCopy);
            ScaleBitMask(rer_.clusterPlane, b.grown);
            FreeBitPlane(b.planeCopy);
            FreeBitPlane(b.grown);
        }
        // A rectangle whose growth found nothing falls back to the box mask.
        if (rectangle && !AnyBit(rer_.clusterPlane)) OrInto(rer_.clusterPlane, b.mask);

        // Confirmation in Lab, then the final mask.
        int r = -1;
        // Without a Lab transform r stays -1, so the eye is still repainted but never marked
        // corrected.
        ClearBitPlane(b.mask);
        if (rer_.labTransform != nullptr) {
            // The Lab conversion and Class5Share read b.colour as image pixels, so both must run
            // before ComputeCorrectionDelta overwrites it with the delta.
            cmsDoTransform(rer_.labTransform, b.colour, b.lab,
                           static_cast<cmsUInt32Number>(W) * static_cast<cmsUInt32Number>(H));
            r = DecideCorrectionMask(b.lab, W, H, 3 * int64_t{W}, rer_.clusterPlane, b.mask,
                                     float(rec.priorScore));
        }
        // For the rectangle, the Lab mask is clipped to the box and compared by pixel count with
        // the grown mask.
        if (rectangle) {
            ClipBitMask(b.mask, box.minRow - row0, box.maxRow - row0, box.minCol - col0, box.maxCol - col0);
            if (CountBits(b.mask) < CountBits(rer_.clusterPlane)) CopyBitPlane(rer_.clusterPlane, b.mask);
        }
        CopyBitPlane(b.mask, rer_.clusterPlane);

        const double q = Class5Share(rer_, b.colour, W, H, 3 * int64_t{W}, rer_.clusterPlane);
        float f = 1.0f;
        // Halves the strength for a high class-4 fraction or a high class-5 share. A class-4
        // fraction below the low bound sets it to 2, which overrides the halving.
        if (rec.insideClass4Fraction > rer_.corrMeasureHigh || q > rer_.corrShareHigh) f = 0.5f;
        if (rec.insideClass4Fraction < rer_.corrMeasureLow) f = 2.0f;
        ComputeCorrectionDelta(rer_, b.colour, W, H, 3 * int64_t{W}, rer_.clusterPlane, f);
        // Smoothing runs only when the window is larger than 9 in each direction; a failed
        // temporary allocation ends the eye as NoMemory.
        if (W > 9 && H > 9)
            for (int32_t k = 0; k < rer_.corrSmoothingPasses; ++k)
                if (SmoothDeltaImage(b.colour, W, H, 3 * int64_t{W}) != 0) return EyeOutcome::NoMemory;
        if (s_ > 0.0f) ScaleDeltaImage(b.colour, W, H, 3 * int64_t{W}, s_);
        // Adds the delta only on mask pixels that are in the red sector; ExtractRedEyeWindow then
        // writes the window back into the second image.
        ApplyDeltaImage(rer_.winColour.data, winBpl, b.colour, 3 * int64_t{W}, W, H, rer_.clusterPlane);
        ExtractRedEyeWindow(rer_, second_, row0, col0);
        if (r == 0) rec.correctionState = kCorrected;
        return EyeOutcome::Done;
    }

  private:
    CAE_RedEyeRemoval& rer_;
    AE_Image& second_;
    AE_RedEyeRegion* region_;
    int32_t role_;
    float s_;
};

// Releases the per-call state: the cluster plane, the colour window and stack A.
void ReleaseEyeState(CAE_RedEyeRemoval& rer) {
    FreeBitPlane(rer.clusterPlane);
    rer.winColour.Release();
    FreeStackA(rer.labeling);
}

}  // namespace

int CorrectRedEyes(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second, AE_RedEyeRegion* region) {
    int result = -1;
    // Role 1 means second is a resized image, so the planes are read at detection size.
    const int32_t role = second.resizeRole;
    float s = -1.0f;
    // A strength is taken only when the selection returns 1 and a region is given. It is the
    // region's own value when that lies in [0, 1], else the instance's.
    if (SelectRedEyesToCorrect(rer, second, region, role) == 1 && region != nullptr) {
        s = region->strength >= 0.0f && region->strength <= 1.0f ? region->strength : rer.strength;
        // Strengths below 0.5 map to (s - 0.4) * 5, so 0.45 gives 0.25, 0.4 gives 0 and 0.3 gives
        // -0.5. Only a positive result takes the rectangle path.
        if (s < 0.5f) s = (s - 0.4f) * 5.0f;
    }

    bool windowFailed = false;
    // Stack A serves the growth of every pupil region.
    AE_BitPlane geometry;
    // Stack A is sized from plane A when it has bits, else from the image, with each side at least
    // kMinStackSide.
    geometry.width = rer.planeA.bits != nullptr ? rer.planeA.width : static_cast<int32_t>(second.width);
    geometry.height = rer.planeA.bits != nullptr ? rer.planeA.height : static_cast<int32_t>(second.height);
    geometry.width = std::max(geometry.width, kMinStackSide);
    geometry.height = std::max(geometry.height, kMinStackSide);
    // An allocation failure leaves result -1, but the code below still rebuilds the tables and
    // releases state.
    if (AllocateStackA(rer.labeling, geometry) != 0) {
        StoreRedEyeMessage(rer.errorText, sizeof rer.errorText, kRedEyeOutOfMemoryText);
    } else {
        Correction correction(rer, second, region, role, s);
        const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
        EyeOutcome outcome = EyeOutcome::Done;
        // Exceptions thrown while handling an eye are caught here. The loop stops at the first eye
        // whose outcome is not Done.
        const int caught = RunRedEyeStage(rer.errorText, sizeof rer.errorText, [&] {
            if (s > 0.0f) {
                if (rer.correctionWork.correctionState == kSelected)
                    outcome = correction.Eye(rer.correctionWork);
                return;
            }
            for (int32_t i = 0; i <= last && outcome == EyeOutcome::Done; ++i)
                if (rer.candidates[i].correctionState == kSelected)
                    outcome = correction.Eye(rer.candidates[i]);
        });
        // A caught exception or an unprepared window returns -1 at once, without rebuilding the
        // result tables.
        if (caught != 0 || outcome == EyeOutcome::WindowFailed) {
            windowFailed = true;
        } else if (outcome == EyeOutcome::NoMemory) {
            StoreRedEyeMessage(rer.errorText, sizeof rer.errorText, kRedEyeOutOfMemoryText);
        } else {
            // Only a full success marks both images done and, when there is no region, clears the
            // pending red-eye bit.
            for (AE_Image* img : {&first, &second}) {
                img->doneMask |= kDoneRedEyesCorrected;
                if (region == nullptr)
                    img->pendingSteps = static_cast<uint16_t>(img->pendingSteps & ~kPendingRedEye);
            }
            result = 0;
        }
    }

    if (windowFailed) {
        ReleaseEyeState(rer);
        if (region == nullptr) FreeBitPlane(rer.planeA);
        return -1;
    }
    SortRedEyeResults(rer, first);
    if (&second != &first) SortRedEyeResults(rer, second);
    // Without a region, the planes and every saved window are released.
    if (region == nullptr) {
        FreeBitPlane(rer.planeA);
        FreeBitPlane(rer.planeB);
        for (int32_t i = 0; i < kMaxRedEyeCandidates; ++i) ReleaseCorrectionBuffer(rer.candidates[i]);
        ReleaseCorrectionBuffer(rer.correctionWork);
    }
    ReleaseEyeState(rer);
    return result;
}

int UndoRedEyeCorrections(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second) {
    const int32_t role = second.resizeRole;
    int result = 0;
    // A record without a saved window has nothing to restore and counts as success.
    const auto restore = [&](AE_RedEyeCandidate& rec, bool clip) -> bool {
        if (rec.correctionBuffer == nullptr) return true;
        rer.work = rec;
        // The rectangle record's window corner starts at -1, as it does during correction.
        int32_t row0 = clip ? -1 : 0, col0 = clip ? -1 : 0;
        rer.winColour.Release();
        int prepared = -1;
        if (RunRedEyeStage(rer.errorText, sizeof rer.errorText,
                           [&] { prepared = PrepareEyeWindow(rer, second, row0, col0, role); }) != 0 ||
            prepared < 0)
            return false;
        const int32_t w = static_cast<int32_t>(rer.winColour.width),
                      h = static_cast<int32_t>(rer.winColour.height);
        const uint8_t* saved = SavedPixels(rec.correctionBuffer, w, h);
        if (saved == nullptr) {
            StoreRedEyeMessage(rer.errorText, sizeof rer.errorText,
                               "the saved red-eye window does not match the image");
            return false;
        }
        // Saved lines are packed at 3 w bytes each, while the window's lines advance by its own
        // bytesPerLine.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(rer.winColour.data + y * static_cast<int64_t>(rer.winColour.bytesPerLine),
                        saved + static_cast<size_t>(y) * 3 * w, static_cast<size_t>(3 * w));
        ExtractRedEyeWindow(rer, second, row0, col0);
        rer.winColour.Release();
        ReleaseCorrectionBuffer(rec);
        rec.correctionState = 0;
        return true;
    };
    // Restores the rectangle record first, then the candidates in order. The first failure stops
    // the rest, and windows already restored stay restored.
    bool ok = restore(rer.correctionWork, true);
    const int32_t last = std::min(rer.lastCandidate, kMaxRedEyeCandidates - 1);
    for (int32_t i = 0; i <= last && ok; ++i) ok = restore(rer.candidates[i], false);
    rer.winColour.Release();
    if (!ok) return -1;
    SortRedEyeResults(rer, first);
    if (&second != &first) SortRedEyeResults(rer, second);
    return result;
}

int ProcessRedEyeRegion(CAE_RedEyeRemoval& rer, AE_Image& first, AE_Image& second, AE_RedEyeRegion& region) {
    if (region.undo >= 1) return UndoRedEyeCorrections(rer, first, second);
    return CorrectRedEyes(rer, first, second, &region);
}
