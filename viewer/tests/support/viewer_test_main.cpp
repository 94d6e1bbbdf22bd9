// Main of the viewer's test program: runs every case headless inside one
// QApplication. The offscreen platform is used unless the environment names
// another (a screenshot test may run under a virtual X server), and the
// settings and data folders point into a temporary folder removed at exit,
// so no test reads or writes the user's own. Every test starts with an
// empty data folder: nothing an earlier test wrote there (the last
// parameters, the result table) is found by the next, in any order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

// Qt's offscreen platform plug-in never frees its screen, and the X
// platform's D-Bus connection keeps a buffer for the life of the process.
// Built into the program so that the leak check also passes where no
// suppression file is given (the test discovery at build time).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen\nleak:QScreen::QScreen\nleak:libdbus-1\n";
}

namespace {

class EmptyDataFolderPerTest : public ::testing::EmptyTestEventListener {
  public:
    explicit EmptyDataFolderPerTest(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    void OnTestStart(const ::testing::TestInfo&) override {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

  private:
    std::filesystem::path m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "ziridaviewer_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    const std::filesystem::path home(pattern);
    for (const char* name : {"config", "data", "cache", "runtime"})
        std::filesystem::create_directories(home / name);
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyDataFolderPerTest(home / "data"));

    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
