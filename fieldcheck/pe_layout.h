#pragma once
// The layout of a Windows DLL or program, for the build machine's tools that write its
// debug symbols: the header fields that a writer of a new section changes, the section
// headers, the COFF symbol table, the function table (.pdata) and the debug directory.
// It reads only files that PeImage accepts, so that one reader's refusals and limits hold
// for both, and holds its own tables to limits far beyond any real image's in the same
// way. It lives apart from PeImage because the field check, which ships, needs none of it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlx::fieldcheck {

// A section header as the file holds it; name is the long name from the string table
// where the header gives "/offset" and the table holds it.
struct SectionHeader {
    std::string name;
    std::size_t header_at = 0;  // file offset of its 40 bytes
    std::uint32_t virtual_size = 0, virtual_address = 0, raw_size = 0, raw_offset = 0;
    std::uint32_t characteristics = 0;
};

// One record of the COFF symbol table (its auxiliary records are counted, not listed).
struct CoffSymbol {
    std::size_t index = 0;  // in the table, auxiliary records counted
    std::string name;
    std::uint32_t value = 0;
    std::int16_t section = 0;  // 1-based; 0 and below: undefined, absolute, debugging
    std::uint16_t type = 0;
    std::uint8_t storage_class = 0;
    std::uint8_t aux_count = 0;
    // For a .file record (storage class 103): the source file that its auxiliary records
    // or the string table name, "?" when they name none; empty for any other record.
    std::string file_name;
};

// One entry of the function table: a function's begin and end and its unwind data.
struct FunctionEntry {
    std::uint32_t begin = 0, end = 0, unwind = 0;
};

struct DebugEntry {
    std::uint32_t type = 0, size = 0, rva = 0, raw_offset = 0;
};

struct DataDirectory {
    std::size_t entry_at = 0;  // file offset of its 8 bytes in the optional header
    std::uint32_t rva = 0, size = 0;
};

// Header fields: where the ones lie that a tool adding a section rewrites, and the values
// that it aligns to.
struct HeaderFields {
    bool pe32_plus = false;
    std::size_t pe_header_at = 0, optional_header_at = 0, section_table_at = 0;
    std::size_t section_count_at = 0;          // NumberOfSections, 2 bytes
    std::size_t initialized_data_size_at = 0;  // SizeOfInitializedData, 4 bytes
    std::size_t image_size_at = 0;             // SizeOfImage, 4 bytes
    std::size_t checksum_at = 0;               // CheckSum, 4 bytes
    std::uint64_t image_base = 0;
    std::uint32_t section_alignment = 0, file_alignment = 0, headers_size = 0;
    std::uint32_t symbol_table_at = 0, symbol_count = 0;
};

// A linked image with its debug information holds some twenty thousand symbol records
// of some 50 bytes of name, and a few thousand functions.
inline constexpr std::size_t most_symbols = std::size_t{1} << 20;
inline constexpr std::size_t most_symbol_name_bytes = std::size_t{1} << 26;
inline constexpr std::size_t most_functions = std::size_t{1} << 20;
inline constexpr std::size_t most_debug_entries = 64;

struct PeLayout {
    HeaderFields fields;
    std::vector<DataDirectory> directories;  // as many as the optional header holds, up to 16
    std::vector<SectionHeader> sections;
    std::vector<CoffSymbol> symbols;
    std::vector<FunctionEntry> functions;
    std::vector<DebugEntry> debug_entries;

    // The layout of the file's bytes, or nothing with the reason in error (a text that
    // follows the file's path): PeImage's refusal, or a symbol table, function table or
    // debug directory that lies outside the file or beyond the limits above.
    static std::optional<PeLayout> parse(const std::vector<unsigned char>& bytes,
                                         std::string& error);
};

}  // namespace vlx::fieldcheck
