#pragma once
// Files replaced whole: a crash at any moment leaves either the old or the new contents.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gf::AtomicFile {

// Writes a temporary file in the same folder, flushes it to disk, renames it over `path`
// and flushes the folder. Returns false (and logs) when any step fails; the old file then stays.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes);
bool Write(const std::string& path, const std::string& text);
// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::vector<uint8_t>> Read(const std::string& path);
bool Exists(const std::string& path);

} // namespace gf::AtomicFile
