#include "fieldcheck/pe_image.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "fieldcheck/pe_format.h"

namespace vlx::fieldcheck {

namespace {

using namespace pe_format;

// Layout of the PE format that only this reader needs (offsets in bytes).
constexpr std::size_t import_descriptor_size = 20;
constexpr std::size_t export_directory_size = 40;
constexpr std::uint32_t resource_type_version = 16;
constexpr std::uint32_t resource_subdirectory = 0x80000000u;
constexpr std::uint32_t fixed_file_info_signature = 0xfeef04bdu;

// Bounds on what a sane DLL holds, so that a damaged count cannot make a long loop.
constexpr std::size_t most_imported_dlls = 1024;
constexpr std::size_t most_resource_entries = 65536;
constexpr int deepest_version_block = 4;

// COFF machine types, for the words of a module of another architecture.
struct MachineName {
    std::uint16_t machine;
    const char* words;
};
constexpr MachineName machine_names[] = {
    {0x8664, "x86-64"},     {0x014c, "32-bit x86 (COFF machine i386)"},
    {0xaa64, "ARM64"},      {0x01c4, "32-bit ARM (COFF machine ARMNT)"},
    {0x0200, "Itanium (COFF machine IA64)"},
};

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

std::string ImportedRoutine::text() const {
    return by_ordinal ? "#" + std::to_string(ordinal) : name;
}

bool PeImage::NameBudget::take(const std::string& name) {
    ++names;
    bytes += name.size() + 1;
    return names <= most_names && bytes <= most_name_bytes;
}

std::optional<PeImage> PeImage::read(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be opened";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    return parse(std::move(bytes), error);
}

std::optional<PeImage> PeImage::parse(std::vector<unsigned char> bytes, std::string& error) {
    PeImage image;
    image.bytes_ = std::move(bytes);
    const auto& b = image.bytes_;
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') {
        error = "is not a Windows executable (no MZ header)";
        return std::nullopt;
    }
    const std::size_t pe = image.u32(dos_new_header_at);
    if (pe > b.size() || b.size() - pe < 4 + coff_header_size || b[pe] != 'P' ||
        b[pe + 1] != 'E' || b[pe + 2] != 0 || b[pe + 3] != 0) {
        error = "is not a Windows executable (no PE header)";
        return std::nullopt;
    }
    const std::size_t coff = pe + 4;
    image.machine_ = image.u16(coff);
    const std::size_t section_count = image.u16(coff + 2);
    const std::size_t optional_size = image.u16(coff + 16);
    const std::size_t optional = coff + coff_header_size;
    if (b.size() - optional < optional_size || optional_size < 2) {
        error = "has a cut-off optional header";
        return std::nullopt;
    }
    const std::uint16_t magic = image.u16(optional);
    std::size_t directories_at = 0, directory_count_at = 0;
    if (magic == optional_magic_pe32_plus) {
        directory_count_at = optional + 108;
        directories_at = optional + 112;
    } else if (magic == optional_magic_pe32) {
        image.wide_ = false;
        directory_count_at = optional + 92;
        directories_at = optional + 96;
    } else {
        error = "has an unknown optional header";
        return std::nullopt;
    }
    if (directories_at > optional + optional_size) {
        error = "has a cut-off optional header";
        return std::nullopt;
    }
    image.header_size_ = image.u32(optional + 60);
    const std::size_t directory_count =
        std::min<std::size_t>(image.u32(directory_count_at),
                              (optional + optional_size - directories_at) / 8);
    Directory* wanted[] = {&image.export_, &image.import_, &image.resource_};
    for (std::size_t k = 0; k < 3 && k < directory_count; ++k) {
        wanted[k]->rva = image.u32(directories_at + 8 * k);
        wanted[k]->size = image.u32(directories_at + 8 * k + 4);
    }
    const std::size_t sections = optional + optional_size;
    if ((b.size() - sections) / section_header_size < section_count) {
        error = "has a cut-off section table";
        return std::nullopt;
    }
    for (std::size_t k = 0; k < section_count; ++k) {
        const std::size_t at = sections + k * section_header_size;
        image.sections_.push_back({image.u32(at + 12), image.u32(at + 8), image.u32(at + 20),
                                   image.u32(at + 16)});
    }
    // A cut-off copy would otherwise look like a module that exports nothing.
    for (const Directory* directory : {&image.export_, &image.import_}) {
        if (directory->rva != 0 && !image.offset_of(directory->rva, 1)) {
            error = "is cut off or damaged: its export or import table lies outside the file";
            return std::nullopt;
        }
    }
    NameBudget budget;
    if (!image.read_imports(budget, error) || !image.read_exports(budget, error))
        return std::nullopt;
    return image;
}

std::string PeImage::architecture() const {
    std::string words;
    for (const MachineName& known : machine_names)
        if (known.machine == machine_) words = known.words;
    if (words.empty()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04x", machine_);
        words = std::string("COFF machine ") + hex;
    }
    const char* format = wide_ ? "PE32+" : "PE32";
    if (words.back() == ')') {
        words.insert(words.size() - 1, std::string(", ") + format);
    } else {
        words += std::string(" (") + format + ")";
    }
    return words;
}

std::uint16_t PeImage::u16(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 2) return 0;
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

std::uint32_t PeImage::u32(std::size_t offset) const {
    return u16(offset) | static_cast<std::uint32_t>(u16(offset + 2)) << 16;
}

std::uint64_t PeImage::u64(std::size_t offset) const {
    return u32(offset) | static_cast<std::uint64_t>(u32(offset + 4)) << 32;
}

std::optional<std::size_t> PeImage::offset_of(std::uint32_t rva, std::size_t length) const {
    std::optional<std::size_t> offset;
    if (rva < header_size_) offset = rva;
    for (const Section& s : sections_) {
        if (rva >= s.virtual_address && rva - s.virtual_address < s.raw_size) {
            offset = std::size_t{s.raw_offset} + (rva - s.virtual_address);
            // What lies in the section's memory beyond its bytes in the file is not here.
            if (s.raw_size - (rva - s.virtual_address) < length) return std::nullopt;
            break;
        }
    }
    if (!offset || *offset > bytes_.size() || bytes_.size() - *offset < length)
        return std::nullopt;
    return offset;
}

std::optional<std::string> PeImage::text_at(std::uint32_t rva) const {
    const auto start = offset_of(rva, 1);
    if (!start) return std::nullopt;
    std::string text;
    for (std::size_t k = *start; k < bytes_.size() && text.size() < longest_name; ++k) {
        if (bytes_[k] == 0) return text;
        text.push_back(static_cast<char>(bytes_[k]));
    }
    return std::nullopt;
}

bool PeImage::read_imports(NameBudget& budget, std::string& error) {
    if (import_.rva == 0) return true;
    const std::size_t entry_size = wide_ ? 8 : 4;
    const std::uint64_t by_ordinal = wide_ ? std::uint64_t{1} << 63 : std::uint64_t{1} << 31;
    for (std::size_t k = 0; k < most_imported_dlls; ++k) {
        const auto at = offset_of(import_.rva + static_cast<std::uint32_t>(k * import_descriptor_size),
                                  import_descriptor_size);
        if (!at) break;
        const std::uint32_t lookup = u32(*at), name = u32(*at + 12), thunks = u32(*at + 16);
        if (lookup == 0 && name == 0 && thunks == 0) break;  // the closing empty entry
        ImportedDll dll;
        dll.dll = text_at(name).value_or("?");
        const std::uint32_t table = lookup != 0 ? lookup : thunks;
        for (std::size_t j = 0;; ++j) {
            const auto entry = offset_of(table + static_cast<std::uint32_t>(j * entry_size), entry_size);
            if (!entry) break;
            const std::uint64_t value = wide_ ? u64(*entry) : u32(*entry);
            if (value == 0) break;
            ImportedRoutine routine;
            if (value & by_ordinal) {
                routine.by_ordinal = true;
                routine.ordinal = static_cast<std::uint16_t>(value & 0xffff);
            } else {
                // A hint of two bytes, then the name.
                routine.name =
                    text_at(static_cast<std::uint32_t>(value & 0x7fffffff) + 2).value_or("?");
            }
            if (!budget.take(routine.name)) {
                error = "is damaged: its import table holds more than " +
                        std::to_string(most_names) + " names or " +
                        std::to_string(most_name_bytes) + " bytes of names";
                return false;
            }
            dll.routines.push_back(std::move(routine));
        }
        imports_.push_back(std::move(dll));
    }
    return true;
}

bool PeImage::read_exports(NameBudget& budget, std::string& error) {
    if (export_.rva == 0) return true;
    const auto at = offset_of(export_.rva, export_directory_size);
    if (!at) return true;
    const std::size_t count = u32(*at + 24);
    const std::string absurd = "is damaged: its export table holds more than " +
                               std::to_string(most_names) + " names or " +
                               std::to_string(most_name_bytes) + " bytes of names";
    if (count > most_names) {
        error = absurd + " (it claims " + std::to_string(count) + ")";
        return false;
    }
    const std::uint32_t table = u32(*at + 32);
    for (std::size_t k = 0; k < count; ++k) {
        const auto entry = offset_of(table + static_cast<std::uint32_t>(4 * k), 4);
        if (!entry) break;
        auto name = text_at(u32(*entry));
        if (!name) continue;
        if (!budget.take(*name)) {
            error = absurd;
            return false;
        }
        exported_names_.push_back(std::move(*name));
    }
    return true;
}

bool PeImage::exports_ordinal(std::uint32_t ordinal) const {
    if (export_.rva == 0) return false;
    const auto at = offset_of(export_.rva, export_directory_size);
    if (!at) return false;
    const std::uint32_t base = u32(*at + 16), count = u32(*at + 20), functions = u32(*at + 28);
    if (ordinal < base || ordinal - base >= count) return false;
    const auto entry = offset_of(functions + 4 * (ordinal - base), 4);
    return entry && u32(*entry) != 0;
}

namespace {

// One block of a version resource: length, value length, type, key, value, children.
struct VersionBlock {
    std::size_t end = 0;            // one past the block
    std::string key;
    std::size_t value = 0;          // offset of the value
    std::size_t value_length = 0;   // as the block states it
    bool is_text = false;
    std::size_t children = 0;       // offset of the first child
};

}  // namespace

std::optional<VersionResource> PeImage::version() const {
    if (resource_.rva == 0) return std::nullopt;
    const auto root = offset_of(resource_.rva, 16);
    if (!root) return std::nullopt;
    const std::size_t resources_end = bytes_.size();
    // First entry of a resource directory whose id is id (or any entry when id is 0):
    // the offset, from the start of the resources, that the entry leads to.
    auto find_entry = [&](std::size_t directory, std::uint32_t id) -> std::optional<std::uint32_t> {
        if (directory > resources_end || resources_end - directory < 16) return std::nullopt;
        const std::size_t count = std::size_t{u16(directory + 12)} + u16(directory + 14);
        for (std::size_t k = 0; k < count && k < most_resource_entries; ++k) {
            const std::size_t entry = directory + 16 + 8 * k;
            if (entry > resources_end || resources_end - entry < 8) return std::nullopt;
            if (id == 0 || u32(entry) == id) return u32(entry + 4);
        }
        return std::nullopt;
    };
    auto type = find_entry(*root, resource_type_version);
    if (!type || !(*type & resource_subdirectory)) return std::nullopt;
    auto name = find_entry(*root + (*type & ~resource_subdirectory), 0);
    if (!name || !(*name & resource_subdirectory)) return std::nullopt;
    auto language = find_entry(*root + (*name & ~resource_subdirectory), 0);
    if (!language || (*language & resource_subdirectory)) return std::nullopt;
    const std::size_t data_entry = *root + *language;
    if (data_entry > resources_end || resources_end - data_entry < 16) return std::nullopt;
    const std::uint32_t data_size = u32(data_entry + 4);
    const auto data = offset_of(u32(data_entry), data_size);
    if (!data) return std::nullopt;
    const std::size_t data_end = *data + data_size;

    // Reads the block at offset, within limit.
    auto read_block = [&](std::size_t offset, std::size_t limit) -> std::optional<VersionBlock> {
        if (offset > limit || limit - offset < 6) return std::nullopt;
        const std::size_t length = u16(offset);
        if (length < 6 || length > limit - offset) return std::nullopt;
        VersionBlock block;
        block.end = offset + length;
        block.value_length = u16(offset + 2);
        block.is_text = u16(offset + 4) == 1;
        std::size_t k = offset + 6;
        for (; k + 1 < block.end && u16(k) != 0; k += 2) {
            const std::uint16_t unit = u16(k);
            block.key.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        block.value = align4(k + 2);
        const std::size_t value_bytes = block.is_text ? 2 * block.value_length : block.value_length;
        block.children = std::min(align4(block.value + value_bytes), block.end);
        if (block.value > block.end) block.value = block.end;
        return block;
    };
    auto wide_text = [&](std::size_t from, std::size_t to) {
        std::string text;
        for (std::size_t k = from; k + 1 < to && u16(k) != 0; k += 2) {
            const std::uint16_t unit = u16(k);
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
        return text;
    };

    const auto top = read_block(*data, data_end);
    if (!top || top->key != "VS_VERSION_INFO") return std::nullopt;
    VersionResource version;
    if (top->value_length >= 52 && top->end - top->value >= 52 &&
        u32(top->value) == fixed_file_info_signature) {
        const std::uint32_t high = u32(top->value + 8), low = u32(top->value + 12);
        version.file_version[0] = static_cast<std::uint16_t>(high >> 16);
        version.file_version[1] = static_cast<std::uint16_t>(high & 0xffff);
        version.file_version[2] = static_cast<std::uint16_t>(low >> 16);
        version.file_version[3] = static_cast<std::uint16_t>(low & 0xffff);
    }
    // StringFileInfo -> string tables -> strings; only the first table's strings.
    auto each_child = [&](const VersionBlock& parent, auto&& visit) {
        for (std::size_t at = parent.children; at < parent.end;) {
            const auto child = read_block(at, parent.end);
            if (!child) break;
            visit(*child);
            at = align4(child->end);
        }
    };
    int depth = 0;
    each_child(*top, [&](const VersionBlock& info) {
        if (info.key != "StringFileInfo" || ++depth > deepest_version_block) return;
        each_child(info, [&](const VersionBlock& table) {
            each_child(table, [&](const VersionBlock& entry) {
                version.strings.emplace(entry.key, wide_text(entry.value, entry.end));
            });
        });
    });
    return version;
}

std::string version_text(const VersionResource& version) {
    return std::to_string(version.file_version[0]) + "." + std::to_string(version.file_version[1]) +
           "." + std::to_string(version.file_version[2]) + "." +
           std::to_string(version.file_version[3]);
}

}  // namespace vlx::fieldcheck
