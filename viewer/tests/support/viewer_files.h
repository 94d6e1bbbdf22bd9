// Files for the viewer's reading and writing tests: a fresh folder per test,
// files written into it from bytes, and paths in the viewer's UTF-16 form.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inifile/ini_file.h"

namespace viewer_testing {

// Each test gets a folder of its own under the system's temporary directory, named from the
// process id and the test's suite and name, so parallel runs and separate tests never share files;
// SetUp empties it and TearDown removes it, and every helper below takes names relative to it.
class ViewerFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have a '/' in their names (suite "Cases/TabItemListSort", test
        // "OrdersByTabIndex/Ascending"), which would nest folders; they become
        // "Cases_TabItemListSort_OrdersByTabIndex_Ascending".
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir =
            std::filesystem::temp_directory_path() / ("zv_files_" + std::to_string(::getpid()) + "_" + name);
        // Whatever an earlier run with the same process id and test name left behind is cleared
        // before the folder is made afresh.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::u16string WidePath(const std::string& name) const { return Utf8ToWide(PathOf(name)); }

    // Overwrites any file of that name and returns the UTF-16 path, so a test can hand it straight
    // to the code it checks.
    std::u16string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return WidePath(name);
    }
    std::u16string WriteText(const std::string& name, const std::string& text) const {
        return WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::vector<uint8_t> ReadFile(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        // A file that cannot be opened reads as no bytes at all, the same as an empty file.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order, so the names are sorted to let tests compare
        // whole listings.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_dir;
};

}  // namespace viewer_testing
