#include "viewer/shell/save_name.h"

#include <QByteArray>
#include <algorithm>
#include <limits>

#include "platform/files/temporary_name.h"

namespace {

// The longest start of text, in whole characters, that takes at most
// budget bytes.
QString StartWithin(const QString& text, int budget) {
    int bytes = 0;
    int end = 0;
    while (end < text.size()) {
        const int step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int size = FileNameBytes(text.mid(end, step));
        if (bytes + size > budget) break;
        bytes += size;
        end += step;
    }
    return text.left(end);
}

}  // namespace

int FileNameLimit(const QString& folder) {
    // The limit the temporary file a save is written through is fitted to.
    const size_t limit = platform::FileNameLimit(folder.toUtf8().toStdString());
    return static_cast<int>(std::min<size_t>(limit, std::numeric_limits<int>::max()));
}

int FileNameBytes(const QString& name) { return name.toUtf8().size(); }

QString FitSaveName(const QString& base, const QString& tag, const QString& suffix, int limit) {
    const QString end = tag + QStringLiteral(".") + suffix;
    if (FileNameBytes(base + end) <= limit) return base + end;
    const QString start = StartWithin(base, limit - FileNameBytes(end));
    if (!start.isEmpty()) return start + end;
    const QString whole = base + end;
    const int dot = whole.lastIndexOf(QLatin1Char('.'));
    const QString extension = whole.mid(dot);
    const QString front = StartWithin(whole.left(dot), limit - FileNameBytes(extension));
    return front.isEmpty() ? QString() : front + extension;
}
