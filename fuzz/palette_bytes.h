#pragma once
// The fuzzer's bytes read one at a time, as small numbers or as picks from a palette of
// chosen values; past the end every byte reads as 0.
#include <cstddef>
#include <cstdint>

namespace fuzz {

class PaletteBytes {
public:
    PaletteBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T, std::size_t K>
    const T& pick(const T (&palette)[K]) { return palette[next() % K]; }

private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
};

}  // namespace fuzz
