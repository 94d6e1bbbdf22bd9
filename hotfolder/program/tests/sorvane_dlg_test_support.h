// Shared pieces of the in-process main dialog tests: finding its controls
// and a setup that runs jobs with the stand-in enhancer.
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <string>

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

}  // namespace sorvane_test
