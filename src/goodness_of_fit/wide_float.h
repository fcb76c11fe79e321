#pragma once
// A binary floating-point format of Limbs 64-bit words of significand and a 32-bit exponent:
// the value is (-1)^negative * significand * 2^(exponent - 64 Limbs), the significand held
// with its top bit set, or all its words zero for zero (whatever the exponent and sign). Products and sums keep the leading
// 64 Limbs bits and drop the rest (truncation); each operation errs by less than
// 2^(2 - 64 Limbs) relatively. Portable: the one wide operation, a 64 x 64 -> 128-bit
// product, has a plain C++ form beside the compilers' own.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

namespace vlx::wide {

namespace detail {

// high * 2^64 + low = a * b, in four products of 32-bit halves.
inline void multiply_words_portable(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                                    std::uint64_t& low) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    low = (middle << 32) | (p00 & 0xffffffffu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 DoubleWord;
#endif

// high * 2^64 + low = a * b, by the compiler's own wide product where it has one.
inline void multiply_words(std::uint64_t a, std::uint64_t b, std::uint64_t& high,
                           std::uint64_t& low) {
#if defined(__SIZEOF_INT128__)
    const DoubleWord p = static_cast<DoubleWord>(a) * b;
    high = static_cast<std::uint64_t>(p >> 64);
    low = static_cast<std::uint64_t>(p);
#elif defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
    low = _umul128(a, b, &high);
#else
    multiply_words_portable(a, b, high, low);
#endif
}

// sum = a + b + carry, carry out in carry.
inline std::uint64_t add_words(std::uint64_t a, std::uint64_t b, std::uint64_t& carry) {
    const std::uint64_t s = a + b;
    const std::uint64_t c1 = s < a;
    const std::uint64_t t = s + carry;
    const std::uint64_t c2 = t < s;
    carry = c1 | c2;
    return t;
}

// difference = a - b - borrow, borrow out in borrow.
inline std::uint64_t subtract_words(std::uint64_t a, std::uint64_t b, std::uint64_t& borrow) {
    const std::uint64_t d = a - b;
    const std::uint64_t b1 = a < b;
    const std::uint64_t t = d - borrow;
    const std::uint64_t b2 = d < borrow;
    borrow = b1 | b2;
    return t;
}

}  // namespace detail

template <int Limbs>
struct WideFloat {
    static_assert(Limbs >= 2);

    // Default construction leaves the value unset, as for a double (tables of them cost
    // nothing to set up); WideFloat{} is zero.
    std::array<std::uint64_t, Limbs> word;  // least significant first
    std::int32_t exponent;
    bool negative;

    WideFloat() = default;
    WideFloat(double x) : word{}, exponent(0), negative(false) {  // NOLINT: exact
        if (x == 0.0) return;
        negative = x < 0.0;
        int e = 0;
        const double fraction = std::frexp(std::fabs(x), &e);  // [0.5, 1)
        word[Limbs - 1] = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        exponent = e;
    }
    WideFloat(int x) : WideFloat(double(x)) {}  // NOLINT: exact

