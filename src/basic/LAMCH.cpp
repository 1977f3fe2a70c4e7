/*
 * Evaluates one floating-point parameter on the GPU and returns it to the host. The launcher
 * allocates one device element, runs a single-thread kernel that writes to it, and copies the
 * value back before the element is freed. Complex types share the kernels of their real type.
 */
#include "basic/LAMCH.h"

#include "cudalib/KernelLaunch.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <cctype>
#include <limits>

// ---- Kernel ------------------------------------------------------------------------

// The parameters as LAPACK's lamch defines them for round-to-nearest arithmetic.
template <class R>
R machineParameter(char cmach) {
    using Limits = std::numeric_limits<R>;
    const R base = R(Limits::radix);
    // For float, epsilon() is 2^-23, so eps is 2^-24.
    const R eps = Limits::epsilon() * R(0.5);  // rounding: half an ulp of 1
    // The cast matters because toupper is undefined for negative char values other than EOF.
    switch (std::toupper(static_cast<unsigned char>(cmach))) {
        case 'E': return eps;
        case 'S': {
            R sfmin = Limits::min();
            const R small = R(1) / Limits::max();
            // Keeps 1 / sfmin from overflowing. For IEEE float 1 / max is about 2^-128, below min
            // = 2^-126, so min is returned unchanged.
            if (small >= sfmin) sfmin = small * (R(1) + eps);
            return sfmin;
        }
        case 'B': return base;
        case 'P': return eps * base;
        case 'N': return R(Limits::digits);
        case 'R': return R(1);
        case 'M': return R(Limits::min_exponent);
        case 'U': return Limits::min();
        case 'L': return R(Limits::max_exponent);
        case 'O': return Limits::max();
        default: return R(0);
    }
}

template <class R>
void lamch_k(const gpusim::Thread&, R* result, char cmach) {
    // one thread computes the parameter
    *result = machineParameter<R>(cmach);
}

// ---- Launcher ----------------------------------------------------------------------

namespace {

// One device element of R, freed on every way out.
template <class R>
class DeviceScalar {
public:
    DeviceScalar() {
        void* p = nullptr;
        // If this raises, the destructor does not run, as the object was never fully constructed.
        cudalib::checkCudaError(cudaMalloc(&p, sizeof(R)));
        ptr_ = static_cast<R*>(p);
    }
    ~DeviceScalar() { cudaFree(ptr_); }
    // A copy would free the same element twice.
    DeviceScalar(const DeviceScalar&) = delete;
    DeviceScalar& operator=(const DeviceScalar&) = delete;
    R* get() const { return ptr_; }

private:
    R* ptr_ = nullptr;
};

}  // namespace

template <class T>
vexa::RealOf<T> lamch(char cmach) {
    using R = vexa::RealOf<T>;
    vexa::assertOneOf(cmach, "ESBPNRMULO");
    DeviceScalar<R> result;
    cudalib::launchSingle<&lamch_k<R>>(result.get(), cmach);
    R value = R(0);
    // Blocks until the queued kernel has written the element; if the check raises, result still
    // frees it.
    cudalib::checkCudaError(cudaMemcpy(&value, result.get(), sizeof(R), cudaMemcpyDeviceToHost));
    return value;
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LAMCH_INSTANCE(T) template vexa::RealOf<T> lamch<T>(char);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LAMCH_INSTANCE)
#undef VEXA_LAMCH_INSTANCE

namespace {

// Two entries cover every instance, since the kernel depends only on the real type.
cudalib::KernelList lamchKernels() {
    cudalib::KernelList list;
    list.add<&lamch_k<float>>("lamch_k<float>");
    list.add<&lamch_k<double>>("lamch_k<double>");
    return list;
}

const cudalib::KernelUnit unit("basic/LAMCH", lamchKernels());

}  // namespace
