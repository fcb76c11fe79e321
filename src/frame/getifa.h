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
inline void preset_ifail(int* ifail) {
    *ifail = -1;
    if (message_file_pending != 0) prepare_message_file();
}

inline void preset_ifail(Word ifail) {
    preset_ifail(address_of<int>(ifail));
}

}  // namespace vlx
