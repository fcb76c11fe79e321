// Decoding a distribution code.
#include "goodness_of_fit/distribution_codes.h"

namespace vlx::goodness_of_fit {
namespace {

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char character_at(const char* text, std::int64_t length, std::int64_t place) {
    return place < length ? upper_case(text[place]) : ' ';
}

}  // namespace

const DistributionCode* find_distribution(const char* text, std::int64_t length) {
    const char first = character_at(text, length, 0);
    const char second = first == 'B' ? character_at(text, length, 1) : ' ';
    for (const DistributionCode& row : distribution_codes) {
        if (row.letters[0] != first) continue;
        if (row.letters[1] == '\0' || row.letters[1] == second) return &row;
    }
    return nullptr;
}

}  // namespace vlx::goodness_of_fit
