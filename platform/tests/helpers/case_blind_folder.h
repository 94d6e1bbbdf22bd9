// For tests: a folder that ignores letter case, as FAT and exFAT media and
// many network shares do. A small exFAT image on a loop device, mounted
// through FUSE for the life of the object. It needs root, a free loop
// device, /dev/fuse and the exFAT tools; when one is missing Ready() is
// false and Reason() says what, for the test's skip message.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/process/child_process.h"

class CaseBlindFolder {
  public:
    // scratch: an existing folder for the image and the mount point.
    explicit CaseBlindFolder(const std::string& scratch) : mountPoint_(scratch + "/case-blind") {
        if (::geteuid() != 0) {
            reason_ = "mounting a file system needs root (as in CI)";
            return;
        }
        const std::string image = scratch + "/case-blind.img";
        ::mkdir(mountPoint_.c_str(), 0755);
        if (::truncate(image.c_str(), 0) != 0) std::ofstream(image).close();
        if (::truncate(image.c_str(), 32 << 20) != 0) {
            reason_ = "cannot make the image file";
            return;
        }
        if (!Run({"mkfs.exfat", image}, nullptr)) return;
        std::string device;
        if (!Run({"losetup", "-f", "--show", image}, &device)) return;
        while (!device.empty() && (device.back() == '\n' || device.back() == '\r')) device.pop_back();
        device_ = device;
        if (!Run({"mount.exfat-fuse", device_, mountPoint_}, nullptr)) return;
        mounted_ = true;
        std::ofstream(mountPoint_ + "/Probe") << "p";
        struct stat st {};
        if (::stat((mountPoint_ + "/pROBE").c_str(), &st) != 0) {
            reason_ = "the mounted exFAT folder does not ignore case";
            return;
        }
        ::unlink((mountPoint_ + "/Probe").c_str());
        ready_ = true;
    }
    ~CaseBlindFolder() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
        if (!device_.empty()) Run({"losetup", "-d", device_}, nullptr);
    }
    CaseBlindFolder(const CaseBlindFolder&) = delete;
    CaseBlindFolder& operator=(const CaseBlindFolder&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Path() const { return mountPoint_; }

  private:
    bool Run(const std::vector<std::string>& arguments, std::string* output) {
        platform::ChildOptions options;
        options.idlePriority = false;
        options.timeoutMs = 60000;
        const platform::ChildResult result = platform::RunChild(arguments, options);
        if (output != nullptr) *output = result.output;
        if (result.Succeeded()) return true;
        reason_ = arguments[0] + (result.started ? " failed: " + result.output : " is not installed");
        return false;
    }

    std::string mountPoint_;
    std::string device_;
    std::string reason_;
    bool mounted_ = false;
    bool ready_ = false;
};
