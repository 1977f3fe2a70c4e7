/*
 * Counts calls to Fortran BLAS symbols that this program itself defines, so that a test can tell
 * which of them were reached. The exported stubs record their own name in one table, which the
 * query and reset functions read or clear under the same mutex. Only sgemm_ can go further and
 * compute, depending on an atomic switch read outside that mutex.
 */
#include "ProgramBlas.h"

#include "cublas_host_blas_names.h"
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
    // The address of count, a function local to this source, makes dladdr report the load base of
    // the object containing it.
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
    // Uses find because operator[] would insert a zero entry, which calledRoutines would then list
    // as "x0".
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

// Every routine but sgemm_ is defined with no parameters: none of them reads its
// arguments (the caller's registers and stack are the caller's to clean up).
#define PROGRAMBLAS_COUNTER(name) \
    extern "C" void name() { programblas::count(#name); }
GPUSIM_HOST_BLAS_ROUTINES_BUT_SGEMM(PROGRAMBLAS_COUNTER)
#undef PROGRAMBLAS_COUNTER

extern "C" void sgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                       const float* alpha, const float* a, const int* lda, const float* b, const int* ldb,
                       const float* beta, float* c, const int* ldc, std::size_t, std::size_t) {
    // Counted before the switch is looked at, so a forwarded call counts too.
    programblas::count("sgemm_");
    if (programblas::forwardSgemm)
        vexaSgemm(*transa, *transb, *m, *n, *k, *alpha, a, *lda, b, *ldb, *beta, c, *ldc);
}
