/*
 * Checks the Base64 codec and the message-text store. Decoding runs from a table of rows, each
 * carrying its own test name, and encoding from an inline table; a round trip over all 256 byte
 * values ties the two together. The store tests walk every id below kMsgTextCount and split them
 * into role ids, listed in kFunctionIds and kErrorIds, and ids that must hold nothing. They then
 * check how GetMsgText joins two texts and how SetErrorText and PrintErrorText fill a fixed error
 * buffer.
 */
#include "message_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct DecodeRow {
    const char* name;
    const char* text;
    std::string bytes;
};

class Base64DecodeTest : public testing::TestWithParam<DecodeRow> {};

// The decoded bytes are compared as std::string, so embedded zero bytes, as in the ZeroBytes row,
// count toward equality.
TEST_P(Base64DecodeTest, Decodes) { EXPECT_EQ(Base64Decode(GetParam().text), GetParam().bytes); }

// The rows show that decoding stops at the first '=', space, character outside the alphabet or
// non-ASCII byte, and keeps the whole bytes decoded before it. Unpadded tails still decode. A
// single leftover character, as in TWFuT, adds no byte because six bits cannot make one.
INSTANTIATE_TEST_SUITE_P(
    Rows, Base64DecodeTest,
    testing::Values(DecodeRow{"Empty", "", ""}, DecodeRow{"OneGroup", "TWFu", "Man"},
                    DecodeRow{"TwoGroups", "TWFuTWFu", "ManMan"}, DecodeRow{"PaddedTwo", "TWE=", "Ma"},
                    DecodeRow{"PaddedOne", "TQ==", "M"}, DecodeRow{"UnpaddedThree", "TWE", "Ma"},
                    DecodeRow{"UnpaddedTwo", "TQ", "M"}, DecodeRow{"LoneFinalCharacter", "TWFuT", "Man"},
                    DecodeRow{"StopsAtPadding", "TWE=TWFu", "Ma"},
                    DecodeRow{"StopsAtOutsider", "TWFu*TWFu", "Man"}, DecodeRow{"StopsAtSpace", "TW Fu", "M"},
                    DecodeRow{"StopsAtNonAscii", "\xC3TWFu", ""},
                    DecodeRow{"PlusAndSlash", "+/+/", std::string("\xFB\xFF\xBF", 3)},
                    DecodeRow{"ZeroBytes", "AAAA", std::string(3, '\0')}),
    [](const testing::TestParamInfo<DecodeRow>& info) { return info.param.name; });

// A null input pointer is accepted and gives the same result as an empty text.
TEST(Base64Test, DecodeOfNullIsEmpty) { EXPECT_EQ(Base64Decode(nullptr), ""); }

TEST(Base64Test, EncodesWithPadding) {
    struct Row {
        std::string bytes;
        const char* text;
    } rows[] = {{"", ""},        {"M", "TQ=="},        {"Ma", "TWE="},
                {"Man", "TWFu"}, {"Many", "TWFueQ=="}, {std::string("\xFB\xFF\xBF", 3), "+/+/"}};
    // Output is padded to whole groups of four characters: four input bytes give one full group
    // plus one leftover byte, and two '=' close that last group.
    for (const Row& row : rows)
        EXPECT_EQ(Base64Encode(row.bytes.data(), row.bytes.size()), row.text) << row.text;
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    // Stepping by 37 visits lengths 0, 37, 74, 111, 148, 185 and 222. These cover every remainder
    // modulo 3 and so every padding case. The next step, 259, exceeds 256 and ends the loop.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Base64Decode(Base64Encode(part.data(), part.size()).c_str()), part) << length;
    }
}

// Ids that have a role; every other id of the store holds no text.
const int32_t kFunctionIds[] = {0, 1, 2, 3, 4, 5, 6, 7};
const int32_t kErrorIds[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27,
                             28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 74, 75, 76};

