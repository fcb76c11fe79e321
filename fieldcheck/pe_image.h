#pragma once
// Reading a Windows DLL or program from its file, without loading it: its architecture,
// the routines that it imports from each DLL, the names that it exports, its version
// resource, and for the tools that write its debug symbols its layout: the section
// headers, the COFF symbol table, the function table (.pdata), the debug directory and
// where the header fields lie that a writer of a new section changes.
// Portable C++; every offset, size and count read from the file is checked against the
// file before use, and the name tables are held to sizes far beyond any real DLL's, so
// that a damaged or hostile file gives an error text quickly rather than a crash or an
// exhausted memory.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vlx::fieldcheck {

// One entry of an import lookup table: a routine imported by name or by ordinal. The
// entry says which; a name may begin with any character, '#' included.
struct ImportedRoutine {
    std::string name;            // empty when imported by ordinal
    std::uint16_t ordinal = 0;   // only when imported by ordinal
    bool by_ordinal = false;
    // The name, or "#<ordinal>", for a report line.
    std::string text() const;
};

struct ImportedDll {
    std::string dll;  // as the import directory spells it
    std::vector<ImportedRoutine> routines;
};

struct VersionResource {
    std::uint16_t file_version[4] = {};
    std::map<std::string, std::string> strings;  // FileDescription, ProductName, ...
};

// A section header as the file holds it; name is the long name from the string table
// where the header gives "/offset" and the table holds it.
struct SectionHeader {
    std::string name;
    std::size_t header_at = 0;  // file offset of its 40 bytes
    std::uint32_t virtual_size = 0, virtual_address = 0, raw_size = 0, raw_offset = 0;
    std::uint32_t characteristics = 0;
};

// One record of the COFF symbol table (auxiliary records are counted, not listed).
struct CoffSymbol {
    std::size_t index = 0;  // in the table, auxiliary records counted
    std::string name;
    std::uint32_t value = 0;
    std::int16_t section = 0;  // 1-based; 0 and below: undefined, absolute, debugging
    std::uint16_t type = 0;
    std::uint8_t storage_class = 0;
    std::uint8_t aux_count = 0;
    // For a .file record (storage class 103): the source file that its auxiliary records
    // or the string table name, "?" when they name none.
    std::string file_name;
};

// One entry of the function table: a function's begin and end and its unwind data.
struct FunctionEntry {
    std::uint32_t begin = 0, end = 0, unwind = 0;
};

// One entry of the debug directory.
struct DebugEntry {
    std::uint32_t type = 0, size = 0, rva = 0, raw_offset = 0;
};

// One entry of the optional header's data directories.
struct DataDirectory {
    std::size_t entry_at = 0;  // file offset of its 8 bytes
    std::uint32_t rva = 0, size = 0;
};

// The header fields that a tool adding a section rewrites, and what it aligns to.
struct HeaderLayout {
    std::size_t pe_header_at = 0, optional_header_at = 0, section_table_at = 0;
    std::size_t section_count_at = 0;        // NumberOfSections, 2 bytes
    std::size_t initialized_data_size_at = 0;  // SizeOfInitializedData, 4 bytes
    std::size_t image_size_at = 0;           // SizeOfImage, 4 bytes
    std::size_t checksum_at = 0;             // CheckSum, 4 bytes
    std::uint64_t image_base = 0;
    std::uint32_t section_alignment = 0, file_alignment = 0, headers_size = 0;
    std::uint32_t symbol_table_at = 0, symbol_count = 0;
};

// Far beyond the few thousand names of the largest real modules; a table past them is
// taken for a damaged or hostile one.
inline constexpr std::size_t most_names = 65536;
inline constexpr std::size_t most_name_bytes = std::size_t{1} << 20;
// The same for the layout: a linked image with its debug information holds some ten
// thousand symbols of some 50 bytes of name, and a few thousand functions.
inline constexpr std::size_t most_symbols = std::size_t{1} << 20;
inline constexpr std::size_t most_symbol_name_bytes = std::size_t{1} << 26;
inline constexpr std::size_t most_functions = std::size_t{1} << 20;
inline constexpr std::size_t most_debug_entries = 64;

