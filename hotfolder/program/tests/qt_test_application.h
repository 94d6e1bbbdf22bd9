// One QApplication for the in-process dialog tests, on the headless
// platform unless another is chosen; created before the first test.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace sorvane_test {

class QtApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_sorvane_program";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};

// Registers the environment once, however many test files ask for it.
inline const ::testing::Environment* QtApplicationOnce() {
    static const ::testing::Environment* const environment =
        ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
    return environment;
}

// Runs the event loop until condition holds or ms have passed.
inline bool ProcessUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Acts on the modal dialogs as they appear: the n-th dialog shown gets the
// n-th action. Later dialogs are rejected.
class ModalDriver {
  public:
    explicit ModalDriver(std::vector<std::function<void(QDialog*)>> actions) : actions_(std::move(actions)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this]() { Poll(); });
        timer_.start();
    }
    int Handled() const { return handled_; }

  private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->property("driven").toBool()) return;
        dialog->setProperty("driven", true);
        const size_t index = static_cast<size_t>(handled_++);
        if (index < actions_.size())
            actions_[index](dialog);
        else
            dialog->reject();
    }

    std::vector<std::function<void(QDialog*)>> actions_;
    QTimer timer_;
    int handled_ = 0;
};

}  // namespace sorvane_test
