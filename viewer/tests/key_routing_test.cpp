// Key routing in a window: the commands' shortcuts reach their actions from
// every widget, text fields included, and plain arrow and digit keys reach a
// focused input widget instead of the window's button shortcuts.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include "viewer/shell/key_routing.h"

namespace {

// Selects which widget holds the focus when a row's key is sent; FocusWidget maps each value to
// one of the fixture's widgets.
enum class Focus { Edit, Slider, Combo, Spin, Button };

struct KeyRow {
    const char* name;
    Focus focus;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Both counts are checked after a single key click, so each row expects 0 or 1 in each.
    int commands;  // times the command ran
    int presses;   // times a button shortcut ran
};

class KeyRouting : public ::testing::TestWithParam<KeyRow> {
  protected:
    // Every row gets a fresh fixture, so the counters start at zero and the slider and combo box
    // start at the values set here.
    void SetUp() override {
        // Adding the widgets to a layout on m_window reparents them, so the window owns and later
        // deletes them.
        auto* layout = new QHBoxLayout(&m_window);
        for (QWidget* w : std::initializer_list<QWidget*>{m_edit, m_slider, m_combo, m_spin, m_button, m_step,
                                                          m_up, m_digit})
            layout->addWidget(w);
        // Value 5 sits inside 0 to 10, so both Right and Up can move the slider and the test can
        // see a change.
        m_slider->setRange(0, 10);
        m_slider->setValue(5);
        m_combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Index 1 of three items leaves room for Up to move to index 0.
        m_combo->setCurrentIndex(1);
        // The buttons' shortcuts use the same keys the input widgets consume, so a row tells apart
        // a key kept by the input (presses stays 0) from one taken by the window (presses becomes
        // 1).
        m_step->setShortcut(QKeySequence(Qt::Key_Right));
        m_up->setShortcut(QKeySequence(Qt::Key_Up));
        m_digit->setShortcut(QKeySequence(Qt::Key_7));
        // A button's shortcut presses it at once and releases it later.
        for (QPushButton* b : {m_step, m_up, m_digit})
            QObject::connect(b, &QPushButton::pressed, [this] { ++m_presses; });
        m_command->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
        // An application-wide context lets Ctrl+E trigger the action from any widget, which the
        // command rows check from each focus.
        m_command->setShortcutContext(Qt::ApplicationShortcut);
        m_window.addAction(m_command);
        QObject::connect(m_command, &QAction::triggered, [this] { ++m_commands; });
        // The filter is installed on the application, so it sees key events before any widget in
        // the window does.
        QApplication::instance()->installEventFilter(new CKeyRouting(&m_window, {m_command}));
        // Shortcuts and focus need an active window; the assertion stops SetUp before any key is
        // sent if activation fails.
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    QWidget* FocusWidget(Focus focus) {
        switch (focus) {
            case Focus::Edit:
                return m_edit;
            case Focus::Slider:
                return m_slider;
            case Focus::Combo:
                return m_combo;
            case Focus::Spin:
                return m_spin;
            case Focus::Button:
                return m_button;
        }
        // Reached only for a value outside the enum.
        return nullptr;
    }

    QWidget m_window;
    QLineEdit* m_edit = new QLineEdit;
    QSlider* m_slider = new QSlider(Qt::Horizontal);
    QComboBox* m_combo = new QComboBox;
    QSpinBox* m_spin = new QSpinBox;
    QPushButton* m_button = new QPushButton(QStringLiteral("plain"));
    QPushButton* m_step = new QPushButton(QStringLiteral("step"));
    QPushButton* m_up = new QPushButton(QStringLiteral("up"));
    QPushButton* m_digit = new QPushButton(QStringLiteral("digit"));
    QAction* m_command = new QAction(QStringLiteral("command"), &m_window);
    int m_commands = 0;
    int m_presses = 0;
};

TEST_P(KeyRouting, ReachesTheCommandOrTheFocusedInput) {
    const KeyRow& row = GetParam();
    QWidget* focus = FocusWidget(row.focus);
    focus->setFocus();
    // Focus changes may be applied later, so the test waits for them before sending the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }));
    const int sliderBefore = m_slider->value();
    const int comboBefore = m_combo->currentIndex();
    QTest::keyClick(focus, Qt::Key(row.key), row.modifiers);
    EXPECT_EQ(m_commands, row.commands);
    EXPECT_EQ(m_presses, row.presses);
    // Where the key stayed with the input, the input used it.
    if (row.presses == 0 && row.commands == 0) {
        if (row.focus == Focus::Slider) {
            EXPECT_NE(m_slider->value(), sliderBefore);
        }
        if (row.focus == Focus::Combo) {
            EXPECT_NE(m_combo->currentIndex(), comboBefore);
        }
        // Qt::Key_0 to Qt::Key_9 have the character codes of '0' to '9', so QChar(row.key) is the
        // digit typed; only the Edit and Spin rows reach this check with a digit.
        if (row.key >= Qt::Key_0 && row.key <= Qt::Key_9) {
            const QString text = row.focus == Focus::Edit ? m_edit->text() : m_spin->text();
            EXPECT_TRUE(text.contains(QChar(row.key))) << text.toStdString();
        }
    }
}

// For example, ButtonLeavesRightToTheWindow expects presses 1, because a plain button leaves Right
// to the window, where it triggers m_step's shortcut.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyRouting,
    ::testing::Values(KeyRow{"CommandFromTextField", Focus::Edit, Qt::Key_E, Qt::ControlModifier, 1, 0},
                      KeyRow{"CommandFromSpinBox", Focus::Spin, Qt::Key_E, Qt::ControlModifier, 1, 0},
                      KeyRow{"CommandFromSlider", Focus::Slider, Qt::Key_E, Qt::ControlModifier, 1, 0},
                      KeyRow{"RightMovesTheSlider", Focus::Slider, Qt::Key_Right, Qt::NoModifier, 0, 0},
                      KeyRow{"UpMovesTheSlider", Focus::Slider, Qt::Key_Up, Qt::NoModifier, 0, 0},
                      KeyRow{"UpChangesTheComboBox", Focus::Combo, Qt::Key_Up, Qt::NoModifier, 0, 0},
                      KeyRow{"DigitGoesIntoTheTextField", Focus::Edit, Qt::Key_7, Qt::NoModifier, 0, 0},
                      KeyRow{"DigitGoesIntoTheSpinBox", Focus::Spin, Qt::Key_7, Qt::NoModifier, 0, 0},
                      KeyRow{"ButtonLeavesRightToTheWindow", Focus::Button, Qt::Key_Right, Qt::NoModifier, 0,
                             1},
                      KeyRow{"ButtonLeavesDigitsToTheWindow", Focus::Button, Qt::Key_7, Qt::NoModifier, 0, 1},
                      KeyRow{"CommandFromAButton", Focus::Button, Qt::Key_E, Qt::ControlModifier, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
