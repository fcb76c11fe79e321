// The field check's reader of Windows DLLs on any bytes: a damaged or hostile file gives
// an error text or an image whose tables stay within the reader's limits, never a crash,
// a read outside the file or an exhausted memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fieldcheck/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vlx::fieldcheck;
    std::string error;
    const auto image = PeImage::parse(std::vector<unsigned char>(data, data + size), error);
    if (!image) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::size_t names = image->exported_names().size(), bytes = 0;
    for (const std::string& name : image->exported_names()) bytes += name.size() + 1;
    for (const ImportedDll& dll : image->imports()) {
        names += dll.routines.size();
        for (const ImportedRoutine& routine : dll.routines) {
            bytes += routine.name.size() + 1;
            if (routine.by_ordinal && routine.text() != "#" + std::to_string(routine.ordinal))
                std::abort();
        }
    }
    if (names > most_names || bytes > most_name_bytes) std::abort();
    if (image->architecture().empty()) std::abort();
    for (std::uint32_t ordinal : {0u, 1u, 2u, 65535u, 0xffffffffu}) image->exports_ordinal(ordinal);
    if (const auto version = image->version()) version_text(*version);
    return 0;
}
