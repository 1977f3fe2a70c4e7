// Loads the device's own instance of OpenBLAS and finds the device BLAS's routines in it.
//
// The instance is the OpenBLAS object the platform is linked against, found by name among
// the objects the platform depends on (never the program or what it preloads: a handle on
// the platform's own library searches only that library and its dependencies), and loaded
// again with dlmopen into a new link namespace. There it has its own copies of its
// dependencies and its own state: a thread count and thread server that only the device
// sets, and internal calls that bind within that namespace, never to the process's copy.
#include "cublas_host_blas.h"

#include <dlfcn.h>

#include <optional>

namespace gpusim {
namespace hostblas {
namespace {

// The file of the loaded object holding `address`, nullptr when none does.
const char* fileHolding(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info)) return nullptr;
    return info.dli_fname;
}

// A new instance of the OpenBLAS the platform is linked against, in a namespace of its
// own; nullptr when it cannot be loaded. Never closed: the device's routines live in it
// for the life of the process.
void* ownOpenBlas() {
    const char* platformFile = fileHolding(reinterpret_cast<const void*>(&ownOpenBlas));
    void* platform = platformFile ? dlopen(platformFile, RTLD_NOLOAD | RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!platform) return nullptr;
    const char* openBlasFile = fileHolding(dlsym(platform, "openblas_get_config"));
    dlclose(platform);
    return openBlasFile ? dlmopen(LM_ID_NEWLM, openBlasFile, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

template <class F>
bool find(void* object, const char* name, F*& routine) {
    routine = reinterpret_cast<F*>(dlsym(object, name));
    return routine != nullptr;
}

std::optional<Routines> bind() {
    void* object = ownOpenBlas();
    if (!object) return std::nullopt;
    Routines routines{};
    bool found = true;
#define GPUSIM_FIND(name) found = find(object, #name, routines.name) && found;
    GPUSIM_HOST_BLAS_ROUTINES(GPUSIM_FIND)
    GPUSIM_FIND(openblas_set_num_threads)
    GPUSIM_FIND(openblas_get_num_threads)
#undef GPUSIM_FIND
    if (!found) return std::nullopt;
    // Each call runs on the thread that makes it: the device's workers are its cores.
    routines.openblas_set_num_threads(1);
    return routines;
}

}  // namespace

const Routines* bound() {
    static const std::optional<Routines> routines = bind();
    return routines ? &*routines : nullptr;
}

}  // namespace hostblas
}  // namespace gpusim