    bool is_zero() const { return word[Limbs - 1] == 0; }
};

namespace detail {

// Shifts the significand in words[0..Count) left by shift bits (0 <= shift < 64 Count).
template <std::size_t Count>
void shift_left(std::array<std::uint64_t, Count>& words, int shift) {
    const int whole = shift / 64, part = shift % 64;
    for (int i = int(Count) - 1; i >= 0; --i) {
        const int from = i - whole;
        std::uint64_t v = from >= 0 ? words[from] << part : 0;
        if (part != 0 && from - 1 >= 0) v |= words[from - 1] >> (64 - part);
        words[i] = v;
    }
}

// The count of leading zero bits of the whole significand, 64 Count if all are zero.
template <std::size_t Count>
int leading_zeros(const std::array<std::uint64_t, Count>& words) {
    for (int i = int(Count) - 1; i >= 0; --i)
        if (words[i] != 0) return (int(Count) - 1 - i) * 64 + std::countl_zero(words[i]);
    return int(Count) * 64;
}

// a with its significand words[0..Limbs] of Limbs + 1 words (one guard word below),
// normalized and truncated.
template <int Limbs>
WideFloat<Limbs> normalized(std::array<std::uint64_t, Limbs + 1>& words, std::int32_t exponent,
                            bool negative) {
    WideFloat<Limbs> r{};
    const int zeros = leading_zeros(words);
    if (zeros == 64 * (Limbs + 1)) return r;
    if (zeros > 0) shift_left(words, zeros);
    for (int i = 0; i < Limbs; ++i) r.word[i] = words[i + 1];
    r.exponent = exponent - zeros;
    r.negative = negative;
    return r;
}

// The leading words of the product of two significands: words [0, 2 Limbs) of the full
// product, but partial products that reach no higher than word Limbs - 3 are left out
// (with their carries they stay below the lowest bits that any caller keeps).
template <int Limbs, std::size_t Size>
inline void multiply_significands(const std::array<std::uint64_t, Limbs>& a,
                                  const std::array<std::uint64_t, Limbs>& b,
                                  std::array<std::uint64_t, Size>& product) {
    static_assert(Size >= 2 * Limbs);
    for (int i = 0; i < Limbs; ++i) {
        std::uint64_t carry = 0;
        for (int k = (Limbs - 3 - i > 0 ? Limbs - 3 - i : 0); k < Limbs; ++k) {
            std::uint64_t high, low;
            multiply_words(a[i], b[k], high, low);
            // product[i + k] + low + carry < 2^128 - high 2^64: the carry out fits a word.
            std::uint64_t c = 0;
            const std::uint64_t s = add_words(product[i + k], low, c);
            const std::uint64_t t = s + carry;
            c += t < s;
            product[i + k] = t;
            carry = high + c;
        }
        product[i + Limbs] = carry;
    }
}

// |a| < |b| for nonzero a, b.
template <int Limbs>
bool magnitude_below(const WideFloat<Limbs>& a, const WideFloat<Limbs>& b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent;
    for (int i = Limbs - 1; i >= 0; --i)
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i];
    return false;
}

}  // namespace detail

template <int Limbs>
WideFloat<Limbs> operator-(WideFloat<Limbs> a) {
    if (!a.is_zero()) a.negative = !a.negative;
    return a;
}

template <int Limbs>
WideFloat<Limbs> operator+(const WideFloat<Limbs>& x, const WideFloat<Limbs>& y) {
    if (x.is_zero()) return y;
    if (y.is_zero()) return x;
    const bool swap = detail::magnitude_below(x, y);
    const WideFloat<Limbs>& a = swap ? y : x;  // the larger in magnitude
    const WideFloat<Limbs>& b = swap ? x : y;
    const std::int64_t shift = std::int64_t(a.exponent) - b.exponent;
    if (shift > 64 * Limbs + 1) return a;

    // Both significands with a guard word below; b moved right by shift bits.
    std::array<std::uint64_t, Limbs + 1> wa{}, wb{};
    for (int i = 0; i < Limbs; ++i) wa[i + 1] = a.word[i];
    const int whole = int(shift / 64), part = int(shift % 64);
    for (int i = 0; i <= Limbs; ++i) {
        const int from = i + whole;  // word of b's guarded significand moving to i
        std::uint64_t v = 0;
        if (from <= Limbs && from >= 1) v = b.word[from - 1] >> part;
        if (part != 0 && from + 1 <= Limbs && from + 1 >= 1)
            v |= b.word[from] << (64 - part);
        wb[i] = v;
    }

    if (a.negative == b.negative) {
        std::array<std::uint64_t, Limbs + 1> sum{};
        std::uint64_t carry = 0;
        for (int i = 0; i <= Limbs; ++i) sum[i] = detail::add_words(wa[i], wb[i], carry);
        WideFloat<Limbs> r;
        r.negative = a.negative;
        if (carry != 0) {
            // One bit more: bring the carry in on top and drop the lowest bit.
            for (int i = 0; i < Limbs - 1; ++i) r.word[i] = (sum[i + 1] >> 1) | (sum[i + 2] << 63);
            r.word[Limbs - 1] = (sum[Limbs] >> 1) | (std::uint64_t(1) << 63);
            r.exponent = a.exponent + 1;
        } else {
            for (int i = 0; i < Limbs; ++i) r.word[i] = sum[i + 1];
            r.exponent = a.exponent;
        }
        return r;
    }
    std::array<std::uint64_t, Limbs + 1> difference{};
    std::uint64_t borrow = 0;
    for (int i = 0; i <= Limbs; ++i) difference[i] = detail::subtract_words(wa[i], wb[i], borrow);
    return detail::normalized<Limbs>(difference, a.exponent, a.negative);
}

template <int Limbs>
WideFloat<Limbs> operator-(const WideFloat<Limbs>& a, const WideFloat<Limbs>& b) {
    return a + (-b);
}

template <int Limbs>
WideFloat<Limbs> operator*(const WideFloat<Limbs>& a, const WideFloat<Limbs>& b) {
    if (a.is_zero() || b.is_zero()) return {};
    std::array<std::uint64_t, 2 * Limbs> full{};
    detail::multiply_significands<Limbs>(a.word, b.word, full);
    // The product of two significands in [1/2, 1) lies in [1/4, 1): its top bit is one of
    // two.
    WideFloat<Limbs> r;
    r.negative = a.negative != b.negative;
    if ((full[2 * Limbs - 1] >> 63) != 0) {
        for (int i = 0; i < Limbs; ++i) r.word[i] = full[Limbs + i];
        r.exponent = a.exponent + b.exponent;
    } else {
        for (int i = 0; i < Limbs; ++i)
            r.word[i] = (full[Limbs + i] << 1) | (full[Limbs - 1 + i] >> 63);
        r.exponent = a.exponent + b.exponent - 1;
    }
    return r;
}

template <int Limbs>
WideFloat<Limbs>& operator+=(WideFloat<Limbs>& a, const WideFloat<Limbs>& b) { return a = a + b; }
template <int Limbs>
WideFloat<Limbs>& operator-=(WideFloat<Limbs>& a, const WideFloat<Limbs>& b) { return a = a - b; }
template <int Limbs>
WideFloat<Limbs>& operator*=(WideFloat<Limbs>& a, const WideFloat<Limbs>& b) { return a = a * b; }

template <int Limbs>
bool operator==(const WideFloat<Limbs>& a, const WideFloat<Limbs>& b) {
    return a.word == b.word && a.exponent == b.exponent && a.negative == b.negative;
}

// 1 / b, by Newton's iteration from the double reciprocal of the leading word, each step
// doubling the bits that are right.
template <int Limbs>
WideFloat<Limbs> reciprocal(const WideFloat<Limbs>& b) {
    // b = s 2^(e - 64 Limbs) with s / 2^(64 Limbs) in [1/2, 1): start from 1 / that fraction.
    const double leading = std::ldexp(double(b.word[Limbs - 1]), -64);
    WideFloat<Limbs> x(1.0 / leading);
    x.exponent -= b.exponent;
    x.negative = b.negative;
    const WideFloat<Limbs> one(1.0);
    for (int good_bits = 50; good_bits < 64 * Limbs + 8; good_bits *= 2) x = x + x * (one - b * x);
    return x;
}

template <int Limbs>
WideFloat<Limbs> operator/(const WideFloat<Limbs>& a, const WideFloat<Limbs>& b) {
    return a * reciprocal(b);
}

// The value rounded to the nearest double (ties to even).
template <int Limbs>
double to_double(const WideFloat<Limbs>& a) {
    if (a.is_zero()) return 0.0;
    const std::uint64_t top = a.word[Limbs - 1];
    std::uint64_t significand = top >> 11;
    const std::uint64_t rest = top & 0x7ff;
    bool sticky = false;
    for (int i = 0; i < Limbs - 1; ++i) sticky = sticky || a.word[i] != 0;
    if (rest > 0x400 || (rest == 0x400 && (sticky || (significand & 1) != 0))) ++significand;
    const double magnitude = std::ldexp(double(significand), a.exponent - 53);
    return a.negative ? -magnitude : magnitude;
}

// floor(a) for 0 <= a < 2^31.
template <int Limbs>
int floor_to_int(const WideFloat<Limbs>& a) {
    if (a.is_zero() || a.exponent <= 0) return 0;
    return int(a.word[Limbs - 1] >> (64 - a.exponent));
}

// n d without rounding (53 + 32 bits fit in two words).
template <int Limbs>
WideFloat<Limbs> exact_product(int n, double d) {
    return WideFloat<Limbs>(n) * WideFloat<Limbs>(d);
}

}  // namespace vlx::wide

