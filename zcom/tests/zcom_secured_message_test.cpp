// Secured regions: the 28-byte overhead, random prefixes, and refusal of
// any altered bit or another pass phrase.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "zcom_memory_stream.h"
#include "zcom_pass_phrase.h"

namespace {

// The phrase holds two bytes above 0x7F, so sealing and opening are also run with a phrase that is
// not plain ASCII.
const char* kPhrase = "a phrase \xE4\xF6 of this installation";

// Copies the stream's bytes from its data start through GetLength, so a state can be kept and
// compared after Seal or Open rewrites the region in place.
std::vector<uint8_t> Contents(const ZcomMemoryStream& s) {
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetLength());
}

// Returns a heap stream, built with 64 as its constructor argument, that holds the text without
// its terminating zero; the caller owns it, and the tests hand it to a unique_ptr.
ZcomMemoryStream* Filled(const char* text) {
    auto* s = new ZcomMemoryStream(64);
    s->Write(text, uint32_t(std::strlen(text)));
    return s;
}

// offset is the number of leading bytes left as they are, standing in for a message header; the
// sealed region starts right after them.
struct SealCase {
    const char* name;
    const char* payload;
    uint32_t offset;
};

class ZcomSeal : public ::testing::TestWithParam<SealCase> {};

// Traced for AfterRequestHeader: the 19-byte payload becomes 47 bytes, its first 15 bytes are
// unchanged, and Open at the same offset gives back all 19 bytes.
TEST_P(ZcomSeal, AddsTwentyEightBytesAndOpensToThePayload) {
    const SealCase& c = GetParam();
    std::unique_ptr<ZcomMemoryStream> s(Filled(c.payload));
    std::vector<uint8_t> before = Contents(*s);
    ASSERT_TRUE(s->Seal(kPhrase, c.offset));
    EXPECT_EQ(s->GetLength(), before.size() + 28);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + c.offset, s->GetData()));  // header untouched
    ASSERT_TRUE(s->Open(kPhrase, c.offset));
    EXPECT_EQ(Contents(*s), before);
}

// The empty case still gains the full 28 bytes. The last payload is 89 bytes after a 4-byte
// header.
INSTANTIATE_TEST_SUITE_P(
    Payloads, ZcomSeal,
    ::testing::Values(
        SealCase{"Empty", "", 0}, SealCase{"AfterRequestHeader", "0123456789abcdefXYZ", 15},
        SealCase{"AfterReplyHeader", "0123456789results", 9},
        SealCase{"LongerThanBlocks",
                 "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt",
                 4}),
    [](const ::testing::TestParamInfo<SealCase>& info) { return info.param.name; });

// Two seals of one payload under one phrase give different bytes, so each Seal call brings in a
// fresh random prefix. Both still open to the same payload.
TEST(ZcomSealing, EqualPayloadsSealDifferentlyAndBothOpen) {
    std::unique_ptr<ZcomMemoryStream> a(Filled("same payload")), b(Filled("same payload"));
    a->Seal(kPhrase, 0);
    b->Seal(kPhrase, 0);
    EXPECT_NE(Contents(*a), Contents(*b));
    ASSERT_TRUE(a->Open(kPhrase, 0));
    ASSERT_TRUE(b->Open(kPhrase, 0));
    EXPECT_EQ(Contents(*a), Contents(*b));
}

// Every bit of the sealed bytes is flipped in turn, each in a fresh stream, and that includes the
// 28 added bytes. The 18-byte payload seals to 46 bytes, so Open must refuse 368 altered copies.
TEST(ZcomSealing, AnyFlippedBitFailsToOpen) {
    std::unique_ptr<ZcomMemoryStream> original(Filled("payload of a reply"));
    original->Seal(kPhrase, 0);
    std::vector<uint8_t> sealed = Contents(*original);
    for (size_t bit = 0; bit < sealed.size() * 8; ++bit) {
        ZcomMemoryStream s(64);
        std::vector<uint8_t> altered = sealed;
        altered[bit / 8] ^= uint8_t(1u << (bit % 8));
        s.Write(altered.data(), uint32_t(altered.size()));
        EXPECT_FALSE(s.Open(kPhrase, 0)) << "bit " << bit;
    }
}

// The seal and the phrase are bound together: bytes sealed under kPhrase do not open under any
// other phrase tried here.
TEST(ZcomSealing, AnotherPassPhraseFailsToOpen) {
    std::unique_ptr<ZcomMemoryStream> s(Filled("payload"));
    s->Seal(kPhrase, 0);
    EXPECT_FALSE(s->Open("another phrase", 0));
}

// 27 bytes is one short of the 28-byte overhead, so the region cannot be sealed data. Open refuses
// it and must leave every byte as it was.
TEST(ZcomSealing, ShortRegionIsLeftUnchanged) {
    std::unique_ptr<ZcomMemoryStream> s(Filled("twenty-seven bytes of data!"));
    ASSERT_EQ(s->GetLength(), 27u);
    std::vector<uint8_t> before = Contents(*s);
    EXPECT_FALSE(s->Open(kPhrase, 0));
    EXPECT_EQ(Contents(*s), before);
}

// The folder is named after the process id and removed both before and after each test, so a file
// left from an earlier run cannot supply a phrase.
class ZcomPassPhraseFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("zcom_phrase_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// A load from a missing path creates the file, and its missing sub folder, with mode 0600 and a
// random phrase of kZcomPassPhraseLength. A second load reads that phrase back. Once the file is
// removed, the next load makes a different phrase.
TEST_F(ZcomPassPhraseFile, CreatedPrivateWithARandomPhraseAndReadBack) {
    std::string path = (dir_ / "sub" / "zcom_pass_phrase").string();
    ZcomString first, second;
    ASSERT_TRUE(ZcomLoadPassPhrase(path, first));
    EXPECT_EQ(first.GetLength(), kZcomPassPhraseLength);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(ZcomLoadPassPhrase(path, second));
    EXPECT_TRUE(first == second);
    std::filesystem::remove(path);
    ZcomString third;
    ASSERT_TRUE(ZcomLoadPassPhrase(path, third));
    EXPECT_FALSE(first == third);
}

// Mode 0644 lets others read the file, so the load fails and the phrase stays empty. After chmod
// 0600 the same content loads, and the trailing newline is not part of the phrase.
TEST_F(ZcomPassPhraseFile, FileOthersMayReadIsRefused) {
    std::filesystem::create_directories(dir_);
    std::string path = (dir_ / "zcom_pass_phrase").string();
    std::ofstream(path) << "guessable\n";
    ::chmod(path.c_str(), 0644);
    ZcomString phrase;
    EXPECT_FALSE(ZcomLoadPassPhrase(path, phrase));
    EXPECT_EQ(phrase.GetLength(), 0);
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(ZcomLoadPassPhrase(path, phrase));
    EXPECT_TRUE(phrase == "guessable");
}

}  // namespace
