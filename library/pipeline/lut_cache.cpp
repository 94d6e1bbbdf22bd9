/*
 * Keeps finished table pairs of one core in zero-filled blocks, each owned by a map and keyed by
 * quantised amount. CreateDefault saves the core's two tables and four factor records under key
 * 99. Store may overwrite the core's working and second tables and its skin saturation while
 * building a new key. GetDefault copies the saved state back, so callers call CreateDefault before
 * Store and GetDefault after it.
 */
#include "lut_cache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "enhance_core.h"
#include "manual_corrections.h"

// The second table starts at 1,098,512 and its 1,098,500 bytes end at 2,197,012. Then come 92 + 92
// + 32 + 32 + 4 bytes.
static_assert(CAE_LutCache::kBlockBytes == 2197264, "a cache block is 2,197,264 bytes");
static_assert(sizeof(AE_LocalFactors) == 92 && sizeof(AE_ManualFactors) == 32,
              "the factor records fill their places in a block");

namespace {

std::unique_ptr<uint8_t[]> NewBlock() {
    // Zero-filled, and null instead of an exception when the block cannot be allocated.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[CAE_LutCache::kBlockBytes]());
}

void CopyTable(uint8_t* destination, const uint8_t* source) {
    // memcpy needs non-overlapping ranges, so a destination that is the cached table itself is
    // skipped.
    if (destination != source) std::memcpy(destination, source, kLutBytes);
}

}  // namespace

void CAE_LutCache::SetScale(double skinToneFactor, bool empty) {
    skinScale = skinToneFactor > 0.0 ? std::min(skinToneFactor, 1.0) : 0.0;
    if (empty) blocks.clear();
}

// Truncates toward zero, so amounts 0.51 and 0.52 (20.4, 20.8) share key 20. Amounts in (0, 1]
// give keys 0..40, never the default key.
int32_t CAE_LutCache::KeyOf(double amount) { return static_cast<int32_t>(40.0 * amount); }

uint8_t* CAE_LutCache::CreateDefault() {
    uint8_t* block = nullptr;
    auto found = blocks.find(kDefaultKey);
    if (found != blocks.end()) {
        block = found->second.get();
    } else {
        std::unique_ptr<uint8_t[]> fresh = NewBlock();
        if (!fresh) return nullptr;
        try {
            // If emplace throws, whichever unique_ptr holds the block frees it.
            block = blocks.emplace(kDefaultKey, std::move(fresh)).first->second.get();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // An existing default block is overwritten, so a later call replaces the saved state.
    std::memcpy(block + kWorkTableOffset, core->workLut, kLutBytes);
    std::memcpy(block + kSecondTableOffset, core->secondLut, kLutBytes);
    std::memcpy(block + kAppliedLocalOffset, &core->local, sizeof(AE_LocalFactors));
    std::memcpy(block + kLastSeenLocalOffset, &core->previousLocal, sizeof(AE_LocalFactors));
    std::memcpy(block + kAppliedManualOffset, &core->manual, sizeof(AE_ManualFactors));
    std::memcpy(block + kLastSeenManualOffset, &core->previousManual, sizeof(AE_ManualFactors));
    return block;
}

void CAE_LutCache::GetDefault() {
    auto found = blocks.find(kDefaultKey);
    if (found == blocks.end()) return;
    const uint8_t* block = found->second.get();
    std::memcpy(core->workLut, block + kWorkTableOffset, kLutBytes);
    std::memcpy(core->secondLut, block + kSecondTableOffset, kLutBytes);
    std::memcpy(&core->local, block + kAppliedLocalOffset, sizeof(AE_LocalFactors));
    std::memcpy(&core->previousLocal, block + kLastSeenLocalOffset, sizeof(AE_LocalFactors));
    std::memcpy(&core->manual, block + kAppliedManualOffset, sizeof(AE_ManualFactors));
    std::memcpy(&core->previousManual, block + kLastSeenManualOffset, sizeof(AE_ManualFactors));
}

void CAE_LutCache::Store(uint8_t* workDestination, uint8_t* secondDestination, double strength) {
    // Amounts above 1 would reach the default key; the analysis passes 0..1.
    const double amount = std::min(strength * skinScale, 1.0);
    // The negated test also turns NaN away.
    if (!(amount > 0.0)) return;
    const int32_t key = KeyOf(amount);

    auto found = blocks.find(key);
    if (found == blocks.end()) {
        std::unique_ptr<uint8_t[]> fresh = NewBlock();
        if (!fresh) return;
        try {
            found = blocks.emplace(key, std::move(fresh)).first;
        } catch (const std::bad_alloc&) {
            return;
        }
        uint8_t* fill = found->second.get();

        core->local.zones[kSkinZone].saturation = static_cast<float>(-amount);
        // Each build restarts from the base table, so corrections of earlier keys do not
        // accumulate.
        std::memcpy(core->workLut, core->baseLut, kLutBytes);
        const AE_LocalFactors local = core->local;
        const AE_ManualFactors manual = core->manual;
        ApplyLocalCorrections(*core, local);
        ApplyManualCorrections(*core, manual);
        BuildSecondTable(*core, manual);
        // A stored pair keeps the channel order the flag gave at build time.
        if (core->convertedToRgb == 1) core->SwapLutChannelOrder();
        std::memcpy(fill + kWorkTableOffset, core->workLut, kLutBytes);
        std::memcpy(fill + kSecondTableOffset, core->secondLut, kLutBytes);
    }
    const uint8_t* block = found->second.get();
    // A key already cached skips the build; only these copies run.
    CopyTable(workDestination, block + kWorkTableOffset);
    CopyTable(secondDestination, block + kSecondTableOffset);
}
