// The pass phrase of secured messages. It is never compiled in: each
// installation keeps its own in a file readable only by its owner, created
// with a random phrase when absent; a caller may also give one directly.
// The phrase is never written to the log.
#pragma once

#include <string>

#include "zcom_string.h"

// The installation's file: $XDG_CONFIG_HOME/zirida/zcom_pass_phrase, else
// $HOME/.config/zirida/zcom_pass_phrase (empty when neither is known).
std::string ZcomDefaultPassPhrasePath();

// Reads the phrase from path into out. When the file is absent it is
// created (mode 0600, its folder 0700 when that is created too) with a new
// random phrase of kZcomPassPhraseLength characters. A file that others
// may read or write, that is not the caller's, or that holds no phrase is
// refused: false, out empty.
bool ZcomLoadPassPhrase(const std::string& path, ZcomString& out);

// Characters of a generated phrase (printable ASCII and bytes above 0x7F,
// without NUL or line ends).
constexpr int kZcomPassPhraseLength = 116;
