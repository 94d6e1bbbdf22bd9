/*
 * Checks the text from donaldtracktick: a prefix with the product word, the version with two-digit
 * minor and patch, linux and 64 bit, then a four-letter build tag, the compile date and time, and
 * the same pointer on every call.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "zarada_64.h"

namespace {

TEST(VersionTest, TextCarriesMarkVersionPlatformAndBuild) {
    const char* text = donaldtracktick();
    ASSERT_NE(text, nullptr);
    char head[64];
    std::snprintf(head, sizeof head, "ZIRIDA %i.%02i.%02i linux 64 bit - Build ", ZIRIDA_VERSION_MAJOR,
                  ZIRIDA_VERSION_MINOR, ZIRIDA_VERSION_PATCH);
    const std::string all = text;
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(all.rfind(head, 0), 0u) << text;

    // Then a four-letter build tag, the compile date "Mmm dd yyyy" and time "hh:mm:ss".
    const std::string stamp = all.substr(std::string(head).size());
    char tag[8] = {}, month[8] = {};
    int day = 0, year = 0, hour = -1, minute = -1, second = -1;
    // Each %7s reads at most seven characters, which leaves room for the terminator in the
    // eight-byte tag and month arrays.
    ASSERT_EQ(std::sscanf(stamp.c_str(), "%7s %7s %d %d %d:%d:%d", tag, month, &day, &year, &hour, &minute,
                          &second),
              7)
        << text;
    EXPECT_EQ(std::string(tag).size(), 4u);
    EXPECT_EQ(std::string(month).size(), 3u);
    EXPECT_TRUE(day >= 1 && day <= 31 && year >= 2000 && hour >= 0 && minute >= 0 && second >= 0);
    EXPECT_EQ(donaldtracktick(), text);  // one buffer for the process
}

}  // namespace
