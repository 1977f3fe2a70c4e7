// Small pieces shared by the argument checks of the kernel units. Each failing test
// raises the argument error with minus the argument's one-based position.
#ifndef VEXA_BASIC_ARGUMENTCHECKS_H
#define VEXA_BASIC_ARGUMENTCHECKS_H

#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <cctype>

namespace vexa {

// Upper-cases an option letter in place and requires it to be one of `set`.
inline void checkLetter(char& letter, const char* set, int position) {
    letter = toUpper(letter);
    if (!isOneOf(letter, set)) throwArgumentError(-position);
}

inline void checkNotNegative(int size, int position) {
    if (size < 0) throwArgumentError(-position);
}

inline void checkNotNull(const void* pointer, int position) {
    if (pointer == nullptr) throwArgumentError(-position);
}

// A leading dimension of at least max(1, rows).
inline void checkLeadingDimension(int ld, int rows, int position) {
    if (ld < std::max(1, rows)) throwArgumentError(-position);
}

}  // namespace vexa

#endif
