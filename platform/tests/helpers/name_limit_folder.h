// For tests: a folder that counts names as FAT and exFAT do (at most 255
// UTF-16 units) while it reports 1530 as its limit, as a USB stick or an SD
// card does under Linux's own drivers; hard links and renameat2's flags are
// refused there as on exFAT through FUSE. The file system in user space
// name_limit_fs (its path in ZIRIDA_NAME_LIMIT_FS) over a folder beneath,
// mounted for the life of the object. With `createWriteOnly` the files it
// creates cannot be read back through the descriptor that created them
// (name_limit_fs --create-write-only). It needs root and /dev/fuse; where
// one is missing Ready() is false and Reason() says what, for the test's
// skip message.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process/child_process.h"

class NameLimitFolder {
  public:
    // scratch: an existing folder for the folder beneath and the mount point.
    explicit NameLimitFolder(const std::string& scratch, bool createWriteOnly = false)
        : beneath_(scratch + "/name-limit-beneath"), mountPoint_(scratch + "/name-limit") {
#ifndef ZIRIDA_NAME_LIMIT_FS
        reason_ = "this test is built without the name-limit file system";
#else
        if (::geteuid() != 0) {
            reason_ = "mounting a file system in user space needs root (as in CI)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            reason_ = "/dev/fuse is missing";
            return;
        }
        ::mkdir(beneath_.c_str(), 0755);
        ::mkdir(mountPoint_.c_str(), 0755);
        platform::ChildOptions options;
        options.idlePriority = false;
        options.timeoutMs = 60000;
        // The program returns once the folder is mounted.
        std::vector<std::string> command = {ZIRIDA_NAME_LIMIT_FS, beneath_, mountPoint_};
        if (createWriteOnly) command.insert(command.begin() + 1, "--create-write-only");
        const platform::ChildResult result = platform::RunChild(command, options);
        if (!result.Succeeded()) {
            reason_ =
                "name_limit_fs " + std::string(result.started ? "failed: " + result.output : "did not start");
            return;
        }
        mounted_ = true;
        struct statvfs st {};
        if (::statvfs(mountPoint_.c_str(), &st) != 0 || st.f_namemax != 1530) {
            reason_ = "the mounted folder does not report 1530 as its limit";
            return;
        }
        ready_ = true;
#endif
    }
    ~NameLimitFolder() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    NameLimitFolder(const NameLimitFolder&) = delete;
    NameLimitFolder& operator=(const NameLimitFolder&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return mountPoint_; }

  private:
    std::string beneath_;
    std::string mountPoint_;
    std::string reason_;
    bool mounted_ = false;
    bool ready_ = false;
};
