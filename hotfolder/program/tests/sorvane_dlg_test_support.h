// Shared pieces of the in-process main dialog tests: finding its controls
// and a setup that runs jobs with the stand-in enhancer.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "hotfolder/program/sorvane_dlg.h"

namespace sorvane_test {

inline std::u16string W(const std::string& text) { return std::u16string(text.begin(), text.end()); }

template <typename T>
T* Find(QWidget* parent, int id) {
    return parent->findChild<T*>(QStringLiteral("IDC_%1").arg(id));
}

// Data, program and trigger folders under data, expert configuration, and
// jobs run by the stand-in enhancer at normal priority.
inline SorvaneDlgSetup StandInDialogSetup(const std::string& data, int timeoutMsPerImage) {
    namespace fs = std::filesystem;
    SorvaneDlgSetup setup;
    setup.folders.programFolder = W(data + "/");
    setup.folders.dataFolder = W(data + "/");
    setup.folders.triggerFolder = W(data + "/Trigger/");
    setup.settings.configExpert = 1;
    setup.environment.ziridaFolder = fs::path(STAND_IN_ENHANCER).parent_path().string();
    setup.environment.ziridaExe = fs::path(STAND_IN_ENHANCER).filename().string();
    setup.environment.ziridaDataFolder = data + "/Zirida";
    setup.environment.triggerFolder = data + "/Trigger";
    setup.environment.enhancerTimeoutMsPerImage = timeoutMsPerImage;
    setup.environment.enhancerAtIdlePriority = false;
    return setup;
}

// As StandInDialogSetup, with jobs run by the real enhancer, and the hot
// folders going on after a failed job.
inline SorvaneDlgSetup RealEnhancerDialogSetup(const std::string& data) {
    SorvaneDlgSetup setup = StandInDialogSetup(data, 300000);
    setup.settings.stopAfterError = 0;
    setup.environment.ziridaFolder = std::filesystem::path(ZIRIDA_COMMANDLINE).parent_path().string();
    setup.environment.ziridaExe = "ZiridaCommandline";
    return setup;
}

// The lines of the dialog's log list, oldest first.
inline std::vector<std::string> LogLines(CSorvaneDlg& dialog) {
    auto* log = Find<QTreeWidget>(&dialog, 1029);
    std::vector<std::string> lines;
    for (int i = 0; i < log->topLevelItemCount(); ++i)
        lines.push_back(log->topLevelItem(i)->text(0).toStdString());
    return lines;
}
// How many log lines hold text.
inline int LinesWith(CSorvaneDlg& dialog, const std::string& text) {
    int count = 0;
    for (const std::string& line : LogLines(dialog)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}
// The whole log list, a line each, for failure messages.
inline std::string Joined(CSorvaneDlg& dialog) {
    std::string all;
    for (const std::string& line : LogLines(dialog)) all += line + "\n";
    return all;
}

}  // namespace sorvane_test
