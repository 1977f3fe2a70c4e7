// Finds the device BLAS's routines in OpenBLAS alone. A handle on the platform's own
// library searches that library and the objects it depends on, never the program or
// what it preloads; there it finds OpenBLAS's openblas_get_config, and a handle on the
// object holding that one gives OpenBLAS's definitions of the routines.
#include "cublas_host_blas.h"

#include <dlfcn.h>

#include <optional>

namespace gpusim {
namespace hostblas {
namespace {

// A handle on the loaded object holding `address` (nullptr when none does). It is never
// closed: the object is one the platform depends on, loaded for the life of the process.
void* objectHolding(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname) return nullptr;
    return dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY | RTLD_LOCAL);
}

void* openBlas() {
    void* platform = objectHolding(reinterpret_cast<const void*>(&openBlas));
    return platform ? objectHolding(dlsym(platform, "openblas_get_config")) : nullptr;
}

template <class F>
bool find(void* object, const char* name, F*& routine) {
    routine = reinterpret_cast<F*>(dlsym(object, name));
    return routine != nullptr;
}

std::optional<Routines> bind() {
    void* object = openBlas();
    if (!object) return std::nullopt;
    Routines routines{};
    bool found = true;
#define GPUSIM_FIND(name) found = find(object, #name, routines.name) && found;
    GPUSIM_HOST_BLAS_ROUTINES(GPUSIM_FIND)
    GPUSIM_FIND(openblas_set_num_threads)
    GPUSIM_FIND(openblas_get_num_threads)
#undef GPUSIM_FIND
    if (!found) return std::nullopt;
    routines.threadsAtStart = routines.openblas_get_num_threads();
    return routines;
}

}  // namespace

const Routines* bound() {
    static const std::optional<Routines> routines = bind();
    return routines ? &*routines : nullptr;
}

}  // namespace hostblas
}  // namespace gpusim
