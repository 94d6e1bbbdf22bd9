#include "viewer/shell/save_name.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <string>

#include "platform/files/temporary_name.h"

namespace {

// What a shortened name adds after the start it keeps: "~" and 16
// hexadecimal digits.
constexpr size_t kHashedEnd = 17;

}  // namespace

int FileNameLimit(const QString& folder) {
    // The limit the temporary file a save is written through is fitted to.
    const size_t limit = platform::FileNameLimit(folder.toUtf8().toStdString());
    return static_cast<int>(std::min<size_t>(limit, std::numeric_limits<int>::max()));
}

int FileNameBytes(const QString& name) { return name.toUtf8().size(); }

QString FitSaveName(const QString& base, const QString& tag, const QString& suffix, int limit) {
    // Shortened as temporary names are: the start of the stem, "~" and a
    // hash of the whole stem, so that names differing only past the cut
    // keep apart.
    const QString end = tag + QStringLiteral(".") + suffix;
    const size_t room = size_t(std::max(limit, 0));
    if (FileNameBytes(base + end) <= limit) return base + end;
    const std::string endBytes = end.toUtf8().toStdString();
    if (endBytes.size() + kHashedEnd < room)
        return QString::fromStdString(
            platform::NameWithinLimit("", base.toUtf8().toStdString(), endBytes, room));
    const QString whole = base + end;
    const int dot = whole.lastIndexOf(QLatin1Char('.'));
    const std::string extension = whole.mid(dot).toUtf8().toStdString();
    if (extension.size() + kHashedEnd >= room) return QString();
    return QString::fromStdString(
        platform::NameWithinLimit("", whole.left(dot).toUtf8().toStdString(), extension, room));
}
