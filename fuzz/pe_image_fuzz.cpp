// The field check's reader of Windows DLLs, and the reader of their layout, on any bytes:
// a damaged or hostile file gives an error text or an image whose tables stay within the
// readers' limits, never a crash, a read outside the file or an exhausted memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fieldcheck/pe_image.h"
#include "fieldcheck/pe_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vlx::fieldcheck;
    const std::vector<unsigned char> file(data, data + size);
    std::string error;
    const auto image = PeImage::parse(file, error);
    if (!image) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::string layout_error;
    if (const auto layout = PeLayout::parse(file, layout_error)) {
        std::size_t symbol_bytes = 0;
        for (const CoffSymbol& symbol : layout->symbols)
            symbol_bytes += symbol.name.size() + symbol.file_name.size() + 2;
        if (layout->symbols.size() > most_symbols || symbol_bytes > most_symbol_name_bytes ||
            layout->functions.size() > most_functions ||
            layout->debug_entries.size() > most_debug_entries || layout->directories.size() > 16)
            std::abort();
        for (const SectionHeader& section : layout->sections)
            if (section.header_at + 40 > size) std::abort();
        for (const DataDirectory& directory : layout->directories)
            if (directory.entry_at + 8 > size) std::abort();
    } else if (layout_error.empty()) {
        std::abort();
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
