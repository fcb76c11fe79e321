#pragma once
// Reading a Windows DLL from its file, without loading it: its architecture, the routines
// that it imports from each DLL, the names that it exports and its version resource.
// Portable C++; every offset, size and count read from the file is checked against the
// file before use, and the name tables are held to sizes far beyond any real DLL's, so
// that a damaged or hostile file gives an error text quickly rather than a crash or an
// exhausted memory.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

// Far beyond the few thousand names of the largest real modules; a table past them is
// taken for a damaged or hostile one.
inline constexpr std::size_t most_names = 65536;
inline constexpr std::size_t most_name_bytes = std::size_t{1} << 20;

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

private:
    static constexpr std::uint16_t machine_amd64 = 0x8664;

    struct Section {
        std::uint32_t virtual_address, virtual_size, raw_offset, raw_size;
    };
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
    // Fill imports_ and exported_names_; false with the reason in error for a table
    // beyond the limits.
    bool read_imports(NameBudget& budget, std::string& error);
    bool read_exports(NameBudget& budget, std::string& error);

    std::vector<unsigned char> bytes_;
    std::vector<Section> sections_;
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
