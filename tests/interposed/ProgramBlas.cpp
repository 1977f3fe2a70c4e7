#include "ProgramBlas.h"

#include "vexa.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace programblas {
namespace {

std::mutex mutex;
std::map<std::string, long> counts;  // guarded by mutex
std::atomic<bool> forwardSgemm{false};

void count(const char* routine) {
    std::lock_guard<std::mutex> lock(mutex);
    ++counts[routine];
}

// The object holding this program's code.
const void* programBase() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&count), &info) ? info.dli_fbase : nullptr;
}

}  // namespace

std::string calledRoutines() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string list;
    for (const auto& [routine, n] : counts)
        list += (list.empty() ? "" : ", ") + routine + " x" + std::to_string(n);
    return list;
}

long calls(const std::string& routine) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = counts.find(routine);
    return it == counts.end() ? 0 : it->second;
}

void resetCalls() {
    std::lock_guard<std::mutex> lock(mutex);
    counts.clear();
}

void forwardSgemmToLibrary(bool on) { forwardSgemm = on; }

bool definedByProgram(const char* routine) {
    void* found = dlsym(RTLD_DEFAULT, routine);
    Dl_info info{};
    return found && dladdr(found, &info) && info.dli_fbase == programBase();
}

}  // namespace programblas

// Every routine but sgemm_, with no parameters: none of them reads its arguments (the
// caller's registers and stack are the caller's to clean up).
#define PROGRAMBLAS_ROUTINES(X)                                                                                  \
    X(scopy_) X(dcopy_) X(ccopy_) X(zcopy_) X(sswap_) X(dswap_) X(cswap_) X(zswap_)                               \
    X(saxpy_) X(daxpy_) X(caxpy_) X(zaxpy_) X(sscal_) X(dscal_) X(cscal_) X(zscal_) X(csscal_) X(zdscal_)         \
    X(srot_) X(drot_) X(csrot_) X(zdrot_) X(sdot_) X(ddot_) X(cdotu_) X(cdotc_) X(zdotu_) X(zdotc_)               \
    X(sgemv_) X(dgemv_) X(cgemv_) X(zgemv_) X(strmv_) X(dtrmv_) X(ctrmv_) X(ztrmv_)                               \
    X(stbsv_) X(dtbsv_) X(ctbsv_) X(ztbsv_) X(ssymv_) X(dsymv_) X(chemv_) X(zhemv_)                               \
    X(sger_) X(dger_) X(cgeru_) X(cgerc_) X(zgeru_) X(zgerc_) X(ssyr2_) X(dsyr2_) X(cher2_) X(zher2_)             \
    X(dgemm_) X(cgemm_) X(zgemm_) X(ssymm_) X(dsymm_) X(csymm_) X(zsymm_) X(chemm_) X(zhemm_)                     \
    X(ssyrk_) X(dsyrk_) X(csyrk_) X(zsyrk_) X(cherk_) X(zherk_)                                                   \
    X(ssyr2k_) X(dsyr2k_) X(csyr2k_) X(zsyr2k_) X(cher2k_) X(zher2k_)                                             \
    X(strmm_) X(dtrmm_) X(ctrmm_) X(ztrmm_) X(strsm_) X(dtrsm_) X(ctrsm_) X(ztrsm_)

#define PROGRAMBLAS_COUNTER(name) \
    extern "C" void name() { programblas::count(#name); }
PROGRAMBLAS_ROUTINES(PROGRAMBLAS_COUNTER)
#undef PROGRAMBLAS_COUNTER

extern "C" void sgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const float* alpha, const float* a, const int* lda, const float* b, const int* ldb,
                       const float* beta, float* c, const int* ldc, std::size_t, std::size_t) {
    programblas::count("sgemm_");
    if (programblas::forwardSgemm)
        vexaSgemm(*transa, *transb, *m, *n, *k, *alpha, a, *lda, b, *ldb, *beta, c, *ldc);
}
