// The seeds of the exchange note fuzz target, replayed in every build: a
// note is read only when it is exactly the text this system writes, with at
// most kMaxMadeFiles identities of files made under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/exchange_note.h"

namespace {

TEST(ExchangeNoteCorpus, ReadsOnlyWhatItWrites) {
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(ZIRIDA_TEST_DIR "/fuzz/exchange_note_corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        platform::ExchangeNote note;
        const bool read = platform::ParseExchangeNote(text, note);
        EXPECT_EQ(read, name.rfind("valid_", 0) == 0) << name;
        if (read) {
            EXPECT_EQ(platform::ExchangeNoteText(note), text) << name;
            EXPECT_LE(note.made.size(), platform::kMaxMadeFiles) << name;
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 10);
}

}  // namespace
