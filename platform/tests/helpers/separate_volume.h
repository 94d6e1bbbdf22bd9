// For tests: a folder on a file system of its own (a small tmpfs), so that a
// rename from elsewhere into it fails with EXDEV and a move has to copy.
// Mounting needs root; Ready() is false where it cannot be mounted and
// Reason() says why, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

class SeparateVolume {
  public:
    // `path`: a folder to be made and mounted over; `size` as tmpfs takes
    // it ("1m", "4k": the smallest is one page).
    explicit SeparateVolume(const std::string& path, const std::string& size = "1m") : path_(path) {
        if (::geteuid() != 0) {
            reason_ = "mounting a tmpfs needs root (as in CI)";
            return;
        }
        ::mkdir(path.c_str(), 0755);
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    ("size=" + size + ",mode=0755").c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // Fills the volume with one file until no byte more fits; false when
    // the file cannot be made.
    bool Fill() const {
        std::FILE* file = std::fopen((path_ + "/filler").c_str(), "wb");
        if (file == nullptr) return false;
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {
        }
        std::fclose(file);
        return true;
    }
    ~SeparateVolume() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SeparateVolume(const SeparateVolume&) = delete;
    SeparateVolume& operator=(const SeparateVolume&) = delete;

    bool Ready() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
};
