// Cache of colour lookup-table pairs of one enhancement core.
//
// The analysis may want the working table rebuilt with a reduced skin-zone
// saturation whose amount depends on the image. A rebuild runs the whole
// chain of the manual and local corrections, so finished pairs are kept in
// blocks keyed by the quantised amount, trunc(40 x amount x skin scale), next
// to a default block (key 99) that holds the instance's normal tables and
// factor records while the analysis borrows the core's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "stored_lut.h"

class CAE_EnhanceCore;

class CAE_LutCache {
  public:
    // Layout of a block: working table (padded so that the second table
    // starts on a 16-byte boundary), second table, then the core's applied
    // and last-seen local factors and applied and last-seen manual factors
    // (written into the default block only) and 4 spare bytes.
    static constexpr std::size_t kWorkTableOffset = 0;
    static constexpr std::size_t kSecondTableOffset = 1098512;
    static constexpr std::size_t kAppliedLocalOffset = kSecondTableOffset + kLutBytes;
    static constexpr std::size_t kLastSeenLocalOffset = kAppliedLocalOffset + 92;
    static constexpr std::size_t kAppliedManualOffset = kLastSeenLocalOffset + 92;
    static constexpr std::size_t kLastSeenManualOffset = kAppliedManualOffset + 32;
    static constexpr std::size_t kBlockBytes = kLastSeenManualOffset + 32 + 4;
    static constexpr int32_t kDefaultKey = 99;

    explicit CAE_LutCache(CAE_EnhanceCore* owner) : core(owner) {}

    // Sets this cache's skin scale to the skin-tone factor limited to 0..1
    // (NaN gives 0); with `empty` every block, the default one too, is freed.
    void SetScale(double skinToneFactor, bool empty);

    // Makes sure the default block exists and copies the core's working and
    // second table and its four factor records into it. The block, or null
    // when it could not be allocated (nothing is copied then).
    uint8_t* CreateDefault();

    // Puts the default block's tables and records back into the core; does
    // nothing without a default block.
    void GetDefault();

    // Fills the two destinations with the table pair for `strength`: the
    // pair with the skin zone's saturation lowered by strength x skin scale
    // (limited to 1), from the cache or newly built with the core's tables
    // and stored. Nothing is written when that amount is not above 0 or no
    // block can be allocated. A new pair leaves the lowered saturation in the
    // core's applied local factors until GetDefault().
    void Store(uint8_t* workDestination, uint8_t* secondDestination, double strength);

    // Key of an amount (strength x skin scale).
    static int32_t KeyOf(double amount);

    uint8_t flag = 1;
    CAE_EnhanceCore* core;
    // Scale of the stored amounts: the instance's skin-tone factor. Kept per
    // instance so that one instance's parameters never change another's
    // results.
    double skinScale = 0.0;
    std::map<int32_t, std::unique_ptr<uint8_t[]>> blocks;
};
