// The status frame of every numeric entry point, in device form and in host form, and
// the one staging helper through which a host form binds its arrays.
//
// A device form (array arguments in GPU memory):
//
//     template <class T>
//     vexaStatus deviceGetrf(int m, int n, T* a, int lda, int* ipiv) {
//         return vexa::deviceEntry<T>([&] {
//             checkGetrfArguments(m, n, lda, a, ipiv);
//             getrf<T>(m, n, a, lda, ipiv);
//         });
//     }
//
// A host form (array arguments in host memory) binds its arrays by mode and calls the
// device form of the same routine:
//
//     template <class T>
//     vexaStatus hostGetrf(int m, int n, T* a, int lda, int* ipiv) {
//         return vexa::hostEntry<T>([&](vexa::Staging& staging) {
//             checkGetrfArguments(m, n, lda, a, ipiv);
//             const auto dA = staging.matrix(m, n, a, lda, vexa::ReadWrite);
//             const auto dPiv = staging.vector(std::min(m, n), ipiv, vexa::Write);
//             return deviceGetrf<T>(m, n, dA.data, dA.ld, dPiv.data);
//         });
//     }
//
// T names the routine's precision letter: D and Z routines (double or
// vexa::Complex<double>, mixed-precision routines named that way included) are refused
// with status 4 when the device has no double precision.
#ifndef VEXA_RUNTIME_ENTRYFRAME_H
#define VEXA_RUNTIME_ENTRYFRAME_H

#include "cudalib/HostBoundMemory.h"
#include "cudalib/TransferMode.h"
#include "runtime/Exceptions.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"
#include "runtime/Types.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace vexa {

// Whether the routine of precision type T is a D or Z routine.
template <class T>
inline constexpr bool isDoublePrecisionRoutine = std::is_same_v<RealOf<T>, double>;

// ---- Staging ---------------------------------------------------------------------

// How a host form stages an array argument.
enum StagingMode : int {
    Absent = cudalib::NoTransfer,             // absent optional array: nothing allocated
    Workspace = cudalib::DeviceWorkspace,     // device workspace, no host counterpart
    Read = cudalib::CopyOnCreate,             // only read: uploaded
    Write = cudalib::CopyBackOnDestroy,       // only written: copied back
    ReadWrite = cudalib::CopyBoth,            // read and written: both
};

// What the device form receives for a staged matrix: null and 1 when nothing was
// allocated (absent or empty array).
template <class T>
struct DeviceMatrix {
    T* data;
    int ld;
};

// What the device form receives for a staged strided vector.
template <class T>
struct DeviceVector {
    T* data;
    int inc;
};

// Owns the device copies of one host-form call. Arrays are copied back in the reverse
// order of their staging: by copyBack() on the success path (a failure raised), or by
// the destructor while a failure is being reported (errors dropped).
class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging();

    // A rows x cols host matrix with leading dimension ld, on a padded device copy.
    // A Read array may be const: nothing is ever written to it.
    template <class T>
    DeviceMatrix<T> matrix(int rows, int cols, const T* host, int ld, StagingMode mode) {
        const auto& b = stage<cudalib::HostBoundMemory<T, BlasAllocator>>(dim3(extent(rows), extent(cols), 1),
                                                                           const_cast<T*>(host), ld, mode);
        return {b.deviceData(), b.deviceLd()};
    }

    // A matrix operand handed on to a device form whose check wants ld >= max(1, rows).
    // A null host array is staged as absent: the device form sees null and refuses it in
    // its own check, unless the problem is empty and the operand is not looked at. An
    // operand without a device copy (null or empty) gets ld = max(1, rows), so that an
    // empty operand of an accepted call is accepted again.
    template <class T>
    DeviceMatrix<T> operand(int rows, int cols, const T* host, int ld, StagingMode mode) {
        DeviceMatrix<T> staged = matrix(rows, cols, host, ld, host != nullptr ? mode : Absent);
        if (staged.data == nullptr) staged.ld = std::max(1, rows);
        return staged;
    }

    // A contiguous host vector of n elements (a one-column matrix).
    template <class T>
    T* vector(int n, const T* host, StagingMode mode) {
        return matrix(n, 1, host, n > 0 ? n : 1, mode).data;
    }

    // A host vector of n elements inc apart, gathered into a contiguous device vector.
    template <class T>
    DeviceVector<T> strided(int n, const T* host, int inc, StagingMode mode) {
        const auto& b =
            stage<cudalib::HostBoundMemory<T, cudalib::CudaAllocator>>(extent(n), const_cast<T*>(host), inc, mode);
        return {b.deviceData(), b.deviceIncrement()};
    }

    // A rows x cols device workspace with no host counterpart.
    template <class T>
    DeviceMatrix<T> workspace(int rows, int cols) {
        return matrix<T>(rows, cols, static_cast<const T*>(nullptr), 1, Workspace);
    }

    // Copies every array back to the caller, last staged first; raises the first failure.
    void copyBack();