// Linear search over both id lists; an id found in neither must hold empty text.
bool HasRole(int32_t id) {
    for (int32_t f : kFunctionIds)
        if (f == id) return true;
    for (int32_t e : kErrorIds)
        if (e == id) return true;
    return false;
}

// A role text must be non-empty and hold only printable ASCII from 0x20 to 0x7E; every other id in
// the store must give an empty string.
TEST(MessageTextsTest, RoleIdsHoldPrintableTextAndOthersNone) {
    for (int32_t id = 0; id < kMsgTextCount; ++id) {
        const std::string text = StoredMsgText(id);
        if (!HasRole(id)) {
            EXPECT_EQ(text, "") << id;
            continue;
        }
        EXPECT_FALSE(text.empty()) << id;
        for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << id;
    }
}

// Every function text ends in ": ", so an error text appended directly reads as "Function: error"
// without GetMsgText adding a separator.
TEST(MessageTextsTest, FunctionTextsLetAnErrorTextFollowDirectly) {
    for (int32_t id : kFunctionIds) {
        const std::string text = StoredMsgText(id);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), ": ") << id;
    }
}

// An id below zero, equal to kMsgTextCount or far beyond it gives empty text rather than reading
// outside the store.
TEST(MessageTextsTest, IdsOutsideTheStoreGiveNoText) {
    EXPECT_EQ(StoredMsgText(-1), "");
    EXPECT_EQ(StoredMsgText(kMsgTextCount), "");
    EXPECT_EQ(StoredMsgText(100000), "");
}

// GetMsgText replaces what out held before. A second id of -1 adds nothing, and ids 74 and 75 join
// exactly as stored with nothing between them.
TEST(MessageTextsTest, GetMsgTextJoinsWithoutSeparator) {
    std::string out = "previous";
    GetMsgText(out, AV_MsgFuncSetPars, AV_MsgParsMissing);
    EXPECT_EQ(out, "Setting the parameters: parameter record missing");
    GetMsgText(out, AV_MsgParsMissing, -1);
    EXPECT_EQ(out, "parameter record missing");
    GetMsgText(out, AV_MsgOrderFirstHalf, AV_MsgOrderSecondHalf);
    EXPECT_EQ(out, StoredMsgText(74) + StoredMsgText(75));
}

// The 'x' fill would show if the buffer were left unterminated, and work must receive the same
// composed text. A null buffer must be tolerated without a crash.
TEST(MessageTextsTest, SetErrorTextWritesTheComposedText) {
    char buffer[kErrorTextSize];
    std::memset(buffer, 'x', sizeof(buffer));
    std::string work;
    SetErrorText(work, buffer, AV_MsgFuncLoadParFile, AV_MsgParFileRead);
    EXPECT_STREQ(buffer, (StoredMsgText(4) + StoredMsgText(39)).c_str());
    EXPECT_EQ(work, buffer);
    SetErrorText(work, nullptr, AV_MsgFuncLoadParFile, AV_MsgParFileRead);  // nothing to write into
}

// The 3000-character detail forces a cut. The text keeps kErrorTextSize - 1 characters plus the
// terminator, and the 16 bytes past kErrorTextSize keep their 'x' fill, so nothing is written
// beyond the limit. A null buffer is ignored.
TEST(MessageTextsTest, LongTextsKeep1023CharactersAndTheNul) {
    char buffer[kErrorTextSize + 16];
    std::memset(buffer, 'x', sizeof(buffer));
    const std::string longDetail(3000, 'd');
    PrintErrorText(buffer, "%s (%s)", "Prefix", longDetail.c_str());
    EXPECT_EQ(std::strlen(buffer), kErrorTextSize - 1);
    EXPECT_EQ(buffer[kErrorTextSize - 1], '\0');
    for (std::size_t i = kErrorTextSize; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], 'x');
    PrintErrorText(nullptr, "%s", "ignored");
}

}  // namespace
