// The kernels that prepare a Hessenberg reduction's reflectors for the generation of Q:
// the reflector vectors move one column to the right, and the columns outside
// ilo + 1..ihi become unit columns, as LAPACK's xORGHR does before its xORGQR call.
#ifndef VEXA_EV_ORGHRSHIFTVECTORS_H
#define VEXA_EV_ORGHRSHIFTVECTORS_H

namespace vexa {

// Queues the three kernels on the default stream (one thread per row for the shift,
// one thread for each set of unit columns); n >= 1, indices one-based.
template <class T>
void ORGHR_ShiftVectors(int n, int ilo, int ihi, T* A, int lda);

}  // namespace vexa

#endif
