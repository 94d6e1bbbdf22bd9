#include "hotfolder/program/sorvane_app.h"

#include <QApplication>
#include <QDir>

#include "hotfolder/job_environment.h"
#include "hotfolder/program/command_line.h"
#include "hotfolder/program/message_box.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/sorvane_settings.h"
#include "hotfolder/zirida_external.h"
#include "inifile/ini_file.h"
#include "platform/instance/single_instance.h"
#include "platform/process/detached_process.h"
#include "platform/settings/settings_store.h"
#include "platform/signals/quit_signals.h"
#include "platform/window/window_placement.h"
#include "trace_collector.h"
#include "trace_qvt.h"
#include "zcom_kernel.h"

namespace {

constexpr const char* kTraceAddress = "127.0.0.1";
// The main window's size, position and maximised state at the last end.
constexpr const char* kWindowGeometryValue = "WindowGeometry";
constexpr int kConsumerWaitMs = 5000;

// Starts the trace viewer from the program folder unless one showing this
// program's trace runs already; true when a viewer runs afterwards.
bool StartTraceViewer(const SorvaneFolders& folders, uint32_t port) {
    if (platform::IsProgramRunning("Quillwatch", "Sorvane.set")) return true;
    const std::string programFolder = WideToUtf8(folders.programFolder);
    const std::string viewer = programFolder + "Quillwatch";
    int error = 0;
    std::string working = programFolder;
    if (working.size() > 1 && working.back() == '/') working.pop_back();
    return platform::StartDetached(
        {viewer, "-minimize", std::string("-i=") + kTraceAddress, "-p=" + std::to_string(port),
         WideToUtf8(folders.dataFolder) + "Trace/Sorvane.set"},
        working, error);
}

}  // namespace

int RunSorvane(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::CentreDialogsOnVisibleWindowParts();
    // SIGTERM, SIGINT and SIGHUP end the program through its own exit path:
    // the dialog's end from outside, and the settings written back below.
    // Before the dialog runs, a signal only ends a box's event loop.
    CSorvaneDlg* running = nullptr;
    platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &platform::QuitSignals::Received, [&running](int number) {
        if (running != nullptr)
            running->EndFromOutside(QString::fromLatin1(platform::QuitSignalName(number)));
        else
            QCoreApplication::quit();
    });
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();

    platform::SingleInstance instance(QString::fromLatin1(kSorvaneInstanceName));
    if (instance.Start(arguments) == platform::SingleInstance::Outcome::HandedOver) return 0;

    std::u16string programFolder = QDir(QApplication::applicationDirPath()).absolutePath().toStdU16String();
    if (programFolder.empty() || programFolder.back() != u'/') programFolder += u'/';
    const SorvaneFolders folders =
        MakeSorvaneFolders(programFolder, IsWritableFolder(programFolder), UserDataHome());

    platform::SettingsStore store(kSorvaneOrganisation, kSorvaneApplication);
    SorvaneDlgSetup setup;
    ReadStoredSettings(store, setup.settings);
    SorvaneStoredSettings& settings = setup.settings;
    const SorvaneCommandLine commandLine = ParseSorvaneCommandLine(arguments);
    if (commandLine.autostart) settings.autoStart = 1;
    if (commandLine.portGiven) settings.tracePort = commandLine.port;

    CTraceCollector* collector = CTraceCollector::GetInstance();
    if (!collector->Initialize(0, static_cast<uint16_t>(settings.tracePort), kTraceAddress,
                               CTraceCollector::kDefaultLimit, true)) {
        ShowMessageBox(nullptr,
                       QStringLiteral("Cannot initialize trace on IP Address %1 on port %2, error = %3")
                           .arg(QString::fromLatin1(kTraceAddress))
                           .arg(settings.tracePort)
                           .arg(ZcomKernel::GetLastError()),
                       QStringLiteral("Sorvane"), QMessageBox::Critical);
        return 1;
    }
    // The first records are kept for a viewer that connects within the wait;
    // without a viewer there is nobody to wait for.
    if (StartTraceViewer(folders, settings.tracePort)) collector->WaitForConsumer(kConsumerWaitMs);

    if (settings.statisticsState == StatisticsState::Read)
        setup.persistedStatistics = CJobStatistics::FromBytes(settings.statistics);
    ApplyDerivedDefaults(folders, settings);
    setup.folders = folders;
    setup.environment = MakeJobEnvironment(settings, folders);

    // The application's trace handle lives until the collector shuts down.
    CTraceQvt trace;
    {
        trace.Init("CSorvaneApp", "CSorvaneApp", true);
        trace.Printf(TRACE_VERBOSE, "Starting Application at\n(%s,\n%s)",
                     WideToUtf8(folders.programFolder).c_str(), WideToUtf8(folders.dataFolder).c_str());
        trace.Printf(TRACE_VERBOSE, "Registry Settings (stop = %i, multi = %i, maxJobs = %i, expert = %i)",
                     int(settings.stopAfterError), int(settings.multiInstance), int(settings.maxJobs),
                     settings.configExpert != 0 ? 1 : 0);
        trace.Printf(TRACE_VERBOSE, "ZIRIDA path Settings\nzirida = %s,\nziridaData = %s,\nziridaPDF = %s)",
                     WideToUtf8(settings.ziridaFolder).c_str(), WideToUtf8(settings.ziridaDataFolder).c_str(),
                     WideToUtf8(settings.ziridaPdfFolder).c_str());
        // Trigger files of jobs that never ended go back before the watcher
        // starts, so that their folders are reported again.
        const int restored = RestoreSavedTriggers(setup.environment.triggerFolder);
        if (restored > 0) trace.Printf(TRACE_STATE, "Restored %d saved trigger files", restored);
    }

    int result = 0;
    {
        CSorvaneDlg dialog(std::move(setup));
        QObject::connect(&instance, &platform::SingleInstance::ArgumentsReceived, &dialog,
                         [&dialog]() { dialog.BringToFront(); });
        std::vector<uint8_t> geometry;
        store.ReadBytes(kSorvaneSettingsGroup, kWindowGeometryValue, geometry);
        platform::PlaceMainWindow(dialog, QByteArray(reinterpret_cast<const char*>(geometry.data()),
                                                     static_cast<int>(geometry.size())));
        dialog.show();
        running = &dialog;
        dialog.exec();
        running = nullptr;
        const QByteArray placed = dialog.saveGeometry();
        store.WriteBytes(kSorvaneSettingsGroup, kWindowGeometryValue,
                         std::vector<uint8_t>(placed.begin(), placed.end()));
        SorvaneStoredSettings out = dialog.Settings();
        out.statistics = dialog.PersistedStatistics().ToBytes();
        if (!WriteStoredSettings(store, out)) result = 1;
    }
    collector->Shutdown();
    return result;
}
