// Version record: the numbers of the build and the caller's compile date and
// time in the compiler's forms.
#include "platform/version/version_record.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

TEST(VersionRecord, CarriesTheBuildNumbersAndTheCallersDate) {
    const platform::VersionRecord r = platform::ProgramVersion("Sorvane");
    EXPECT_EQ(r.companyName, "Arvelle");
    EXPECT_EQ(r.productName, "Sorvane");
    EXPECT_EQ(r.fileVersion,
              std::to_string(r.major) + "." + std::to_string(r.minor) + "." + std::to_string(r.patch));
    EXPECT_EQ(r.buildDate, __DATE__);
    // "Mmm dd yyyy" and "hh:mm:ss".
    ASSERT_EQ(r.buildDate.size(), 11u);
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(r.buildDate[0])));
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(r.buildDate[10])));
    ASSERT_EQ(r.buildTime.size(), 8u);
    EXPECT_EQ(r.buildTime[2], ':');
    EXPECT_EQ(r.buildTime[5], ':');
}

}  // namespace
