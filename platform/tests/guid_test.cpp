// Identifiers: the text form's groups and case, and the random version-4 mark.
#include "platform/guid/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The expected text puts data1, data2 and the data4 bytes in upper case but data3 in lower case,
// and splits data4 after its second byte.
TEST(Guid, TextFormHasTheThirdGroupInLowerCase) {
    platform::Guid g;
    g.data1 = 0xE831F29C;
    g.data2 = 0xBFD6;
    g.data3 = 0x4CD5;
    const uint8_t tail[8] = {0xB9, 0x75, 0xF4, 0x26, 0x89, 0x74, 0x0C, 0x68};
    std::copy(tail, tail + 8, g.data4);
    EXPECT_EQ(platform::GuidText(g), "E831F29C-BFD6-4cd5-B975-F42689740C68");
    EXPECT_FALSE(g.IsNil());
}

TEST(Guid, NilIsAllZero) {
    platform::Guid g;
    EXPECT_TRUE(g.IsNil());
    EXPECT_EQ(platform::GuidText(g), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, NewGuidsAreVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        platform::Guid g;
        ASSERT_TRUE(platform::NewGuid(g));
        // The top four bits of data3 must be 4, the version mark.
        EXPECT_EQ(g.data3 >> 12, 4);
        // The top two bits of the first data4 byte must be binary 10.
        EXPECT_EQ(g.data4[0] & 0xC0, 0x80);
        // insert reports false on a repeat, so any duplicate among the 64 fails.
        EXPECT_TRUE(seen.insert(platform::GuidText(g)).second);
    }
}

}  // namespace
