// Quillwatch, the trace viewer: shows and archives the records of a trace
// producer.
#include <QApplication>

#include "quillwatch_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    CQuillwatchApp app;
    if (!app.InitInstance(arguments)) return 1;
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
