// A test fixture owning one file in a fresh temporary folder of its own,
// removed again after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "inifile/ini_file.h"

namespace testing_support {

class TempFileTest : public ::testing::Test {
  protected:
    // The folder is <temp>/<prefix><pid>_<suite>_<test>, the file in it is fileName.
    TempFileTest(std::string prefix, std::string fileName)
        : prefix_(std::move(prefix)), fileName_(std::move(fileName)) {}

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = std::filesystem::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / fileName_).string();
        file_ = Utf8ToWide(path_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Write(const std::string& bytes) {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
    std::string path_;
    std::u16string file_;

  private:
    std::string prefix_;
    std::string fileName_;
};

}  // namespace testing_support
