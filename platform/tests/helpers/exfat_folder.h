// For tests: a folder on a small exFAT volume mounted through FUSE
// (mount.exfat-fuse over a loop device backed by a file in the scratch
// folder), for names the file system refuses. It needs root, /dev/fuse, a
// free loop device and the exFAT tools; where one is missing Ready() is
// false and Reason() says what, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process/child_process.h"

class ExfatFolder {
  public:
    // scratch: an existing folder for the volume's file and the mount point.
    explicit ExfatFolder(const std::string& scratch)
        : image_(scratch + "/exfat-volume.img"), mountPoint_(scratch + "/exfat") {
        if (::geteuid() != 0) {
            reason_ = "mounting an exFAT volume needs root (as in CI)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            reason_ = "/dev/fuse is missing";
            return;
        }
        for (const char* tool : {"/usr/sbin/mkfs.exfat", "/usr/sbin/mount.exfat-fuse", "/usr/sbin/losetup"})
            if (::access(tool, X_OK) != 0) {
                reason_ = std::string(tool) + " is missing (exfat-fuse, exfatprogs, util-linux)";
                return;
            }
        ::mkdir(mountPoint_.c_str(), 0755);
        if (!Run({"/usr/bin/truncate", "-s", "16M", image_}) || !Run({"/usr/sbin/mkfs.exfat", image_}))
            return;
        platform::ChildResult loop;
        if (!Run({"/usr/sbin/losetup", "--find", "--show", image_}, &loop)) return;
        device_ = loop.output.substr(0, loop.output.find('\n'));
        if (!Run({"/usr/sbin/mount.exfat-fuse", device_, mountPoint_})) return;
        mounted_ = true;
        ready_ = true;
    }
    ~ExfatFolder() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        if (!device_.empty()) Run({"/usr/sbin/losetup", "--detach", device_});
    }
    ExfatFolder(const ExfatFolder&) = delete;
    ExfatFolder& operator=(const ExfatFolder&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return mountPoint_; }

  private:
    bool Run(const std::vector<std::string>& command, platform::ChildResult* out = nullptr) {
        platform::ChildOptions options;
        options.idlePriority = false;
        options.timeoutMs = 60000;
        const platform::ChildResult result = platform::RunChild(command, options);
        if (out != nullptr) *out = result;
        if (result.Succeeded()) return true;
        if (reason_.empty())
            reason_ = command.front() + (result.started ? " failed: " + result.output : " did not start");
        return false;
    }

    std::string image_;
    std::string mountPoint_;
    std::string device_;
    std::string reason_;
    bool mounted_ = false;
    bool ready_ = false;
};
