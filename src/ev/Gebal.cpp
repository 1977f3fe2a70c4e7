#include "ev/Gebal.h"

#include "cudalib/DeviceBoundBuffer.h"
#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Exceptions.h"

namespace vexa {

template <class T>
void gebal(char job, int n, T* A, int lda, int* ilo, int* ihi, RealOf<T>* scale) {
    // Host copies of the n x n matrix (leading dimension n) and of scale; the matrix is
    // read and written, scale only written.
    cudalib::DeviceBoundBuffer<T> a(dim3(static_cast<unsigned>(n), static_cast<unsigned>(n), 1), A, lda,
                                    cudalib::CopyBoth);
    cudalib::DeviceBoundBuffer<RealOf<T>> s(dim3(static_cast<unsigned>(n), 1, 1), scale, n,
                                            cudalib::CopyBackOnDestroy);
    int info = 0;
    fortran::gebal(fortran::Tag<T>{}, &job, &n, a.data(), &n, ilo, ihi, s.data(), &info, hostcall::kLetter);
    if (info != 0) throwInfoError(info);
    s.copyBack();
    a.copyBack();
}

#define VEXA_INSTANTIATE_GEBAL(T) template void gebal<T>(char, int, T*, int, int*, int*, RealOf<T>*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEBAL)
#undef VEXA_INSTANTIATE_GEBAL

}  // namespace vexa
