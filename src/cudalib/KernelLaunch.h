// The pattern every kernel unit of the library shares.
//
// Registration: a unit lists its kernel instances in a KernelList and hands it to one
// static KernelUnit, which registers the unit's code image and every instance with the
// CUDA runtime at load and unregisters the image at unload.
//
// Launch: a launcher configures the launch (no dynamic shared memory, default stream),
// sets up each argument at the next offset aligned for its type and launches. A failed
// configuration or argument set-up abandons the launch silently: the runtime keeps the
// error pending and the entry point's closing syncAndCheck reports it.
//
// Kernels find their element with the index rules of the launch maps (LaunchMaps.h).
#ifndef VEXA_CUDALIB_KERNELLAUNCH_H
#define VEXA_CUDALIB_KERNELLAUNCH_H

#include "runtime/Types.h"

#include <cuda_runtime.h>
#include <gpu_kernel.h>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace cudalib {

// ---- Names of kernel instances -----------------------------------------------------

template <class T>
struct KernelTypeName;
template <> struct KernelTypeName<float> { static constexpr const char* value = "float"; };
template <> struct KernelTypeName<double> { static constexpr const char* value = "double"; };
template <> struct KernelTypeName<vexa::Complex<float>> { static constexpr const char* value = "vexa::Complex<float>"; };
template <> struct KernelTypeName<vexa::Complex<double>> { static constexpr const char* value = "vexa::Complex<double>"; };
template <> struct KernelTypeName<float2> { static constexpr const char* value = "float2"; };
template <> struct KernelTypeName<double2> { static constexpr const char* value = "double2"; };
template <> struct KernelTypeName<int> { static constexpr const char* value = "int"; };
template <> struct KernelTypeName<unsigned int> { static constexpr const char* value = "unsigned int"; };
template <> struct KernelTypeName<char> { static constexpr const char* value = "char"; };
template <> struct KernelTypeName<unsigned char> { static constexpr const char* value = "unsigned char"; };

template <class T>
inline const char* typeName() { return KernelTypeName<T>::value; }

// "base<a, b, ...>": the name an instance is registered (and counted) under, for every
// kernel of the library. A list that ends in a template of its own closes with a space
// between the two brackets: "MakeRealSingle_k<vexa::Complex<float> >".
inline std::string instanceName(const char* base, std::initializer_list<const char*> templateArgs) {
    std::string name(base);
    const char* separator = "<";
    for (const char* arg : templateArgs) {
        name += separator;
        name += arg;
        separator = ", ";
    }
    if (templateArgs.size() != 0) name += name.back() == '>' ? " >" : ">";
    return name;
}

// Calls f(T{}) for each of the library's four element types; units use it to list the
// instances of a kernel template.
template <class F>
void forEachElementType(F&& f) {
    f(float{});
    f(double{});
    f(vexa::Complex<float>{});
    f(vexa::Complex<double>{});
}

// ---- Registration ------------------------------------------------------------------

// The kernel instances of one unit.
class KernelList {
public:
    template <auto Fn>
    void add(std::string name, std::size_t sharedBytes = 0) {
        names_.push_back(std::move(name));
        entries_.push_back(gpusim::kernel<Fn>(names_.back().c_str(), sharedBytes));
    }
    // The same under the name instanceName(base, templateArgs).
    template <auto Fn>
    void add(const char* base, std::initializer_list<const char*> templateArgs, std::size_t sharedBytes = 0) {
        add<Fn>(instanceName(base, templateArgs), sharedBytes);
    }
    std::size_t size() const { return entries_.size(); }

private:
    friend class KernelUnit;
    std::deque<std::string> names_;  // a deque keeps the names in place as it grows
    std::vector<gpusim::KernelEntry> entries_;
};

// One unit's registration with the CUDA runtime, held by a static object of the unit:
// the image and its kernels are registered when it is built (at load) and the image is
// unregistered when it is destroyed (at unload).
class KernelUnit {
public:
    KernelUnit(const char* unitName, KernelList kernels) : list_(std::move(kernels)) {
        for (std::size_t k = 0; k < list_.entries_.size(); ++k) list_.entries_[k].deviceName = list_.names_[k].c_str();
        image_ = gpusim::KernelImage{unitName, list_.entries_.data(), list_.entries_.size()};
        handle_ = __cudaRegisterFatBinary(&image_);
        for (const gpusim::KernelEntry& entry : list_.entries_) {
            char* name = const_cast<char*>(entry.deviceName);
            __cudaRegisterFunction(handle_, static_cast<const char*>(entry.hostKey), name, name, -1, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
        }
    }
    ~KernelUnit() {
        if (handle_ != nullptr) __cudaUnregisterFatBinary(handle_);
    }
    KernelUnit(const KernelUnit&) = delete;
    KernelUnit& operator=(const KernelUnit&) = delete;

private:
    KernelList list_;
    gpusim::KernelImage image_{};
    void** handle_ = nullptr;
};

// The list of a unit whose kernel templates run over the element type:
// addInstances(list, T{}) adds the instances for T, for each of the four element types.
template <class F>
KernelList elementTypeKernels(F&& addInstances) {
    KernelList list;
    forEachElementType([&](auto tag) { addInstances(list, tag); });
    return list;
}

// ---- Launch ------------------------------------------------------------------------

namespace detail {

template <auto Fn>
struct KernelParams;
template <class Ctx, class... P, void (*Fn)(Ctx, P...)>
struct KernelParams<Fn> {
    using type = std::tuple<std::decay_t<P>...>;
};

inline bool isEmpty(const dim3& d) { return d.x == 0 || d.y == 0 || d.z == 0; }

template <class P>
bool setupArgument(const P& value, std::size_t& offset) {
    offset = (offset + alignof(P) - 1) / alignof(P) * alignof(P);
    const bool ok = cudaSetupArgument(&value, sizeof(P), offset) == cudaSuccess;
    offset += sizeof(P);
    return ok;
}

}  // namespace detail

// Launches kernel Fn over grid x block with the given arguments, converted to the
// kernel's parameter types. An empty geometry launches nothing; a refused configuration
// or argument set-up abandons the launch silently (the error stays pending).
template <auto Fn, class... Args>
void launchKernel(dim3 grid, dim3 block, Args&&... args) {
    using Params = typename detail::KernelParams<Fn>::type;
    static_assert(std::tuple_size_v<Params> == sizeof...(Args), "argument count differs from the kernel's");
    if (detail::isEmpty(grid) || detail::isEmpty(block)) return;
    if (cudaConfigureCall(grid, block, 0, nullptr) != cudaSuccess) return;
    const Params values(std::forward<Args>(args)...);
    std::size_t offset = 0;
    const bool ready =
        std::apply([&offset](const auto&... v) { return (detail::setupArgument(v, offset) && ...); }, values);
    if (!ready) return;
    cudaLaunch(gpusim::kernelKey<Fn>());
}

// The same with the geometry of a launch map: its block first, then its grid.
template <auto Fn, class Map, class... Args>
void launchOnMap(const Map& map, Args&&... args) {
    const dim3 block = map.block();
    const dim3 grid = map.grid();
    launchKernel<Fn>(grid, block, std::forward<Args>(args)...);
}

// A single-element kernel: one block of one thread.
template <auto Fn, class... Args>
void launchSingle(Args&&... args) {
    launchKernel<Fn>(dim3(1, 1, 1), dim3(1, 1, 1), std::forward<Args>(args)...);
}

}  // namespace cudalib

#endif
