#pragma once
#include "frame/exports.h"
#include "frame/word.h"

// GETIFA presets the caller's failure indicator to -1 and, on the first call of the
// process only, prepares the message file that collects the module's messages.
extern "C" void vlx_GETIFA(int* ifail) VLX_EXPORTED_AS("GETIFA");

namespace vlx {

// 1 until the first GETIFA call of the process starts preparing the message file.
extern int message_file_pending;

void prepare_message_file();

// The whole cost of GETIFA after the first call: one store and one flag test.
// True while the message file is still to be prepared.
inline bool preset_ifail_first_time(int* ifail) {
    *ifail = -1;
    return message_file_pending != 0;
}

inline void preset_ifail(int* ifail) {
    if (preset_ifail_first_time(ifail)) prepare_message_file();
}

// A pass-through call: preset IFAIL, then call the module routine with the words.
// The first call of the process takes the out-of-line road that prepares the message
// file first, so that every later call is a store, a flag test and a jump, with no
// registers saved or arguments copied around the preparation.
template <auto Routine, class... Words>
VLX_NOINLINE auto prepare_then_call(Words... words) {
    prepare_message_file();
    return Routine(words...);
}

template <auto Routine, class... Words>
inline auto call_with_preset(Word ifail, Words... words) {
    if (preset_ifail_first_time(address_of<int>(ifail)))
        return prepare_then_call<Routine>(words...);
    return Routine(words...);
}

}  // namespace vlx
