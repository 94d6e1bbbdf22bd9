// A trace file that cannot be written is shown in the window's message pane
// and logged once in the output window, with its cause; once a new file is
// written the pane is "Ready" again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QLabel>
#include <QSettings>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>

#include "main_frame.h"
#include "platform/settings/settings_store.h"
#include "quillwatch_app.h"
#include "quillwatch_doc.h"

namespace {

int LinesContaining(const COutputBuffer& buffer, const QString& part) {
    int n = 0;
    for (const COutputLine& line : buffer.Lines())
        if (line.text.contains(part)) ++n;
    return n;
}

TEST(QuillwatchTraceFile, WriteFailureIsShownAndLoggedOnce) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    CHtmlTraceOutput& file = app.Document().FileOutput();
    const COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    ASSERT_TRUE(file.IsOpen());
    const std::string first = file.GetCurrentName();
    // The disk is full from now on.
    bool full = true;
    int64_t now_ms = 0;
    file.SetMonotonicClock([&] { return now_ms; });
    file.SetFileOpener(
        [&](const std::string& path) { return std::fopen(full ? "/dev/full" : path.c_str(), "wb"); });
    ASSERT_FALSE(file.Switch());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 5; ++j) file.AddEntry(CTraceEntry::Local("lost", 0));
        now_ms += CHtmlTraceOutput::kRetryMs;
    }
    EXPECT_TRUE(frame->MessageText().contains(QStringLiteral("No space left on device")))
        << frame->MessageText().toStdString();
    // The cause comes before the long path, where the pane shows it, and the
    // path does not widen the window.
    const QString head = QStringLiteral("Trace file not written: No space left on device: ");
    EXPECT_TRUE(frame->MessageText().startsWith(head)) << frame->MessageText().toStdString();
    EXPECT_TRUE(frame->MessageText().endsWith(QStringLiteral(".html"))) << frame->MessageText().toStdString();
    frame->show();
    const auto* pane = frame->findChild<QLabel*>(QStringLiteral("messagePane"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->toolTip(), frame->MessageText());
    EXPECT_LE(QFontMetrics(pane->font()).horizontalAdvance(head), pane->contentsRect().width());
    EXPECT_LE(frame->minimumSizeHint().width(), frame->width());
    EXPECT_EQ(LinesContaining(buffer, QStringLiteral("No space left on device")), 1);
    // Room again: a new file is written and the pane says so.
    full = false;
    file.AddEntry(CTraceEntry::Local("kept", 0));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(frame->MessageText(), QStringLiteral("Ready"));
    EXPECT_EQ(LinesContaining(buffer, QStringLiteral("Trace file written again")), 1);
    const std::string written = file.GetCurrentName();
    file.Close();
    std::filesystem::remove(first);
    std::filesystem::remove(written);
}

// The profile's folder limit reaches the trace files, clamped: a number
// past the largest limit gives the largest, not the default.
TEST(QuillwatchTraceFile, FolderLimitOfTheProfileIsClamped) {
    const platform::SettingsStore profile("Local AppWizard-Generated Applications", "Quillwatch");
    QSettings settings(QString::fromStdString(profile.FilePath()), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Trace Files/FolderLimitMB"), QStringLiteral("99999999999"));
    settings.sync();
    {
        CQuillwatchApp app;
        ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
        EXPECT_EQ(app.Document().FileOutput().GetFolderLimit(),
                  CHtmlTraceOutput::kLargestFolderLimitMB << 20);
    }
    settings.remove(QStringLiteral("Trace Files/FolderLimitMB"));
    settings.sync();
}

}  // namespace
