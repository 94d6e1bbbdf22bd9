/*
 * Translates the enhancement library's English message texts inside a longer message and leaves
 * the rest of the message as written. The table marks each library text for translation in the
 * LibraryTexts context. One regular expression built from that table finds every listed text at
 * word boundaries, and each match is replaced by QCoreApplication's translation of it.
 */
#include "viewer/driver/library_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <vector>

namespace viewer {

namespace {

// The library's message texts as it writes them (function texts without
// their closing colon, which the library text keeps).
const char* const kLibraryTexts[] = {
    QT_TRANSLATE_NOOP("LibraryTexts", "Analysing the image"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Running the correction steps"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Setting the parameters"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Reading the parameters"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Loading the parameter file"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Saving the parameter file"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Correcting the red-eye region"),
    QT_TRANSLATE_NOOP("LibraryTexts", "Finishing the red-eye correction"),
    QT_TRANSLATE_NOOP("LibraryTexts", "image record missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "pixel data missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "destination image record missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "destination pixel data missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "image already processed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "geometry set-up failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "crop rectangle not inside the image"),
    QT_TRANSLATE_NOOP("LibraryTexts", "monochrome analysis failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "face detection failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "interleave differs"),
    QT_TRANSLATE_NOOP("LibraryTexts", "colour order does not fit"),
    QT_TRANSLATE_NOOP("LibraryTexts", "colour-management set-up failed, code"),
    QT_TRANSLATE_NOOP("LibraryTexts", "internal failure"),
    QT_TRANSLATE_NOOP("LibraryTexts", "no red-eye analysis for this image"),
    QT_TRANSLATE_NOOP("LibraryTexts", "no red-eye analysis, the flash did not fire"),
    QT_TRANSLATE_NOOP("LibraryTexts", "red-eye region missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "red-eye correction failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "red-eye detection failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "colour lookup table step failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "error"),
    QT_TRANSLATE_NOOP("LibraryTexts", "enhancement analysis failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "noise reduction"),
    QT_TRANSLATE_NOOP("LibraryTexts", "local sharpening failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "step failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "resize failed"),
    QT_TRANSLATE_NOOP("LibraryTexts", "parameter record missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "file name missing"),
    QT_TRANSLATE_NOOP("LibraryTexts", "parameter file could not be read"),
    QT_TRANSLATE_NOOP("LibraryTexts", "parameter file could not be written"),
    QT_TRANSLATE_NOOP("LibraryTexts", "parameters could not be fetched"),
    QT_TRANSLATE_NOOP("LibraryTexts", "colour order"),
    QT_TRANSLATE_NOOP("LibraryTexts", "not usable with this interleave"),
    QT_TRANSLATE_NOOP("LibraryTexts", "output colour transform failed"),
};

// One pattern of all texts, longer texts first, so that a text that
// contains a shorter one ("colour order does not fit", "colour order") is
// taken whole.
QRegularExpression LibraryTextPattern() {
    // Texts are sorted longest first, and stable_sort keeps table order among texts of equal
    // length. For example, "colour order does not fit" (25 characters) comes before "colour order"
    // (12).
    std::vector<QString> sources;
    for (const char* source : kLibraryTexts) sources.push_back(QLatin1String(source));
    std::stable_sort(sources.begin(), sources.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList alternatives;
    // Escaping makes every character of a text, such as a comma or hyphen, match literally.
    for (const QString& source : sources) alternatives << QRegularExpression::escape(source);
    // The word boundaries on both sides keep a text from matching inside a longer word, so "error"
    // inside "errors" is left untranslated.
    return QRegularExpression(QStringLiteral("\\b(") + alternatives.join(QLatin1Char('|')) +
                              QStringLiteral(")\\b"));
}

}  // namespace

QString TranslateLibraryText(const QString& text) {
    // An empty message comes back unchanged without building the pattern.
    if (text.isEmpty()) return text;
    // Each piece is translated once: the search goes on behind it.
    static const QRegularExpression pieces = LibraryTextPattern();
    QString out;
    int last = 0;
    // globalMatch yields matches left to right without overlap, which is why the longer
    // alternatives must come first in the pattern.
    QRegularExpressionMatchIterator it = pieces.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The text between the previous match and this one is copied unchanged.
        out += text.mid(last, match.capturedStart() - last);
        // translate takes its source as a char pointer, and Latin-1 reproduces the table's bytes
        // for these texts.
        const QByteArray source = match.captured(1).toLatin1();
        // A text with no translation comes back as its source.
        out += QCoreApplication::translate("LibraryTexts", source.constData());
        last = match.capturedEnd();
    }
    // The tail after the last match, or the whole message when nothing matched, is kept as
    // written.
    out += text.mid(last);
    return out;
}

}  // namespace viewer
