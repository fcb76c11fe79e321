#pragma once
// Offsets and sizes of the PE format that every reader of an image shares (in bytes),
// and the longest name a sane image holds.
#include <cstddef>
#include <cstdint>

namespace vlx::fieldcheck::pe_format {

constexpr std::size_t dos_new_header_at = 0x3c;
constexpr std::size_t coff_header_size = 20;
constexpr std::size_t section_header_size = 40;
constexpr std::uint16_t optional_magic_pe32 = 0x10b;
constexpr std::uint16_t optional_magic_pe32_plus = 0x20b;
constexpr std::size_t longest_name = 4096;

}  // namespace vlx::fieldcheck::pe_format
