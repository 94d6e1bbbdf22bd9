/*
 * Tests the stored form of the expert password: "pbkdf2-sha256$<iterations>$<salt>$<key>".
 * Verification must match only the same password under its own salt. An empty password stores as
 * an empty string. Any stored text that does not parse under that scheme within its limits
 * verifies nothing, including the empty password.
 */
#include "hotfolder/expert_password.h"

#include <gtest/gtest.h>

namespace {

TEST(ExpertPassword, HashIsSaltedAndVerifiesOnlyItsPassword) {
    const std::string first = MakeExpertPasswordHash(u"s3cret \u00e4");
    const std::string second = MakeExpertPasswordHash(u"s3cret \u00e4");
    // The stored form starts with the scheme name and an iteration count of 100000.
    ASSERT_EQ(first.rfind("pbkdf2-sha256$100000$", 0), 0u);
    // Two hashes of the same password differ, yet each verifies it.
    EXPECT_NE(first, second);  // a fresh salt each time
    EXPECT_TRUE(VerifyExpertPassword(u"s3cret \u00e4", first));
    EXPECT_TRUE(VerifyExpertPassword(u"s3cret \u00e4", second));
    EXPECT_FALSE(VerifyExpertPassword(u"s3cret a", first));
    EXPECT_FALSE(VerifyExpertPassword(u"", first));
    // Texts that differ only at the front are told apart.
    EXPECT_FALSE(VerifyExpertPassword(u"X3cret \u00e4", first));
}

// An empty password yields an empty stored form, which means no password is set.
TEST(ExpertPassword, EmptyPasswordMeansNone) { EXPECT_EQ(MakeExpertPasswordHash(u""), ""); }

struct StoredRow {
    const char* name;
    const char* stored;
};

class UnreadableStoredForm : public ::testing::TestWithParam<StoredRow> {};

TEST_P(UnreadableStoredForm, MatchesNothing) {
    EXPECT_FALSE(VerifyExpertPassword(u"", GetParam().stored));
    EXPECT_FALSE(VerifyExpertPassword(u"x", GetParam().stored));
}

// Covers a bare number, another scheme, iteration counts of 0 and 99999999, non-hex and odd-length
// hex, and too few or too many $-separated parts. None of them may verify "" or "x".
INSTANTIATE_TEST_SUITE_P(Rows, UnreadableStoredForm,
                         ::testing::Values(StoredRow{"Empty", ""}, StoredRow{"OldNumber", "1006632960"},
                                           StoredRow{"OtherScheme", "md5$1$00$00"},
                                           StoredRow{"ZeroIterations", "pbkdf2-sha256$0$00$00"},
                                           StoredRow{"HugeIterations", "pbkdf2-sha256$99999999$00$00"},
                                           StoredRow{"BadHex", "pbkdf2-sha256$1$0g$00"},
                                           StoredRow{"OddHex", "pbkdf2-sha256$1$000$00"},
                                           StoredRow{"MissingKey", "pbkdf2-sha256$1$00"},
                                           StoredRow{"ExtraPart", "pbkdf2-sha256$1$00$00$00"}),
                         [](const ::testing::TestParamInfo<StoredRow>& info) { return info.param.name; });

}  // namespace
