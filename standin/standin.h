#pragma once
// Inside of the stand-in module: every generated entry point hands its argument
// words to enter(), which records the call and then replies, scripted or real.
#include <bit>
#include <cstdint>
#include <string>

#include "frame/word.h"
#include "standin/standin_api.h"

namespace standin {

struct RoutineInfo {
    const char* name;
    int words;
    int ifail_place;  // 0: none
};
extern const RoutineInfo routine_table[];
extern const int routine_count;

// One call as a real implementation sees it.
class Call {
public:
    Call(const RoutineInfo& routine, const Word* words) : routine_(routine), words_(words) {}
    const char* name() const { return routine_.name; }
    template <class T>
    T* at(int place) const { return vlx::address_of<T>(words_[place - 1]); }
    int integer(int place) const { return *at<int>(place); }
    double real(int place) const { return *at<double>(place); }
    std::int64_t length(int place) const { return words_[place - 1]; }
    // The text at place with its length at length_place, trailing blanks removed.
    std::string text(int place, int length_place) const;
    int ifail_on_entry() const { return ifail_on_entry_; }
    void set_ifail_on_entry(int value) { ifail_on_entry_ = value; }

    void succeed() { set_ifail(0); }
    // Sets the failure code and, unless the caller asked for quiet (indicator 1 on
    // entry), writes one line naming the routine and the code to the error unit.
    void fail(int code, const std::string& reason);

    void return_real(double value) { result_bits = std::bit_cast<std::uint64_t>(value); }
    void return_integer(int value) { result_bits = static_cast<std::uint64_t>(value); }
    std::uint64_t result_bits = 0;

private:
    void set_ifail(int value) {
        if (routine_.ifail_place != 0) *at<int>(routine_.ifail_place) = value;
    }
    const RoutineInfo& routine_;
    const Word* words_;
    int ifail_on_entry_ = 0;
};

using Implementation = void (*)(Call&);

// Registers the working implementation of a routine; the others only record.
struct Register {
    Register(const char* routine, Implementation implementation);
};
#define STANDIN_ROUTINE(NAME)                                              \
    static void real_##NAME(standin::Call& call);                          \
    static const standin::Register register_##NAME(#NAME, real_##NAME);    \
    static void real_##NAME(standin::Call& call)

std::uint64_t enter(int routine, const Word* words);

inline double as_real(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Fortran-style units of the message routines.
void write_record(int unit, const std::string& record);
int error_unit();

}  // namespace standin
