#pragma once
// A character argument as the host passes it: exactly as many characters as its length
// says, at the end of a heap allocation, blank-padded and without a terminating NUL, so
// that the sanitizer reports a read of even one character past them. A text of length 0
// points just past an allocation of one character (AddressSanitizer lets the first byte
// of an allocation of no bytes be read, which would hide a read of an empty text). Lengths vary from 0 to a few, besides the text's own length, because a
// routine that reads one character it was not given passes every one-character text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fuzz {

class HostText {
public:
    HostText(std::string_view value, std::size_t length)
        : length_(length), storage_(new char[length > 0 ? length : 1]),
          characters_(storage_.get() + (length > 0 ? 0 : 1)) {
        storage_[0] = ' ';
        for (std::size_t k = 0; k < length; ++k) characters_[k] = k < value.size() ? value[k] : ' ';
    }
    const char* data() const { return characters_; }
    std::int64_t length() const { return static_cast<std::int64_t>(length_); }
    // The character at place (from 0), blank beyond the length, as the routines read it.
    char at(std::size_t place) const { return place < length_ ? characters_[place] : ' '; }

private:
    std::size_t length_;
    std::unique_ptr<char[]> storage_;
    char* characters_;
};

// A length for a text whose own length is natural: that length itself half of the time,
// otherwise 0 to 3 or two characters more (blanks).
inline std::size_t text_length(std::uint8_t choice, std::size_t natural) {
    switch (choice % 8) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4: return natural + 2;
        default: return natural;
    }
}

}  // namespace fuzz
