// Quillwatch, the trace viewer: shows and archives the records of a trace
// producer.
#include <QApplication>

#include "main_frame.h"
#include "platform/signals/quit_signals.h"
#include "platform/window/window_placement.h"
#include "quillwatch_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::CentreDialogsOnVisibleWindowParts();
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    CQuillwatchApp app;
    // SIGTERM, SIGINT and SIGHUP end the program as File > Exit does, so
    // that the HTML trace file is closed properly. Installed before the
    // document opens that file; a signal that comes while start-up still
    // runs is handled once an event loop runs.
    platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &platform::QuitSignals::Received, [&app](int) {
        if (app.Frame() != nullptr)
            app.Frame()->OnAppExit();
        else
            QCoreApplication::quit();
    });
    if (!app.InitInstance(arguments)) return 1;
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
