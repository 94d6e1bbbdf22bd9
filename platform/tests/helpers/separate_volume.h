// For tests: a folder on a file system of its own (a small tmpfs), so that a
// rename from elsewhere into it fails with EXDEV and a move has to copy.
// Mounting needs root; Ready() is false where it cannot be mounted and
// Reason() says why, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

class SeparateVolume {
  public:
    // `path`: a folder to be made and mounted over.
    explicit SeparateVolume(const std::string& path) : path_(path) {
        if (::geteuid() != 0) {
            reason_ = "mounting a tmpfs needs root (as in CI)";
            return;
        }
        ::mkdir(path.c_str(), 0755);
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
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
