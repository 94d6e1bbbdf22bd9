// Second start for the single-instance tests: tries to become the instance
// named on the command line and hands the remaining arguments over.
// Usage: platform_instance_helper <folder> <name> [arguments...]
// Exit code: 0 handed over, 1 became the first instance, 2 failed.
#include <QCoreApplication>
#include <QStringList>

#include "platform/instance/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList all = QCoreApplication::arguments();
    if (all.size() < 3) return 2;
    platform::SingleInstance instance(all[2], all[1]);
    switch (instance.Start(all.mid(3))) {
        case platform::SingleInstance::Outcome::HandedOver:
            return 0;
        case platform::SingleInstance::Outcome::First:
            return 1;
        case platform::SingleInstance::Outcome::Failed:
            break;
    }
    return 2;
}
