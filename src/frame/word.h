#pragma once
#include <cstdint>

// One argument slot of the host's calling convention: an address, or a character
// length passed by value. Both travel in the same 64-bit integer register or stack slot,
// so forwarding code can hand any argument on without knowing which it is.
using Word = std::intptr_t;

namespace vlx {

template <class T>
inline Word word_of(T* address) {
    return reinterpret_cast<Word>(address);
}

template <class T>
inline T* address_of(Word word) {
    return reinterpret_cast<T*>(word);
}

}  // namespace vlx