private:
    struct Staged {
        virtual ~Staged() = default;
        virtual void copyBack() = 0;
    };
    template <class Binding>
    struct Held final : Staged {
        template <class... Args>
        explicit Held(Args&&... args) : binding(std::forward<Args>(args)...) {}
        void copyBack() override { binding.copyBack(); }
        Binding binding;
    };

    // A dimension as an extent; a negative one (refused by every argument check before
    // staging) is refused here too rather than read as a huge size.
    static unsigned extent(int n);

    // Makes a binding and keeps it; room is made first, so a binding once made is
    // always kept (and copied back).
    template <class Binding, class... Args>
    const Binding& stage(Args&&... args) {
        arrays_.reserve(arrays_.size() + 1);
        auto held = std::make_unique<Held<Binding>>(std::forward<Args>(args)...);
        const Binding& binding = held->binding;
        arrays_.push_back(std::move(held));
        return binding;
    }

    std::vector<std::unique_ptr<Staged>> arrays_;
};

// The staged array, or, when it has no device copy, a placeholder address that is not
// null and is never dereferenced: for a device form whose check refuses a null array
// even where it does not look at it.
template <class T>
T* nonNullStaging(T* staged) {
    static T placeholder{};
    return staged != nullptr ? staged : &placeholder;
}

// ---- Frame -----------------------------------------------------------------------

namespace frame {

// Before start-up (1), or for a D/Z routine without double precision (4): stores the
// refusal as the last status and returns true. The error info keeps its value.
bool refuses(bool doublePrecisionRoutine, vexaStatus& status);

// The closing steps: a failure drops what it left pending in the runtime (it is reported
// now and must not fail a later call), the exit hook runs (a failure of the hook itself
// is mapped too, nothing leaves an entry point), and the status is stored and returned.
vexaStatus finish(vexaStatus status, void (*exitHook)());

}  // namespace frame

namespace frame {

// Whether an InfoException is a data error (status 8).
bool isDataError(const InfoException& e);

// Runs the work, then the closing syncAndCheck. A data error the work raises is held
// until the closing check has run: a CUDA or cuBLAS failure left pending behind it is
// the call's failure, never hidden by the data error.
template <class Work>
void runThenCheck(Work&& work) {
    try {
        work();
    } catch (const InfoException& e) {
        if (!isDataError(e)) throw;
        syncAndCheck();
        throw;
    }
    syncAndCheck();
}

}  // namespace frame

// Device form: init and precision tests, clear the error info, device entry hook, the
// work (argument check and driver), syncAndCheck (also after a data error), mapping of
// any exception, device exit hook, store of the last status.
template <class T, class Work>
vexaStatus deviceEntry(Work&& work) {
    vexaStatus status;
    if (frame::refuses(isDoublePrecisionRoutine<T>, status)) return status;
    clearErrorInfo();
    status = runMapped([&] {
        invokeDeviceEntryHook();
        frame::runThenCheck(work);
    });
    return frame::finish(status, invokeDeviceExitHook);
}

// Host form: as the device form with the host hooks; the work checks the host
// arguments, stages the arrays on `staging` and returns the device form's status. After
// success or a data error (whose results the caller gets) syncAndCheck runs once more
// and the arrays are copied back, a failure of either being the call's failure; after
// any other failure they are copied back as they stand.
template <class T, class Work>
vexaStatus hostEntry(Work&& work) {
    vexaStatus status;
    if (frame::refuses(isDoublePrecisionRoutine<T>, status)) return status;
    clearErrorInfo();
    vexaStatus deviceStatus = vexaNoError;
    status = runMapped([&] {
        invokeHostEntryHook();
        Staging staging;
        deviceStatus = work(staging);
        if (deviceStatus == vexaNoError || deviceStatus == vexaDataError) {
            syncAndCheck();
            staging.copyBack();
        }
    });
    if (status == vexaNoError) status = deviceStatus;
    return frame::finish(status, invokeHostExitHook);
}

}  // namespace vexa

#endif
