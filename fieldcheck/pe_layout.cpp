#include "fieldcheck/pe_layout.h"

#include <algorithm>
#include <utility>

#include "fieldcheck/pe_image.h"
#include "fieldcheck/pe_format.h"

namespace vlx::fieldcheck {

namespace {

using namespace pe_format;

// Layout of the PE format that only this reader needs (offsets in bytes).
constexpr std::size_t symbol_record_size = 18;
constexpr std::size_t function_entry_size = 12;
constexpr std::size_t debug_entry_size = 28;
constexpr std::size_t directory_exception = 3;
constexpr std::size_t directory_debug = 6;
constexpr std::size_t most_directories = 16;
constexpr std::uint8_t storage_class_file = 103;

// Little-endian reads that give 0 past the end, so that a check missed is a wrong number
// rather than a read outside the file.
class Bytes {
public:
    explicit Bytes(const std::vector<unsigned char>& bytes) : b_(bytes) {}
    std::size_t size() const { return b_.size(); }
    std::uint8_t u8(std::size_t at) const { return at < b_.size() ? b_[at] : 0; }
    std::uint16_t u16(std::size_t at) const {
        return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
    }
    std::uint64_t u64(std::size_t at) const {
        return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32;
    }
    // The bytes from at up to the first NUL, within [at, end) and longest_name; nothing
    // when no NUL ends them there.
    std::optional<std::string> text(std::size_t at, std::size_t end) const {
        std::string text;
        for (std::size_t k = at; k < std::min(end, b_.size()); ++k) {
            if (b_[k] == 0) return text;
            if (text.size() == longest_name) return std::nullopt;
            text.push_back(static_cast<char>(b_[k]));
        }
        return std::nullopt;
    }
    // A name of up to eight bytes, NUL-padded.
    std::string short_name(std::size_t at) const {
        std::string name;
        for (std::size_t k = at; k < at + 8 && u8(k) != 0; ++k) name.push_back(static_cast<char>(u8(k)));
        return name;
    }

private:
    const std::vector<unsigned char>& b_;
};

// The COFF string table, which follows the symbol table; offsets count from its start.
struct StringTable {
    std::size_t at = 0, size = 0;  // size 0: none, or none that lies whole in the file
    std::optional<std::string> text(const Bytes& bytes, std::uint32_t offset) const {
        if (offset < 4 || offset >= size) return std::nullopt;
        return bytes.text(at + offset, at + size);
    }
};

// The file offset of rva when length bytes from there lie in the file, by the rule that
// PeImage reads its own tables by.
std::optional<std::size_t> offset_of(const PeLayout& layout, std::size_t file_size,
                                     std::uint32_t rva, std::size_t length) {
    std::optional<std::size_t> offset;
    if (rva < layout.fields.headers_size) offset = rva;
    for (const SectionHeader& s : layout.sections) {
        if (rva >= s.virtual_address && rva - s.virtual_address < s.raw_size) {
            offset = std::size_t{s.raw_offset} + (rva - s.virtual_address);
            if (s.raw_size - (rva - s.virtual_address) < length) return std::nullopt;
            break;
        }
    }
    if (!offset || *offset > file_size || file_size - *offset < length) return std::nullopt;
    return offset;
}

// Where the entries of data directory index lie and how many there are of entry_size
// bytes, up to most: none when the image has no such table; nothing, with the reason in
// error, when it claims more entries or lies outside the file.
std::optional<std::pair<std::size_t, std::size_t>> directory_entries(
    const PeLayout& layout, std::size_t file_size, std::size_t index, std::size_t entry_size,
    std::size_t most, const char* table, std::string& error) {
    if (index >= layout.directories.size() || layout.directories[index].size == 0)
        return std::pair<std::size_t, std::size_t>{0, 0};
    const DataDirectory& d = layout.directories[index];
    const std::size_t count = d.size / entry_size;
    if (count > most) {
        error = std::string("is damaged: its ") + table + " claims " + std::to_string(count) +
                " entries, more than " + std::to_string(most);
        return std::nullopt;
    }
    const auto at = offset_of(layout, file_size, d.rva, d.size);
    if (!at) {
        error = std::string("is cut off or damaged: its ") + table + " lies outside the file";
        return std::nullopt;
    }
    return std::pair<std::size_t, std::size_t>{*at, count};
}

bool read_symbols(const Bytes& bytes, const StringTable& strings, PeLayout& layout,
                  std::string& error) {
    const std::size_t table = layout.fields.symbol_table_at, count = layout.fields.symbol_count;
    if (table == 0 || count == 0) return true;
    if (count > most_symbols) {
        error = "is damaged: its symbol table claims " + std::to_string(count) +
                " records, more than " + std::to_string(most_symbols);
        return false;
    }
    if (table > bytes.size() || (bytes.size() - table) / symbol_record_size < count) {
        error = "is cut off or damaged: its symbol table lies outside the file";
        return false;
    }
    std::size_t name_bytes = 0;
    for (std::size_t index = 0; index < count;) {
        const std::size_t at = table + index * symbol_record_size;
        CoffSymbol symbol;
        symbol.index = index;
        if (bytes.u32(at) == 0) {
            auto name = strings.text(bytes, bytes.u32(at + 4));
            if (!name) {
                error = "is damaged: its symbol table names a string outside its string table";
                return false;
            }
            symbol.name = std::move(*name);
        } else {
            symbol.name = bytes.short_name(at);
        }
        symbol.value = bytes.u32(at + 8);
        symbol.section = static_cast<std::int16_t>(bytes.u16(at + 12));
        symbol.type = bytes.u16(at + 14);
        symbol.storage_class = bytes.u8(at + 16);
        symbol.aux_count = bytes.u8(at + 17);
        if (symbol.storage_class == storage_class_file) {
            // The name fills the auxiliary records, or, where their first four bytes are
            // zero, lies in the string table.
            const std::size_t aux = at + symbol_record_size;
            const std::size_t aux_end =
                std::min(aux + symbol_record_size * symbol.aux_count, bytes.size());
            if (aux_end >= aux + 8 && bytes.u32(aux) == 0) {
                symbol.file_name = strings.text(bytes, bytes.u32(aux + 4)).value_or("");
            } else {
                // NUL-padded; a name that fills the records has no NUL.
                for (std::size_t k = aux; k < aux_end && bytes.u8(k) != 0; ++k)
                    symbol.file_name.push_back(static_cast<char>(bytes.u8(k)));
            }
            if (symbol.file_name.empty()) symbol.file_name = "?";
        }
        name_bytes += symbol.name.size() + symbol.file_name.size() + 2;
        if (name_bytes > most_symbol_name_bytes) {
            error = "is damaged: its symbol table holds more than " +
                    std::to_string(most_symbol_name_bytes) + " bytes of names";
            return false;
        }
        index += 1 + std::size_t{symbol.aux_count};
        layout.symbols.push_back(std::move(symbol));
    }
    return true;
}

}  // namespace

std::optional<PeLayout> PeLayout::parse(const std::vector<unsigned char>& file,
                                        std::string& error) {
    // PeImage has checked the headers: the MZ and PE headers, an optional header of a
    // known kind that holds its data directories, a section table inside the file.
    if (!PeImage::parse(file, error)) return std::nullopt;
    const Bytes bytes(file);
    PeLayout layout;
    HeaderFields& f = layout.fields;
    f.pe_header_at = bytes.u32(dos_new_header_at);
    const std::size_t coff = f.pe_header_at + 4;
    const std::size_t section_count = bytes.u16(coff + 2);
    const std::size_t optional_size = bytes.u16(coff + 16);
    f.section_count_at = coff + 2;
    f.symbol_table_at = bytes.u32(coff + 8);
    f.symbol_count = bytes.u32(coff + 12);
    f.optional_header_at = coff + coff_header_size;
    const std::size_t optional = f.optional_header_at;
    f.pe32_plus = bytes.u16(optional) == optional_magic_pe32_plus;
    f.initialized_data_size_at = optional + 8;
    f.image_base = f.pe32_plus ? bytes.u64(optional + 24) : bytes.u32(optional + 28);
    f.section_alignment = bytes.u32(optional + 32);
    f.file_alignment = bytes.u32(optional + 36);
    f.image_size_at = optional + 56;
    f.headers_size = bytes.u32(optional + 60);
    f.checksum_at = optional + 64;
    const std::size_t count_at = optional + (f.pe32_plus ? 108 : 92);
    const std::size_t directories_at = count_at + 4;
    const std::size_t directory_count =
        std::min({std::size_t{bytes.u32(count_at)},
                  (optional + optional_size - directories_at) / 8, most_directories});
    for (std::size_t k = 0; k < directory_count; ++k) {
        const std::size_t at = directories_at + 8 * k;
        layout.directories.push_back({at, bytes.u32(at), bytes.u32(at + 4)});
    }

    StringTable strings;
    const std::uint64_t strings_at =
        f.symbol_table_at + std::uint64_t{symbol_record_size} * f.symbol_count;
    if (f.symbol_table_at != 0 && strings_at <= bytes.size() && bytes.size() - strings_at >= 4) {
        const std::size_t size = bytes.u32(static_cast<std::size_t>(strings_at));
        if (size >= 4 && size <= bytes.size() - strings_at)
            strings = {static_cast<std::size_t>(strings_at), size};
    }
    f.section_table_at = optional + optional_size;
    for (std::size_t k = 0; k < section_count; ++k) {
        const std::size_t at = f.section_table_at + k * section_header_size;
        SectionHeader s;
        s.name = bytes.short_name(at);
        // "/123": the long name at that offset of the string table (seven digits at most).
        if (s.name.size() > 1 && s.name[0] == '/' &&
            s.name.find_first_not_of("0123456789", 1) == std::string::npos) {
            if (auto long_name = strings.text(bytes, static_cast<std::uint32_t>(std::stoul(s.name.substr(1)))))
                s.name = std::move(*long_name);
        }
        s.header_at = at;
        s.virtual_size = bytes.u32(at + 8);
        s.virtual_address = bytes.u32(at + 12);
        s.raw_size = bytes.u32(at + 16);
        s.raw_offset = bytes.u32(at + 20);
        s.characteristics = bytes.u32(at + 36);
        layout.sections.push_back(std::move(s));
    }
    if (!read_symbols(bytes, strings, layout, error)) return std::nullopt;

    const auto functions = directory_entries(layout, bytes.size(), directory_exception,
                                             function_entry_size, most_functions,
                                             "function table", error);
    if (!functions) return std::nullopt;
    for (std::size_t k = 0; k < functions->second; ++k) {
        const std::size_t at = functions->first + k * function_entry_size;
        layout.functions.push_back({bytes.u32(at), bytes.u32(at + 4), bytes.u32(at + 8)});
    }
    const auto debug = directory_entries(layout, bytes.size(), directory_debug, debug_entry_size,
                                         most_debug_entries, "debug directory", error);
    if (!debug) return std::nullopt;
    for (std::size_t k = 0; k < debug->second; ++k) {
        const std::size_t at = debug->first + k * debug_entry_size;
        layout.debug_entries.push_back(
            {bytes.u32(at + 12), bytes.u32(at + 16), bytes.u32(at + 20), bytes.u32(at + 24)});
    }
    return layout;
}

}  // namespace vlx::fieldcheck
