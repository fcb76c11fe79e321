// pe_listing FILE: what the field check's reader finds in a DLL or program file, one item
// a line, for the tools and tests that run on the build machine:
//   architecture x86-64 (PE32+)
//   x64 yes|no
//   import DLL NAME        one a routine imported by name ("#N" by ordinal)
//   export NAME
//   version 1.1.0.0        and "string KEY VALUE" a string of the version resource
// pe_listing --layout FILE: the layout, for the tools that write debug symbols into an
// image, numbers in decimal, a name always last:
//   field NAME VALUE       a header field's file offset (NAME ending in _at) or value
//   directory INDEX ENTRY_AT RVA SIZE
//   section HEADER_AT VIRTUAL_SIZE RVA RAW_SIZE RAW_OFFSET CHARACTERISTICS NAME
//   symbol INDEX VALUE SECTION TYPE STORAGE_CLASS AUX_COUNT NAME
//   source INDEX NAME      the source file that the .file record INDEX names
//   function BEGIN END UNWIND
//   debug TYPE SIZE RVA RAW_OFFSET
// A file that the reader refuses gives "refused <reason>" and exit code 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fieldcheck/pe_image.h"
#include "fieldcheck/pe_layout.h"

namespace {

using namespace vlx::fieldcheck;

int print_layout(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    std::string error = "cannot be opened";
    const auto layout = file ? PeLayout::parse(bytes, error) : std::nullopt;
    if (!layout) {
        std::printf("refused %s\n", error.c_str());
        return 1;
    }
    const HeaderFields& f = layout->fields;
    const std::pair<const char*, unsigned long long> fields[] = {
        {"pe32_plus", f.pe32_plus},
        {"pe_header_at", f.pe_header_at},
        {"optional_header_at", f.optional_header_at},
        {"section_table_at", f.section_table_at},
        {"section_count_at", f.section_count_at},
        {"initialized_data_size_at", f.initialized_data_size_at},
        {"image_size_at", f.image_size_at},
        {"checksum_at", f.checksum_at},
        {"image_base", f.image_base},
        {"section_alignment", f.section_alignment},
        {"file_alignment", f.file_alignment},
        {"headers_size", f.headers_size},
        {"symbol_table_at", f.symbol_table_at},
        {"symbol_count", f.symbol_count},
    };
    for (const auto& [name, value] : fields) std::printf("field %s %llu\n", name, value);
    for (std::size_t k = 0; k < layout->directories.size(); ++k) {
        const DataDirectory& d = layout->directories[k];
        std::printf("directory %zu %zu %u %u\n", k, d.entry_at, d.rva, d.size);
    }
    for (const SectionHeader& s : layout->sections)
        std::printf("section %zu %u %u %u %u %u %s\n", s.header_at, s.virtual_size,
                    s.virtual_address, s.raw_size, s.raw_offset, s.characteristics, s.name.c_str());
    for (const CoffSymbol& s : layout->symbols) {
        std::printf("symbol %zu %u %d %u %u %u %s\n", s.index, s.value, s.section, s.type,
                    s.storage_class, s.aux_count, s.name.c_str());
        if (!s.file_name.empty()) std::printf("source %zu %s\n", s.index, s.file_name.c_str());
    }
    for (const FunctionEntry& e : layout->functions)
        std::printf("function %u %u %u\n", e.begin, e.end, e.unwind);
    for (const DebugEntry& d : layout->debug_entries)
        std::printf("debug %u %u %u %u\n", d.type, d.size, d.rva, d.raw_offset);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool layout = argc == 3 && std::strcmp(argv[1], "--layout") == 0;
    if (argc != 2 && !layout) {
        std::fprintf(stderr, "usage: pe_listing [--layout] FILE\n");
        return 2;
    }
    if (layout) return print_layout(argv[2]);
    std::string error;
    const auto image = PeImage::read(argv[1], error);
    if (!image) {
        std::printf("refused %s\n", error.c_str());
        return 1;
    }
    std::printf("architecture %s\nx64 %s\n", image->architecture().c_str(),
                image->is_x64() ? "yes" : "no");
    for (const ImportedDll& dll : image->imports())
        for (const ImportedRoutine& routine : dll.routines)
            std::printf("import %s %s\n", dll.dll.c_str(), routine.text().c_str());
    for (const std::string& name : image->exported_names()) std::printf("export %s\n", name.c_str());
    if (const auto version = image->version()) {
        std::printf("version %s\n", version_text(*version).c_str());
        for (const auto& [key, value] : version->strings)
            std::printf("string %s %s\n", key.c_str(), value.c_str());
    }
    return 0;
}
