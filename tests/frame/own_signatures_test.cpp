// The entries in front of the routines done here call them by argument words, with the
// result kind that own_exports.tab gives; a row that disagrees with the routine's own
// declaration would hand back garbage silently. The argument reference of
// docs/routines.md (own_arguments.tab) is a promise to the host's programmers about each
// argument's type and whether it is written. Both are checked here, at compile time,
// against every declaration of src/<subsystem>/ (all_subsystem_headers.h includes them all).
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "all_subsystem_headers.h"
#include "frame/getifa.h"
#include "frame/word.h"
#include "own_arguments.h"
#include "own_signatures.h"

namespace {

template <class Result, class... Arguments>
constexpr int argument_count(Result (*)(Arguments...)) {
    return sizeof...(Arguments);
}

template <class Result, class... Arguments>
Result result_of(Result (*)(Arguments...));

// Each argument travels as one word: an address, or a 64-bit length by value.
template <class Result, class... Arguments>
constexpr bool every_argument_a_word(Result (*)(Arguments...)) {
    return (... && (std::is_pointer_v<Arguments> ||
                    (std::is_integral_v<Arguments> && sizeof(Arguments) == 8)));
}
template <class Result>
constexpr bool every_argument_a_word(Result (*)()) {
    return true;
}

// A routine with fixed lengths may declare the lengths that the host passes anyway, as
// long as it reads none of them: the entry hands on only the words before them.
#define VLX_CHECK_OWN_ROUTINE(symbol, result, words, unread)                                \
    static_assert(std::is_same_v<decltype(result_of(&symbol)), result>,                     \
                  #symbol ": the result kind in own_exports.tab is not the declared one");  \
    static_assert(argument_count(&symbol) == words ||                                       \
                      argument_count(&symbol) == words + unread,                            \
                  #symbol ": own_exports.tab gives another count of arguments and lengths"); \
    static_assert(every_argument_a_word(&symbol), #symbol ": an argument that is not a word");
VLX_OWN_ROUTINES(VLX_CHECK_OWN_ROUTINE)

// The types and directions of own_arguments.tab, as tags.
namespace kind {
struct integer {};
struct real {};
struct flag {};
struct character {};
struct procedure {};
struct any {};
struct length {};
}  // namespace kind
namespace direction {
struct in {};
struct out {};
struct inout {};
struct on {};
}  // namespace direction

template <class Function>
struct parameters_of;
template <class Result, class... Arguments>
struct parameters_of<Result (*)(Arguments...)> {
    using type = std::tuple<Arguments...>;
};
template <auto function, int place>
using parameter_t = std::tuple_element_t<place - 1, typename parameters_of<decltype(function)>::type>;

template <class P, class T>
constexpr bool points_to = std::is_pointer_v<P> && std::is_same_v<std::remove_const_t<std::remove_pointer_t<P>>, T>;

template <class P>
constexpr bool of_kind(kind::integer) { return points_to<P, std::int32_t>; }
template <class P>
constexpr bool of_kind(kind::flag) { return points_to<P, std::int32_t>; }
template <class P>
constexpr bool of_kind(kind::real) { return points_to<P, double> && sizeof(double) == 8; }
template <class P>
constexpr bool of_kind(kind::character) { return points_to<P, char>; }
template <class P>
constexpr bool of_kind(kind::procedure) {
    return std::is_pointer_v<P> && std::is_function_v<std::remove_pointer_t<P>>;
}
template <class P>
constexpr bool of_kind(kind::any) { return std::is_same_v<P, Word>; }
template <class P>
constexpr bool of_kind(kind::length) { return std::is_same_v<P, std::int64_t>; }

// Written arguments are never declared const; one handed on may travel as a plain word.
template <class P, class Kind>
constexpr bool fits(Kind k, direction::in) { return of_kind<P>(k); }
template <class P, class Kind>
constexpr bool fits(Kind k, direction::out) {
    return of_kind<P>(k) && std::is_pointer_v<P> && !std::is_const_v<std::remove_pointer_t<P>>;
}
template <class P, class Kind>
constexpr bool fits(Kind k, direction::inout) { return fits<P>(k, direction::out{}); }
template <class P, class Kind>
constexpr bool fits(Kind k, direction::on) { return of_kind<P>(k) || std::is_same_v<P, Word>; }

#define VLX_CHECK_OWN_ARGUMENT(symbol, place, type, way)                                     \
    static_assert(fits<parameter_t<&symbol, place>>(kind::type{}, direction::way{}),        \
                  #symbol ": argument " #place " is declared otherwise than own_arguments.tab " \
                  "gives it (" #type ", " #way ")");
VLX_OWN_ARGUMENTS(VLX_CHECK_OWN_ARGUMENT)

}  // namespace

TEST(OwnExports, EveryRowAgreesWithTheRoutinesDeclaration) {
    // The checks are the static assertions above; this case exists so that the build of
    // this file is part of the test run.
    SUCCEED();
}
