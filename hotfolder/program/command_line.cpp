/*
 * Walks the arguments once and fills a SorvaneCommandLine, so a later flag overrides an earlier
 * one: with "-p=1000 /p=2000" the port is 2000.
 */
#include "hotfolder/program/command_line.h"

SorvaneCommandLine ParseSorvaneCommandLine(const QStringList& arguments) {
    SorvaneCommandLine result;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/'))) continue;
        const QString flag = argument.mid(1);
        if (flag.compare(QStringLiteral("autostart"), Qt::CaseInsensitive) == 0) {
            result.autostart = true;
        } else if (flag.startsWith(QStringLiteral("p="))) {
            bool ok = false;
            const uint value = flag.mid(2).toUInt(&ok);
            result.portGiven = true;
            // Out-of-range or non-numeric text still marks the port as given but sets it to 0;
            // "-p=70000" and "-p=" both give port 0.
            result.port = ok && value <= 65535 ? value : 0;
        }
    }
    return result;
}
