// The program in this process: a settings file that cannot be opened ends
// the start, Save writes the settings file and nothing else does, and the
// output window shows the lines of a running producer (saved as a picture).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "demo_producer_process.h"
#include "main_frame.h"
#include "modal_closer.h"
#include "output_wnd.h"
#include "quillwatch_app.h"
#include "quillwatch_view.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class QuillwatchApp : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillwatch_app_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A new document writes its trace file into the current folder.
        previous_dir_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_dir_);
        fs::remove_all(dir_);
    }
    fs::path dir_, previous_dir_;
};

TEST_F(QuillwatchApp, UnreadableSettingsFileEndsTheStart) {
    std::ofstream(dir_ / "bad.set") << "\xFF\xFF\x05";
    ModalCloser closer;
    CQuillwatchApp app;
    EXPECT_FALSE(app.InitInstance({(dir_ / "bad.set").string()}));
    EXPECT_EQ(closer.Closed(), 1);
    EXPECT_FALSE(app.Document().FileOutput().IsOpen());
}

TEST_F(QuillwatchApp, SaveWritesTheSettingsAndOpenReadsThemBack) {
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({"-i=127.0.0.1", "-p=1"}));
    CMainFrame* frame = app.Frame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Untitled - Quillwatch"));
    EXPECT_EQ(frame->AddressText(), QStringLiteral("127.0.0.1:1"));
    EXPECT_EQ(frame->TrayIconNumber(), 143 + 1);  // port ending in 1, disconnected
    app.Document().FileOutput().SetCharsPerLine(120);
    const fs::path path = dir_ / "Trace.set";
    ASSERT_TRUE(app.Document().OnSaveDocument(path.string()));
    EXPECT_EQ(Read(path).compare(0, 20,
                                 std::string("\xFF\xFF\x05\x00\x0E\x00"
                                             "CQuillwatchDoc",
                                             20)),
              0);
    app.Document().FileOutput().SetCharsPerLine(60);
    ASSERT_TRUE(frame->OpenDocument(QString::fromStdString(path.string())));
    EXPECT_EQ(app.Document().FileOutput().GetCharsPerLine(), 120);
    EXPECT_EQ(app.Document().Port(), "1");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Trace.set - Quillwatch"));
    // The HTML file starts beside the settings file.
    EXPECT_EQ(app.Document().FileOutput().GetBaseName(), (dir_ / "Trace").string());
}

// The picture of the output window receiving lines from a running producer.
TEST_F(QuillwatchApp, OutputWindowShowsTheProducersLines) {
    const uint16_t port = quillwatch_test::FreePort();
    quillwatch_test::DemoProducer producer;
    ASSERT_TRUE(producer.Start(port, 30)) << "demo producer did not start";
    CTraceSettings settings;
    settings.chosen_filter.SetString("/CEnhancerJob/1/3/Desc", "State");
    settings.chosen_filter.SetString("/CHotFolderWatcher/demo/6/Desc", "Verbose");
    settings.chosen_filter.SetString("/CHotFolderWatcher/demo/2/Desc", "Warning");
    settings.address = "127.0.0.1";
    settings.port = std::to_string(port);
    const std::vector<uint8_t> bytes = settings.Store();
    std::ofstream(dir_ / "Live.set", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    CQuillwatchApp app;
    ASSERT_TRUE(app.InitInstance({(dir_ / "Live.set").string()}));
    CMainFrame* frame = app.Frame();
    frame->resize(900, 400);
    COutputBuffer& buffer = app.Document().WindowOutput().Buffer();
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < end && buffer.Lines().size() < 12;) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(buffer.Lines().size(), 12u);
    EXPECT_EQ(frame->StateText(), QStringLiteral("Connected"));
    QApplication::processEvents();
    const QImage shot = frame->View()->OutputWindow()->grab().toImage();
    const char* out_dir = std::getenv("QUILLWATCH_SCREENSHOT_DIR");
    const fs::path picture =
        fs::path(out_dir != nullptr ? out_dir : dir_.c_str()) / "quillwatch_output_window.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(picture.string())));
    // Blue (Verbose) and green (State) text on silver.
    bool blue = false, green = false;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            blue = blue || (qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60);
            green = green || (qGreen(p) > 100 && qRed(p) < 40 && qBlue(p) < 40);
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(green);
}

}  // namespace
