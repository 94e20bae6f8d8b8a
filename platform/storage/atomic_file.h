#pragma once
// Files replaced whole: a crash at any moment leaves either the old or the new contents.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gf::AtomicFile {

// Writes a temporary file of its own in the same folder, flushes it to disk, renames it over `path`
// and flushes the folder. Returns false (and logs) when any step fails; the old file then stays.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes);
bool Write(const std::string& path, const std::string& text);

// One file's new contents, for WriteInOrder.
struct Replacement {
    std::string path;
    std::vector<uint8_t> bytes;
};
// Several files replaced as Write would, one after another in the order given: every temporary file
// is written and flushed first, then the renames follow in that order and each folder is flushed
// once. A crash leaves each file old or new, and never a later file new while an earlier one is
// old. A replacement that fails is logged and leaves its file as it was; the others still go.
// Returns how many failed.
int WriteInOrder(const std::vector<Replacement>& files);

// What reading a file found. Only Ok carries bytes.
struct Contents {
    enum class Status {
        Ok,
        Missing,     // no file at the path
        Unreadable,  // there is something, but it cannot be opened or is no plain file: leave it be
        TooLarge,    // larger than the reader allows; not read
    };
    Status status = Status::Missing;
    std::vector<uint8_t> bytes;
    std::string error;  // why, for Unreadable and TooLarge
};
// Reads the file when it holds at most `maxBytes`; never reads (or allocates) more than that.
Contents ReadAtMost(const std::string& path, size_t maxBytes);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::vector<uint8_t>> Read(const std::string& path);
bool Exists(const std::string& path);

// Moves a damaged file out of the way to "<path>.damaged", or "<path>.damaged-N" with the first
// free N, never over an earlier one. Returns the new name, or empty (with `error`) when it failed.
std::string MoveAside(const std::string& path, std::string* error = nullptr);

// Whether `name` is a temporary file that a write cut short left behind.
bool IsStrayTemporary(const std::string& name);

} // namespace gf::AtomicFile
