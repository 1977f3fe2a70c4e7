// Argument checks of the norm entry points (the device norm routines make none). Each
// upper-cases its letters in place and raises the argument error of the first failing
// argument.
#ifndef VEXA_AUXAPI_NORMCHECKS_H
#define VEXA_AUXAPI_NORMCHECKS_H

namespace vexa {

// norm not in "M1OIFE" -1; uplo not in "UL" -2; n < 0 -3; result null -6; nothing more
// when n is 0; A null -4; lda < max(1, n) -5.
void lanheCheckArgs(char* norm, char* uplo, int n, const void* A, int lda, const void* result);

// norm not in "M1OIFE" -1; m < 0 -2; n < 0 -3; result null -6; nothing more when m or n
// is 0; A null -4; lda < max(1, m) -5.
void langeCheckArgs(char* norm, int m, int n, const void* A, int lda, const void* result);

}  // namespace vexa

#endif
