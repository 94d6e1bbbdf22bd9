/*
 * Checks how red-eye stages turn exceptions into error text. RunRedEyeStage runs a callable and
 * returns 0 if it finishes or -1 if it throws. On a throw it writes the message, prefixed by the
 * exception's class name, into the caller's buffer. StoreRedEyeMessage cuts a message to fit a
 * buffer of the given size.
 */
#include "redeye/red_eye_exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct MessageRow {
    const char* name;
    std::function<void()> raise;
    const char* message;
};

class RedEyeExceptionTest : public ::testing::TestWithParam<MessageRow> {};

// The final handler keeps the thrown message (or the memory text for a
// foreign exception) exactly once, and reports -1.
TEST_P(RedEyeExceptionTest, FinalHandlerKeepsTheMessage) {
    char errorText[1024];
    // The buffer is filled with 'x' and holds no zero byte, so EXPECT_STREQ passes only if the
    // handler writes its own terminator.
    std::memset(errorText, 'x', sizeof errorText);
    EXPECT_EQ(RunRedEyeStage(errorText, sizeof errorText, GetParam().raise), -1);
    EXPECT_STREQ(errorText, GetParam().message);
}

// std::bad_alloc and unrelated exceptions both become the plain memory text. A
// CAE_RERStackException rethrown with a bare throw keeps its own class name. RedEyeDetail formats
// printf-style arguments into the detail.
INSTANTIATE_TEST_SUITE_P(
    Rows, RedEyeExceptionTest,
    ::testing::Values(
        MessageRow{"memory", [] { throw CAE_RERMemoryException("out of memory allocating StackA"); },
                   "CAE_RERMemoryException: out of memory allocating StackA"},
        MessageRow{"stack", [] { throw CAE_RERStackException("stack overflow"); },
                   "CAE_RERStackException: stack overflow"},
        MessageRow{"logic", [] { throw CAE_RERProgramLogicException("cluster touches image boundary"); },
                   "CAE_RERProgramLogicException: cluster touches image boundary"},
        MessageRow{"formattedDetail",
                   [] {
                       throw CAE_RERMemoryException(
                           RedEyeDetail("out of memory allocating mask of dimension %d x %d", 640, 480));
                   },
                   "CAE_RERMemoryException: out of memory allocating mask of dimension 640 x 480"},
        MessageRow{"rethrownThroughAStage",
                   [] {
                       try {
                           throw CAE_RERStackException("stack overflow");
                       } catch (const CAE_RERException&) {
                           throw;
                       }
                   },
                   "CAE_RERStackException: stack overflow"},
        MessageRow{"standardAllocation", [] { throw std::bad_alloc(); },
                   "CAE_RERMemoryException: out of memory"},
        MessageRow{"otherException", [] { throw std::runtime_error("x"); },
                   "CAE_RERMemoryException: out of memory"}),
    [](const ::testing::TestParamInfo<MessageRow>& info) { return std::string(info.param.name); });

TEST(RedEyeExceptions, SuccessLeavesTheTextAlone) {
    char errorText[16] = "earlier";
    // A stage that returns normally gives 0 and leaves errorText untouched.
    EXPECT_EQ(RunRedEyeStage(errorText, sizeof errorText, [] {}), 0);
    EXPECT_STREQ(errorText, "earlier");
}

TEST(RedEyeExceptions, LongMessagesAreCutToTheText) {
    char errorText[8];
    // An 8-byte buffer fits 7 characters before the terminating zero.
    StoreRedEyeMessage(errorText, sizeof errorText, "CAE_RERStackException: stack overflow");
    EXPECT_STREQ(errorText, "CAE_RER");
}

}  // namespace
