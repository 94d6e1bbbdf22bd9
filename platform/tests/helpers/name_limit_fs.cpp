// For tests: a folder through a file system in user space that counts names
// as FAT and exFAT do. It passes everything through to a folder beneath,
// reports 1530 as its limit on a name (as Linux's own FAT and exFAT drivers
// do), refuses names of more than 255 UTF-16 units with ENAMETOOLONG, and
// refuses hard links, symbolic links and the flags of renameat2 as exFAT
// through FUSE does. With --create-write-only, a file it creates is opened
// beneath for writing only, whatever its creator asked (as some shares and
// the common loopback example do): it cannot be read back through the
// descriptor that created it.
//
//   name_limit_fs [--create-write-only] FOLDER MOUNTPOINT
//
// Returns once the folder is mounted (the file system then runs in the
// background until it is unmounted).
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int gBase = -1;
bool gCreateWriteOnly = false;
constexpr size_t kLongestName = 255;
constexpr unsigned long kReportedLimit = 1530;

std::string Relative(const char* path) { return path[1] == '\0' ? std::string(".") : std::string(path + 1); }

// UTF-16 units of the last part of `path`: one per character, two for a
// character beyond the basic plane (four UTF-8 bytes); a stray byte counts
// as one.
size_t Utf16Units(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name == nullptr ? path : name + 1;
    size_t units = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
        if ((*c & 0xC0) == 0x80) continue;
        units += (*c >> 3) == 0x1E ? 2 : 1;
    }
    return units;
}

int Result(int r) { return r < 0 ? -errno : r; }

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (Utf16Units(path) > kLongestName) return -ENAMETOOLONG;
    if (fi != nullptr) return Result(::fstat(int(fi->fh), st));
    return Result(::fstatat(gBase, Relative(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const ssize_t n = ::readlinkat(gBase, Relative(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int MakeDirectory(const char* path, mode_t mode) {
    if (Utf16Units(path) > kLongestName) return -ENAMETOOLONG;
    return Result(::mkdirat(gBase, Relative(path).c_str(), mode));
}

int Unlink(const char* path) { return Result(::unlinkat(gBase, Relative(path).c_str(), 0)); }
int RemoveDirectory(const char* path) {
    return Result(::unlinkat(gBase, Relative(path).c_str(), AT_REMOVEDIR));
}
int Refused(const char*, const char*) { return -EPERM; }

int Rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    if (Utf16Units(to) > kLongestName) return -ENAMETOOLONG;
    return Result(::renameat(gBase, Relative(from).c_str(), gBase, Relative(to).c_str()));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi != nullptr) return Result(::fchmod(int(fi->fh), mode));
    return Result(::fchmodat(gBase, Relative(path).c_str(), mode, 0));
}

int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    if (fi != nullptr) return Result(::fchown(int(fi->fh), uid, gid));
    return Result(::fchownat(gBase, Relative(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr) return Result(::ftruncate(int(fi->fh), size));
    const int fd = ::openat(gBase, Relative(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int r = Result(::ftruncate(fd, size));
    ::close(fd);
    return r;
}

int SetTimes(const char* path, const struct timespec times[2], fuse_file_info* fi) {
    if (fi != nullptr) return Result(::futimens(int(fi->fh), times));
    return Result(::utimensat(gBase, Relative(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = ::openat(gBase, Relative(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    if (Utf16Units(path) > kLongestName) return -ENAMETOOLONG;
    const int flags = gCreateWriteOnly ? (fi->flags & ~O_ACCMODE) | O_WRONLY : fi->flags;
    const int fd = ::openat(gBase, Relative(path).c_str(), flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    fi->fh = uint64_t(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    return Result(int(::pread(int(fi->fh), buffer, size, offset)));
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    return Result(int(::pwrite(int(fi->fh), buffer, size, offset)));
}

int StatFs(const char*, struct statvfs* st) {
    if (::fstatvfs(gBase, st) != 0) return -errno;
    st->f_namemax = kReportedLimit;
    return 0;
}

int Release(const char*, fuse_file_info* fi) { return Result(::close(int(fi->fh))); }
int Sync(const char*, int, fuse_file_info* fi) { return Result(::fsync(int(fi->fh))); }

int ReadDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                  fuse_readdir_flags) {
    const int fd = ::openat(gBase, Relative(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* entry = ::readdir(listing))
        fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    ::closedir(listing);
    return 0;
}

int Access(const char* path, int mask) {
    if (Utf16Units(path) > kLongestName) return -ENAMETOOLONG;
    return Result(::faccessat(gBase, Relative(path).c_str(), mask, 0));
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->use_ino = 1;
    // Every change comes through here: nothing is cached beyond a moment.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    char* const program = argv[0];
    if (argc == 4 && std::strcmp(argv[1], "--create-write-only") == 0) {
        gCreateWriteOnly = true;
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--create-write-only] FOLDER MOUNTPOINT\n", program);
        return 2;
    }
    gBase = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (gBase < 0) {
        std::perror(argv[1]);
        return 1;
    }
    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.mkdir = MakeDirectory;
    operations.unlink = Unlink;
    operations.rmdir = RemoveDirectory;
    operations.symlink = Refused;
    operations.link = Refused;
    operations.rename = Rename;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.truncate = Truncate;
    operations.utimens = SetTimes;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = StatFs;
    operations.release = Release;
    operations.fsync = Sync;
    operations.readdir = ReadDirectory;
    operations.access = Access;
    operations.init = Init;
    char* arguments[] = {program,
                         argv[2],
                         const_cast<char*>("-s"),
                         const_cast<char*>("-o"),
                         const_cast<char*>("fsname=name-limit-test"),
                         nullptr};
    return fuse_main(5, arguments, &operations, nullptr);
}
