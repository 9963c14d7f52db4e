// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/errors.h"
#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

std::string Directory(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

Failure CannotWrite(const std::string& name, int error) {
    return FileError("cannot write '" + name + "': " + std::strerror(error));
}

// The file a chain of symlinks ends at (which need not exist yet).
std::string FollowSymlinks(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) throw CannotWrite(name, errno);
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : Directory(path) + "/" + target;
    }
    throw CannotWrite(name, ELOOP);
}

std::string RandomSuffix() {
    static std::random_device device;
    static std::mt19937 random(device());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string text(8, 'x');
    for (char& c : text) c = letters[random() % (sizeof letters - 1)];
    return text;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw CannotWrite(name, n < 0 ? errno : EIO);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

int AnonymousTemporaryFile() {
    const char* environment = std::getenv("TMPDIR");
    const std::string dir = environment != nullptr && *environment != '\0' ? environment : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = dir + "/quenzel-XXXXXX";
    fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw FileError("cannot make a temporary file in '" + dir + "': " + std::strerror(errno));
    ::unlink(pattern.c_str());
    return fd;
}

OutputFile::OutputFile(const std::string& path, bool force)
    : path_(path), name_(path == "-" ? "standard output" : path) {
    if (path == "-") {
        // `> out.wav`: a regular file, written in place from where it stands.
        // Opened again for reading too, since a header may be read back.
        struct stat out {};
        const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
        const off_t at = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) && flags >= 0 &&
            (flags & O_APPEND) == 0 && at >= 0) {
            fd_ = ::open("/proc/self/fd/1", O_RDWR | O_CLOEXEC);
            if (fd_ >= 0 && ::lseek(fd_, at, SEEK_SET) == at) return;
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }
        direct_ = STDOUT_FILENO;
        return;
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw FileError("cannot write '" + path + "': it is a directory");
    if (exists && !S_ISREG(st.st_mode)) {
        // Devices, FIFOs and sockets are written, never replaced. Opened by
        // the name given, so that /dev/stdout and the like reach the kernel.
        direct_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (direct_ < 0) throw CannotWrite(path, errno);
        return;
    }
    // A symlink's target is replaced, in the target's directory.
    if (exists) {
        char* real = ::realpath(path.c_str(), nullptr);
        target_ = real != nullptr ? real : FollowSymlinks(path);
        std::free(real);
    } else {
        target_ = FollowSymlinks(path);
    }
    if (exists) {
        // A read-only mount is no matter of permission: --force cannot help.
        const bool accessible = ::access(target_.c_str(), W_OK) == 0;
        if (!accessible && errno == EROFS) throw CannotWrite(path, EROFS);
        const bool writable = accessible && (st.st_mode & 0222) != 0;
        if (!writable && !force) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            throw FileError("'" + path + "' is write-protected (mode " + mode +
                            "); use --force to replace it");
        }
        if (st.st_nlink > 1)
            notice_ = "'" + path + "' has " + std::to_string(st.st_nlink) +
                      " hard links: it is replaced under this name, the other names keep the old "
                      "content";
        mode_ = st.st_mode & 07777;
    } else {
        mode_ = 0666 & ~CurrentUmask();
    }
    replace_ = true;
    const std::string dir = Directory(target_);
    // Unnamed until Commit(), so that nothing is left behind even on SIGKILL.
    fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode_));
    if (fd_ < 0) {
        // A file system without unnamed files: a hidden named one instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw CannotWrite(path, errno);
        temporaryName_ = dir + "/." + BaseName(target_) + ".quenzel-XXXXXX";
        fd_ = ::mkstemp(temporaryName_.data());
        if (fd_ < 0) throw CannotWrite(path, errno);
        named_ = true;
    }
    ::fchmod(fd_, static_cast<mode_t>(mode_));
    // A replaced file keeps its owner where we may give it (as root).
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)!::fchown(fd_, st.st_uid, st.st_gid);
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Spool() {
    if (fd_ < 0) fd_ = AnonymousTemporaryFile();
}

void OutputFile::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (named_) ::unlink(temporaryName_.c_str());
    named_ = false;
    if (direct_ > STDOUT_FILENO) ::close(direct_);
    direct_ = -1;
}

namespace {

// Puts `from` in the place of `to`, at once. Exchanged, then the old file's
// name unlinked, rather than renamed over it: ext4 writes out the whole new
// file before a rename that replaces another (its auto_da_alloc), which
// costs more than writing it, for no more safety than a new name gets.
bool Replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

void OutputFile::Commit() {
    if (!replace_) {
        // Written in place, or as it came.
        if (fd_ < 0 || direct_ < 0) {
            Discard();
            return;
        }
        // Copy the spooled content to the device, FIFO or pipe.
        if (::lseek(fd_, 0, SEEK_SET) != 0) throw CannotWrite(name_, errno);
        char buffer[1 << 16];
        for (;;) {
            if (interruptSignal != 0) throw Interrupted();
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw CannotWrite(name_, errno);
            if (n == 0) break;
            WriteAll(direct_, buffer, static_cast<std::size_t>(n), name_);
        }
        Discard();
        return;
    }
    if (named_) {
        if (!Replace(temporaryName_, target_)) throw CannotWrite(path_, errno);
        named_ = false;
        Discard();
        return;
    }
    // Give the unnamed file a name: the target itself when there is none yet,
    // else a hidden one beside it, renamed over the target at once.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const auto link = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
        return errno;
    };
    struct stat st {};
    if (::lstat(target_.c_str(), &st) != 0 && link(target_) == 0) {
        Discard();
        return;
    }
    for (int attempt = 0;; ++attempt) {
        const std::string name =
            Directory(target_) + "/." + BaseName(target_) + ".quenzel-" + RandomSuffix();
        const int error = link(name);
        if (error == EEXIST && attempt < 100) continue;
        if (error != 0) throw CannotWrite(path_, error);
        if (!Replace(name, target_)) {
            const int failed = errno;
            ::unlink(name.c_str());
            throw CannotWrite(path_, failed);
        }
        break;
    }
    Discard();
}

void WriteTextFile(const std::string& path, const std::string& content, bool force) {
    OutputFile out(path, force);
    WriteAll(out.isStream() ? out.streamFd() : out.fd(), content.data(), content.size(),
             out.name());
    out.Commit();
}

}  // namespace quenzel::cli
