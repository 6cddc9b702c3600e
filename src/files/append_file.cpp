#include "files/append_file.hpp"

#include <cerrno>
#include <cstring>

#include "console/signals.hpp"

namespace nutrilog {

int open_for_append(const FileSystemOps& ops, const std::filesystem::path& path, AppendTarget& target) {
    target = {};
    int fd;
    do {
        fd = ops.open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && retry_after_interruption());
    if (fd < 0) return errno;
    struct stat st{};
    if (ops.fstat(fd, &st) != 0) {
        int error = errno;
        ops.close(fd);
        return error;
    }
    target.fd = fd;
    target.start_length = st.st_size;
    return 0;
}

namespace {

int write_all(const FileSystemOps& ops, int fd, std::string_view bytes, size_t& written) {
    written = 0;
    while (written < bytes.size()) {
        ssize_t n = ops.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (retry_after_interruption()) continue;
            return errno;
        }
        if (n == 0) return EIO;
        written += static_cast<size_t>(n);
    }
    return 0;
}

int sync_file(const FileSystemOps& ops, int fd) {
    while (ops.fsync(fd) != 0) {
        if (!retry_after_interruption()) return errno;
    }
    return 0;
}

// Cuts our bytes off again, but only when the file still ends with them:
// another process appending meanwhile makes the length differ, and then
// cutting would destroy its data.
void undo_append(const FileSystemOps& ops, const AppendTarget& target, size_t written) {
    if (written == 0) return;
    struct stat st{};
    if (ops.fstat(target.fd, &st) != 0) return;
    if (st.st_size != target.start_length + static_cast<off_t>(written)) return;
    if (ops.ftruncate(target.fd, target.start_length) == 0) ops.fsync(target.fd);
}

}  // namespace

int commit_append(const FileSystemOps& ops, AppendTarget& target, std::string_view bytes) {
    if (target.fd < 0) return EBADF;
    size_t written = 0;
    int error = write_all(ops, target.fd, bytes, written);
    if (error == 0 && !bytes.empty()) error = sync_file(ops, target.fd);
    if (error != 0) undo_append(ops, target, written);
    // The bytes are on the disk once fsync has succeeded; a failing close
    // cannot take them back, and the descriptor is released either way.
    ops.close(target.fd);
    target.fd = -1;
    return error;
}

void abandon_append(const FileSystemOps& ops, AppendTarget& target) {
    if (target.fd >= 0) ops.close(target.fd);
    target.fd = -1;
}

OutputResult append_whole(const FileSystemOps& ops, const std::filesystem::path& path, std::string_view bytes) {
    AppendTarget target;
    int error = open_for_append(ops, path, target);
    if (error == 0) error = commit_append(ops, target, bytes);
    if (error != 0) return OutputResult::failure(describe_file_error(error, path));
    return OutputResult::success();
}

std::string describe_file_error(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EFBIG:
            return "file too large";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "disk is read-only";
        case EISDIR:
            return path.filename().string() + " is a directory";
        case ENOENT:
        case ENOTDIR:
            return "folder not found";
        case EIO:
            return "disk error";
        default:
            return std::strerror(error);
    }
}

}  // namespace nutrilog
