// SPDX-License-Identifier: MIT
#include "mkdb/safe_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

namespace nutrilog {
namespace {

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kMostLinks = 40;

// The temporary file a stop signal removes; empty when there is none.
char g_temp_path[4096];

void remove_temp_and_stop(int sig) {
    if (g_temp_path[0] != '\0') ::unlink(g_temp_path);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// While it lives, a stop signal removes the temporary file (once `create`
// has made it) before the program ends.
class TempFileGuard {
public:
    TempFileGuard() {
        g_temp_path[0] = '\0';
        struct sigaction sa{};
        sa.sa_handler = remove_temp_and_stop;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            sigaction(kStopSignals[i], nullptr, &old_[i]);
            // A signal the caller ignores stays ignored.
            if (old_[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &sa, nullptr);
        }
    }
    ~TempFileGuard() {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &old_[i], nullptr);
        g_temp_path[0] = '\0';
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    // Creates `path` with mode 0666 (the umask decides) and takes it into
    // the guard's care; the stop signals wait meanwhile, so none can fall
    // between the file appearing and the guard knowing it.
    int create(const FileSystemOps& ops, const std::string& path) {
        if (path.size() >= sizeof g_temp_path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        sigset_t stops;
        sigset_t old;
        sigemptyset(&stops);
        for (int sig : kStopSignals) sigaddset(&stops, sig);
        sigprocmask(SIG_BLOCK, &stops, &old);
        int fd = ops.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        int error = errno;
        if (fd >= 0) std::memcpy(g_temp_path, path.c_str(), path.size() + 1);
        sigprocmask(SIG_SETMASK, &old, nullptr);
        errno = error;
        return fd;
    }

private:
    std::array<struct sigaction, kStopSignals.size()> old_{};
};

std::string system_error(std::string_view what, int error = errno) {
    return std::string(what) + ": " + std::strerror(error);
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link); it need not exist.
std::optional<std::filesystem::path> follow_links(std::filesystem::path path, std::string& error) {
    for (int hops = 0; hops < kMostLinks; ++hops) {
        std::error_code ec;
        std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
        if (ec || !std::filesystem::is_symlink(status)) return path;
        std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = "cannot read the link " + path.string() + ": " + ec.message();
            return std::nullopt;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = path.string() + ": too many levels of symbolic links";
    return std::nullopt;
}

// A new file in `dir` with a name of its own, made by `guard`.
int create_temp_file(TempFileGuard& guard, const FileSystemOps& ops, const std::filesystem::path& dir,
                     const std::string& name, std::string& temp) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (dir / ("." + name + "." + std::to_string(random() % 1000000000))).string();
        int fd = guard.create(ops, temp);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

int sync_directory(const FileSystemOps& ops, const std::filesystem::path& dir) {
    int fd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    int error = ops.fsync(fd) == 0 ? 0 : errno;
    ops.close(fd);
    return error;
}

}  // namespace

bool ContentWriter::write(std::string_view bytes) {
    std::size_t done = 0;
    while (error_ == 0 && done < bytes.size()) {
        ssize_t n = ops_.write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    return error_ == 0;
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                 const FileSystemOps& ops) {
    return write_file_atomically(target, [bytes](ContentWriter& file) { file.write(bytes); }, ops);
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 const std::function<void(ContentWriter&)>& content,
                                                 const FileSystemOps& ops) {
    std::string error;
    std::optional<std::filesystem::path> file = follow_links(target, error);
    if (!file) return error;
    struct stat old {};
    bool exists = ::stat(file->c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return file->string() + " exists and is not a regular file";

    std::filesystem::path dir = file->parent_path();
    if (dir.empty()) dir = ".";
    std::string temp;
    TempFileGuard guard;
    int fd = create_temp_file(guard, ops, dir, file->filename().string(), temp);
    if (fd < 0) return system_error("cannot create a temporary file in " + dir.string());
    auto fail = [&](std::string_view what, int code = errno) {
        std::string message = system_error(what, code);
        ops.close(fd);
        ::unlink(temp.c_str());
        return message;
    };
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) return fail("cannot set the mode of " + temp);
    ContentWriter writer(ops, fd);
    try {
        content(writer);
    } catch (...) {
        // Not enough memory to make the content, say: no temporary file is left behind.
        ops.close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (writer.error() != 0) return fail("cannot write " + temp, writer.error());
    if (ops.fsync(fd) != 0) return fail("cannot flush " + temp);
    if (ops.close(fd) != 0) {
        std::string message = system_error("cannot close " + temp);
        ::unlink(temp.c_str());
        return message;
    }
    if (::rename(temp.c_str(), file->c_str()) != 0) {
        std::string message = system_error("cannot rename " + temp);
        ::unlink(temp.c_str());
        return message;
    }
    g_temp_path[0] = '\0';  // the name is the target's now
    if (int sync_error = sync_directory(ops, dir); sync_error != 0) {
        return system_error("written, but the directory " + dir.string() + " could not be synced", sync_error);
    }
    return std::nullopt;
}

std::optional<std::string> output_is_an_input(const std::filesystem::path& output,
                                              std::span<const std::filesystem::path> inputs) {
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) return std::nullopt;
    for (const std::filesystem::path& input : inputs) {
        struct stat in {};
        if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            return "the output " + output.string() + " is the input " + input.string();
        }
    }
    return std::nullopt;
}

}  // namespace nutrilog
