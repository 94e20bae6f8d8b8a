#include "platform/storage/atomic_file.h"

#include "platform/core/log.h"
#include "platform/storage/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gf::AtomicFile {

namespace {

constexpr const char* kTemporaryMark = ".tmp-";

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The folder a file lives in, "." for a bare name.
std::string FolderOf(const std::string& path) {
    const std::filesystem::path target(path);
    return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

// Writes `bytes` to a temporary file of its own beside `path` and flushes it to disk. Returns the
// temporary file's name, or empty (logged) when that failed.
std::string WriteTemporary(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    // A name of its own for every write: two writers never share a temporary file.
    std::string tmp = (fs::path(FolderOf(path)) / ("." + fs::path(path).filename().string() + kTemporaryMark + "XXXXXX")).string();
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::Error("cannot write a temporary file for " + path + ": " + std::strerror(errno) + "; " + path +
                   " keeps its old contents");
        return "";
    }
    ::fchmod(fd, 0644);
    const bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        Log::Error("cannot replace " + path + ": " + std::strerror(err) + "; it keeps its old contents");
        ::unlink(tmp.c_str());
        return "";
    }
    return tmp;
}

} // namespace

int WriteInOrder(const std::vector<Replacement>& files) {
    // Every file's bytes are on the disk before any rename can show them.
    std::vector<std::string> temporaries;
    temporaries.reserve(files.size());
    for (const Replacement& f : files) temporaries.push_back(WriteTemporary(f.path, f.bytes));
    int failed = 0;
    std::vector<std::string> folders;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& tmp = temporaries[i];
        if (tmp.empty()) {
            ++failed;
            continue;
        }
        if (::rename(tmp.c_str(), files[i].path.c_str()) != 0) {
            Log::Error("cannot replace " + files[i].path + ": " + std::strerror(errno) + "; it keeps its old contents");
            ::unlink(tmp.c_str());
            ++failed;
            continue;
        }
        std::string folder = FolderOf(files[i].path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
    // The renames themselves must reach the disk too.
    for (const std::string& folder : folders) {
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    if (!folders.empty()) DataFolder::Flush();
    return failed;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::vector<Replacement> one;
    one.push_back({path, bytes});
    return WriteInOrder(one) == 0;
}

bool Write(const std::string& path, const std::string& text) {
    return Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

Contents ReadAtMost(const std::string& path, size_t maxBytes) {
    Contents c;
    // Non-blocking, so that a pipe or device at the path cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return c;
        c.status = Contents::Status::Unreadable;
        c.error = std::strerror(errno);
        return c;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        c.status = Contents::Status::Unreadable;
        c.error = "it is not a plain file";
        ::close(fd);
        return c;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        c.status = Contents::Status::TooLarge;
        c.error = std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
        ::close(fd);
        return c;
    }
    // The size may change under us: the loop stops one byte past the limit whatever fstat said.
    c.bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == c.bytes.size()) {
            if (have > maxBytes) break;
            c.bytes.resize(std::min(maxBytes + 1, have * 2 + 4096));
        }
        const ssize_t n = ::read(fd, c.bytes.data() + have, c.bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            c.status = Contents::Status::Unreadable;
            c.error = std::strerror(errno);
            c.bytes.clear();
            ::close(fd);
            return c;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > maxBytes) {
        c.status = Contents::Status::TooLarge;
        c.error = "more than the " + std::to_string(maxBytes) + " bytes allowed";
        c.bytes.clear();
        return c;
    }
    c.bytes.resize(have);
    c.status = Contents::Status::Ok;
    return c;
}

std::optional<std::vector<uint8_t>> Read(const std::string& path) {
    Contents c = ReadAtMost(path, static_cast<size_t>(1) << 30);
    if (c.status != Contents::Status::Ok) return std::nullopt;
    return std::move(c.bytes);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string MoveAside(const std::string& path, std::string* error) {
    for (long n = 1; n < 100000000; ++n) {
        const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        // A hard link never replaces an existing name; the original then goes.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
            // A file system without hard links: rename, after making sure the name is free.
            struct stat st {};
            if (::lstat(aside.c_str(), &st) == 0) continue;
            if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        }
        if (error) *error = std::strerror(errno);
        return "";
    }
    if (error) *error = "no free name";
    return "";
}

bool IsStrayTemporary(const std::string& name) {
    const size_t at = name.rfind(kTemporaryMark);
    return !name.empty() && name[0] == '.' && at != std::string::npos &&
           name.size() == at + std::strlen(kTemporaryMark) + 6;
}

} // namespace gf::AtomicFile
