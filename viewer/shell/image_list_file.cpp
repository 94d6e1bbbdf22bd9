#include "viewer/shell/image_list_file.h"

#include <QByteArray>
#include <QFile>
#include <string>

#include "inifile/ini_file.h"

bool ReadImageListFile(const QString& path, QStringList& names) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A line is read whole, however long: cutting it into pieces would
    // turn the tail of a long name into a name of its own.
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r'))) line.chop(1);
        if (line.isEmpty()) continue;
        const std::u16string name = Utf8ToWide(std::string(line.constData(), size_t(line.size())));
        names << QString::fromStdU16String(name);
    }
    return true;
}