class PeImage {
public:
    // The image of the file at path, or nothing with the reason in error (a text that
    // follows the file's path: "is not a Windows executable ...").
    static std::optional<PeImage> read(const std::string& path, std::string& error);
    // The same from the file's bytes.
    static std::optional<PeImage> parse(std::vector<unsigned char> bytes, std::string& error);

    // Whether it is a module that a 64-bit x86 process loads (COFF machine AMD64, PE32+).
    bool is_x64() const { return machine_ == machine_amd64 && wide_; }
    // What it is built for, in words: "x86-64 (PE32+)", "32-bit x86 (COFF machine i386,
    // PE32)", ...
    std::string architecture() const;

    const std::vector<ImportedDll>& imports() const { return imports_; }
    const std::vector<std::string>& exported_names() const { return exported_names_; }
    // Whether the export directory holds an entry of this ordinal.
    bool exports_ordinal(std::uint32_t ordinal) const;
    // The first version resource, or nothing when the file has none.
    std::optional<VersionResource> version() const;

    // The layout. The tables below are read on request, so that a damaged symbol table
    // or function table does not make the file unreadable to those who need only its
    // names; each gives nothing with the reason in error for a table that lies outside
    // the file or beyond the limits above.
    const HeaderLayout& layout() const { return layout_; }
    const std::vector<SectionHeader>& sections() const { return sections_; }
    // The data directories that the optional header holds (fewer than 16 where it says so).
    const std::vector<DataDirectory>& directories() const { return directories_; }
    std::optional<std::vector<CoffSymbol>> symbols(std::string& error) const;
    std::optional<std::vector<FunctionEntry>> functions(std::string& error) const;
    std::optional<std::vector<DebugEntry>> debug_entries(std::string& error) const;

private:
    static constexpr std::uint16_t machine_amd64 = 0x8664;

    struct Directory {
        std::uint32_t rva = 0, size = 0;
    };
    // Counts the names and their bytes against the limits above, across both tables.
    struct NameBudget {
        std::size_t names = 0, bytes = 0;
        bool take(const std::string& name);
    };

    // The file offset of rva when length bytes from there lie in the file, else nothing.
    std::optional<std::size_t> offset_of(std::uint32_t rva, std::size_t length) const;
    std::uint16_t u16(std::size_t offset) const;
    std::uint32_t u32(std::size_t offset) const;
    std::uint64_t u64(std::size_t offset) const;
    // The NUL-terminated text at rva, or nothing when it runs off the file.
    std::optional<std::string> text_at(std::uint32_t rva) const;
    // The COFF string table's text at offset, or nothing when it lies outside the table.
    std::optional<std::string> coff_string(std::uint32_t offset) const;
    // The bytes of the table that data directory index describes, when they lie in one
    // section's bytes in the file; empty when the image has none; nothing when damaged.
    std::optional<std::pair<std::size_t, std::size_t>> directory_bytes(std::size_t index) const;
    // Fill imports_ and exported_names_; false with the reason in error for a table
    // beyond the limits.
    bool read_imports(NameBudget& budget, std::string& error);
    bool read_exports(NameBudget& budget, std::string& error);

    std::vector<unsigned char> bytes_;
    std::vector<SectionHeader> sections_;
    std::vector<DataDirectory> directories_;
    HeaderLayout layout_;
    std::size_t strings_at_ = 0, strings_size_ = 0;  // the COFF string table, when whole
    std::uint16_t machine_ = 0;
    bool wide_ = true;  // PE32+ (64-bit): import lookup entries of 8 bytes
    std::uint32_t header_size_ = 0;
    Directory export_, import_, resource_;
    std::vector<ImportedDll> imports_;
    std::vector<std::string> exported_names_;
};

// Text form of a version, "1.0.0.0".
std::string version_text(const VersionResource& version);

}  // namespace vlx::fieldcheck
