// Main of the trace viewer program's tests: every case runs inside one
// QApplication on the offscreen platform (unless the environment names
// another, as a screenshot under a virtual X server does), with the
// settings and data folders in a temporary folder removed at exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

// Qt's offscreen platform plug-in never frees its screen.
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen\nleak:QScreen::QScreen\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "quillwatch_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    const std::filesystem::path home(pattern);
    for (const char* name : {"config", "runtime", "data"}) std::filesystem::create_directories(home / name);
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
