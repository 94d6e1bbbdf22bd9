// A fresh instance per test, deleted afterwards.
#pragma once

#include <gtest/gtest.h>

#include "enhance_handle.h"
#include "zarada_64.h"

// Each test gets a fresh RGB pixel-interleaved instance, deleted again in TearDown.
class HandleTest : public testing::Test {
  protected:
    void SetUp() override {
        handle = trackdonaldtick(AV_RGB, AV_PixelInt);
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override { trickdonaldtrick(handle); }

    // Reads the instance's current parameters and marks the test failed if the export returns
    // nonzero.
    AV_EnhancePars Current() {
        AV_EnhancePars p;
        EXPECT_EQ(donalddilbertgustav(handle, &p), 0);
        return p;
    }

    AV_EnhanceHandle* handle = nullptr;
};
