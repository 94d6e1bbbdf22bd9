/*
 * Checks that the core and red-eye error-text hooks return null for a null object and otherwise
 * the text in that object's errorText buffer.
 */
#include "pipeline/error_text_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "pipeline/enhance_core.h"
#include "redeye/red_eye_removal.h"

namespace {

TEST(ErrorTextHooks, ReturnTheObjectsTextOrNull) {
    EXPECT_EQ(GetCoreErrorText(nullptr), nullptr);
    EXPECT_EQ(GetRedEyeErrorText(nullptr), nullptr);
    std::unique_ptr<CAE_EnhanceCore> core(CAE_EnhanceCore::Create(0));
    ASSERT_NE(core, nullptr);
    std::strcpy(core->errorText, "core failed");
    EXPECT_STREQ(GetCoreErrorText(core.get()), "core failed");
    CAE_RedEyeRemoval redEye;
    std::strcpy(redEye.errorText, "red-eye failed");
    EXPECT_STREQ(GetRedEyeErrorText(&redEye), "red-eye failed");
}

}  // namespace
