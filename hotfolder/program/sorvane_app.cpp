#include "hotfolder/program/sorvane_app.h"

#include <netinet/in.h>

#include <QApplication>
#include <QDir>
#include <cerrno>
#include <cstring>

#include "hotfolder/job_environment.h"
#include "hotfolder/program/command_line.h"
#include "hotfolder/program/sorvane_dlg.h"
#include "hotfolder/sorvane_settings.h"
#include "hotfolder/zirida_external.h"
#include "inifile/ini_file.h"
#include "platform/instance/single_instance.h"
#include "platform/process/detached_process.h"
#include "platform/settings/settings_store.h"
#include "platform/signals/quit_signals.h"
#include "platform/sockets/tcp_socket.h"
#include "platform/window/window_placement.h"
#include "trace_collector.h"
#include "trace_qvt.h"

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

// Why the trace port cannot be listened on, in words: the system's answer
// to a socket of this program's own bound to it.
const char* TracePortProblem(uint16_t port) {
    const int fd = platform::CreateTcpSocket();
    if (fd == platform::kInvalidSocket) return std::strerror(errno);
    platform::SetReuseAddress(fd);
    const bool bound = platform::BindSocket(fd, htonl(INADDR_LOOPBACK), port);
    const int error = errno;
    platform::CloseSocket(fd);
    return bound ? "the port could not be opened" : std::strerror(error);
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
    // What the program changes itself is written back at the end; what the
    // user edits in the file meanwhile is kept.
    const SorvaneStoredSettings atStart = setup.settings;
    SorvaneStoredSettings& settings = setup.settings;
    const SorvaneCommandLine commandLine = ParseSorvaneCommandLine(arguments);
    if (commandLine.autostart) settings.autoStart = 1;
    if (commandLine.portGiven) settings.tracePort = commandLine.port;

    // Without its trace the program still does its work: the cause is
    // logged, and no box waits for an answer nobody gives at an unattended
    // start.
    CTraceCollector* collector = CTraceCollector::GetInstance();
    if (!collector->Initialize(0, static_cast<uint16_t>(settings.tracePort), kTraceAddress,
                               CTraceCollector::kDefaultLimit, true)) {
        setup.startProblems.push_back(
            QStringLiteral(
                "Cannot start the trace on IP address %1 port %2: %3. The hot folders run without it")
                .arg(QString::fromLatin1(kTraceAddress))
                .arg(settings.tracePort)
                .arg(QString::fromLocal8Bit(TracePortProblem(static_cast<uint16_t>(settings.tracePort)))));
    } else if (StartTraceViewer(folders, settings.tracePort)) {
        // The first records are kept for a viewer that connects within the
        // wait; without a viewer there is nobody to wait for.
        collector->WaitForConsumer(kConsumerWaitMs);
    }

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
        if (!WriteStoredSettings(store, atStart, out)) result = 1;
    }
    collector->Shutdown();
    return result;
}