namespace vlx::wide {

// sum_{j < count} x[j] y[-j] (y runs backwards), the products summed in fixed point: an
// accumulator of Limbs + 2 words whose lowest bit lies 64 (Limbs + 2) - 11 bits below the
// largest product, so that the sum loses nothing to cancellation beyond that and is
// rounded to the format once, at the end.
template <int Limbs>
WideFloat<Limbs> dot_reversed(const WideFloat<Limbs>* x, const WideFloat<Limbs>* y, int count) {
    constexpr int words = Limbs + 2;
    std::int64_t top_exponent = INT64_MIN;
    for (int j = 0; j < count; ++j)
        if (!x[j].is_zero() && !y[-j].is_zero())
            top_exponent = std::max(top_exponent, std::int64_t(x[j].exponent) + y[-j].exponent);
    if (top_exponent == INT64_MIN) return {};

    std::array<std::uint64_t, words> sum{};  // two's complement
    for (int j = 0; j < count; ++j) {
        const WideFloat<Limbs>& u = x[j];
        const WideFloat<Limbs>& v = y[-j];
        if (u.is_zero() || v.is_zero()) continue;
        // The product's 2 Limbs words, moved right by shift bits onto the accumulator.
        const std::int64_t shift =
            64 * Limbs - 117 + (top_exponent - (std::int64_t(u.exponent) + v.exponent));
        if (shift >= 128 * Limbs) continue;
        // Zeros above the product let the move below read past it without a test.
        std::array<std::uint64_t, 2 * Limbs + words + 1> product{};
        detail::multiply_significands<Limbs>(u.word, v.word, product);
        const int whole = int(shift / 64), part = int(shift % 64);
        // Added as it is, or subtracted as its complement plus one.
        const std::uint64_t flip = (u.negative == v.negative) ? 0 : ~std::uint64_t(0);
        std::uint64_t c = flip & 1;
        for (int i = 0; i < words; ++i) {
            // The upper neighbour's bits, shifted in two steps so that part = 0 gives 0.
            const std::uint64_t moved =
                (product[i + whole] >> part) | ((product[i + whole + 1] << 1) << (63 - part));
            sum[i] = detail::add_words(sum[i], moved ^ flip, c);
        }
    }

    // Back to sign and magnitude; the accumulator's lowest bit weighs
    // 2^(top_exponent + 11 - 64 words).
    const bool negative = (sum[words - 1] >> 63) != 0;
    if (negative) {
        std::uint64_t c = 1;
        for (int i = 0; i < words; ++i) sum[i] = detail::add_words(~sum[i], 0, c);
    }
    const int zeros = detail::leading_zeros(sum);
    if (zeros == 64 * words) return {};
    detail::shift_left(sum, zeros);
    WideFloat<Limbs> r;
    for (int i = 0; i < Limbs; ++i) r.word[i] = sum[i + 2];
    r.exponent = std::int32_t(top_exponent + 11 - zeros);
    r.negative = negative;
    return r;
}

}  // namespace vlx::wide
