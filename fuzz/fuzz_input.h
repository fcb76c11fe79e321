#pragma once
// The one reader of a fuzz target's bytes, on LLVM's FuzzedDataProvider (which ships with
// clang and serves the replay build too). Every value is made of whole bytes taken one at
// a time as the provider takes its integers, from the end of the input backwards, so that
// a mutated byte changes one choice and a finding reads the same in every build; past the
// end every byte reads as 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include <FuzzedDataProvider.h>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : provider_(data, size) {}

    bool empty() { return provider_.remaining_bytes() == 0; }
    std::uint8_t byte() { return provider_.ConsumeIntegral<std::uint8_t>(); }
    // low .. high from one byte: high - low below 256.
    int between(int low, int high) { return low + byte() % (high - low + 1); }
    template <class T, std::size_t K>
    const T& pick(const T (&palette)[K]) {
        static_assert(K <= 256, "a palette is picked from by one byte");
        return palette[byte() % K];
    }
    // A value of sizeof(T) bytes, the first byte taken the least significant.
    template <class T>
    T little_endian() {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        for (auto& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    // A value of sizeof(T) bytes, the first byte taken the most significant.
    template <class T>
    T big_endian() {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 8);
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < sizeof(T); ++k) bits = bits << 8 | byte();
        T value;
        if constexpr (sizeof(T) == 8) {
            std::memcpy(&value, &bits, sizeof(T));
        } else {
            const auto narrow = static_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>(bits);
            std::memcpy(&value, &narrow, sizeof(T));
        }
        return value;
    }
    // What is left, as text, from the front of the input.
    std::string rest_as_text() { return provider_.ConsumeRemainingBytesAsString(); }

private:
    FuzzedDataProvider provider_;
};

}  // namespace fuzz
