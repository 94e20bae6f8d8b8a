#pragma once
// Reads and writes the save record, dat.sm in the data folder, as an MS-NRBF stream.
#include "game/save_data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gf {

class SaveManager {
public:
    static inline std::string filename = "/dat";
    static inline std::string ext = ".sm";
    // Our own library name; records from other builds load whatever name they carry.
    static constexpr const char* kLibraryName = "Gearfling, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

    // No record comes near this; a larger file is damaged and is never read.
    static constexpr size_t kMaxFileBytes = 256 * 1024;

    static std::string Path();
    // The stored record, or the first-run record when there is none. A file whose bytes are wrong
    // is moved aside next to the save under a ".damaged" name, logged, and the first-run record
    // returned. A file that exists but cannot be opened is left alone and `*writable` (when given)
    // turns false: saving over it would destroy progress that is only out of reach.
    // Values out of their range are fitted, with a log line each.
    static SaveData LoadGameData(bool* writable = nullptr);
    // Replaces the whole file; a crash at any moment leaves the old or the new record.
    // False (logged) when the write failed: the previous file then stays.
    static bool SaveGameData(const SaveData& data);

    static std::vector<uint8_t> Encode(const SaveData& data);
    // The record in `bytes`, or nothing with the reason in `why`.
    static std::optional<SaveData> Decode(std::span<const uint8_t> bytes, std::string* why = nullptr);
};

} // namespace gf
