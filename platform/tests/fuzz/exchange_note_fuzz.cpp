// libFuzzer entry point over the reading of exchange notes (built with
// -DZIRIDA_BUILD_FUZZ=ON and clang): any bytes as a note's text. A text
// that is read back is exactly the text of what was read. The seeds in
// exchange_note_corpus/ are replayed by test_platform in every build.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/files/exchange_note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::ExchangeNote note;
    if (platform::ParseExchangeNote(text, note) &&
        (platform::ExchangeNoteText(note) != text || note.made.size() > platform::kMaxMadeFiles))
        std::abort();
    return 0;
}
