// The enhancement library reports its failures in English, composed of its
// stored message texts. The viewer shows them in the installed language:
// every stored text found in a library text is replaced by its translation
// (context "LibraryTexts"); numbers, names and anything the library adds
// around them stay as they are.
#pragma once

#include <QString>

namespace viewer {

// The library text with each of the library's message texts in it
// translated; an empty text stays empty.
QString TranslateLibraryText(const QString& text);

}  // namespace viewer
