// Fuzz target for the save reader: any bytes at all go through the MS-NRBF reader and the record
// decoder without a memory error, an exception or a hang, and whatever decodes writes back to
// bytes that decode to the same record.
#include "game/save_manager.h"
#include "platform/storage/nrbf.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using gf::SaveManager;
    const std::span<const uint8_t> bytes(data, size);
    (void)gf::nrbf::Read(bytes);
    std::string why;
    const auto record = SaveManager::Decode(bytes, &why);
    if (!record) return 0;
    const auto again = SaveManager::Decode(SaveManager::Encode(*record), &why);
    if (!again || !(*again == *record)) {
        std::fprintf(stderr, "a record read from %zu bytes does not survive being written back (%s)\n", size,
                     again ? "different record" : why.c_str());
        std::abort();
    }
    return 0;
}
