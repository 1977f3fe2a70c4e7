// One device failure at a time in getrf, potrf, gbtrf and pbtrf, on a regular and on a
// singular matrix: the call reports the failure (status 5, 9 or 10), never success and
// never a data error that hides it, and leaves no memory behind.
#include "basic/BasicTestSupport.h"
#include "common/LibraryFixture.h"
#include "cudalib/BufferPool.h"
#include "runtime/Tuning.h"
#include "solvers/BandEntryPoints.h"
#include "solvers/CholeskyEntryPoints.h"
#include "solvers/LuEntryPoints.h"

#include <cublas.h>
#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using basictest::DeviceArray;

// One failure injected into the next call. The platform offers "fail the next" of each
// kind; a failure of an operation met later in the call is stood in for by a pending
// error set as the call begins (a launch refused or a device BLAS call failed), which
// the call must report however it ends.
struct Injection {
    const char* name;
    std::function<void()> arm;
    // Whether a run with these counters (taken over the library call) meets the
    // operation the injection fails; an injection of an operation the run never makes
    // changes nothing.
    std::function<bool(const gpusim::control::Counters&)> met;
};

const std::vector<Injection>& injections() {
    using namespace gpusim::control;
    const auto always = [](const Counters&) { return true; };
    static const std::vector<Injection> all{
        {"device allocation", [] { failNextAllocations(1); }, [](const Counters& c) { return c.allocations > 0; }},
        {"page-locked allocation", [] { failNextHostAllocations(1); }, always},
        {"copy", [] { failNextCopy(); }, always},
        {"launch", [] { failNextLaunch(); }, [](const Counters& c) { return c.launches > 0; }},
        {"pending launch failure", [] { vexa::setDeviceEntryHook([] { setPendingError(cudaErrorLaunchFailure); }); },
         always},
        {"pending device BLAS failure",
         [] { vexa::setDeviceEntryHook([] { setPendingCublasStatus(CUBLAS_STATUS_EXECUTION_FAILED); }); }, always},
    };
    return all;
}

// A routine run on fresh device copies of a regular or a singular matrix; arm runs
// right before the library call.
struct Routine {
    const char* name;
    std::function<vexaStatus(bool singular, const std::function<void()>& arm)> run;
};

std::vector<double> randomMatrix(int rows, int cols, unsigned seed) {
    return basictest::randomVector<double>(std::size_t(rows) * cols, seed);
}

std::vector<Routine> routines() {
    return {
        {"getrf",
         [](bool singular, const std::function<void()>& arm) {
             const int n = 2 * vexa::getrfBlockSize<double>() + 40;
             std::vector<double> a = randomMatrix(n, n, 3);
             if (singular)
                 for (int i = 0; i < n; ++i) a[i + std::size_t(n) * (n - 50)] = 0;
             DeviceArray<double> dA(a);
             DeviceArray<int> dPiv{std::size_t(n)};
             arm();
             return vexaDeviceDgetrf(n, n, dA.get(), n, dPiv.get());
         }},
        {"potrf",
         [](bool singular, const std::function<void()>& arm) {
             const int n = 2 * vexa::potrfBlockSize<double>() + 40;
             std::vector<double> a = randomMatrix(n, n, 4);
             for (int i = 0; i < n; ++i) a[i + std::size_t(n) * i] = singular && i == n - 30 ? -1.0 : 2.0 * n;
             DeviceArray<double> dA(a);
             arm();
             return vexaDeviceDpotrf('U', n, dA.get(), n);
         }},
        {"gbtrf",
         [](bool singular, const std::function<void()>& arm) {
             const int nb = vexa::gbtrfBlockSize<double>();
             const int n = 2 * nb + 20, kl = nb + 2, ku = nb / 2, ldab = 2 * kl + ku + 1;
             std::vector<double> ab = randomMatrix(ldab, n, 5);
             if (singular)
                 for (int r = kl; r < ldab; ++r) ab[r + std::size_t(ldab) * (nb + 10)] = 0;
             DeviceArray<double> dAB(ab);
             DeviceArray<int> dPiv{std::size_t(n)};
             arm();
             return vexaDeviceDgbtrf(n, n, kl, ku, dAB.get(), ldab, dPiv.get());
         }},
        {"pbtrf",
         [](bool singular, const std::function<void()>& arm) {
             const int nb = vexa::pbtrfBlockSize<double>();
             const int n = 3 * nb + 10, kd = nb + 5, ldab = kd + 1;
             std::vector<double> ab = randomMatrix(ldab, n, 6);
             for (int c = 0; c < n; ++c) ab[std::size_t(ldab) * c] = singular && c == n - 7 ? -1.0 : 4.0 * ldab;
             DeviceArray<double> dAB(ab);
             arm();
             return vexaDeviceDpbtrf('L', n, kd, dAB.get(), ldab);
         }},
    };
}

// Drops what an injection left unused: the hooks, unconsumed allocation failures,
// pending errors and pooled buffers.
void disarm() {
    vexa::clearApiHooks();
    gpusim::control::failNextAllocations(0);
    gpusim::control::failNextHostAllocations(0);
    cudaGetLastError();
    cublasGetError();
    cudalib::freeThreadBuffers();
}

class FailureInjectionTest : public vexatest::StartedLibrary {
protected:
    void TearDown() override {
        vexa::clearApiHooks();
        StartedLibrary::TearDown();
    }
};

TEST_F(FailureInjectionTest, EveryInjectedFailureIsReportedNeverSuccessOrADataError) {
    for (const Routine& routine : routines()) {
        for (const bool singular : {false, true}) {
            // without an injection the routine ends as the matrix says
            gpusim::control::Counters before, during;
            const vexaStatus plain = singular ? vexaDataError : vexaNoError;
            ASSERT_EQ(routine.run(singular, [&] { before = gpusim::control::counters(); }), plain) << routine.name;
            during = gpusim::control::counters();
            during.allocations -= before.allocations;
            during.launches -= before.launches;
            for (const Injection& injection : injections()) {
                SCOPED_TRACE(testing::Message() << routine.name << (singular ? " singular, " : " regular, ")
                                                << injection.name);
                cudalib::freeThreadBuffers();
                const long live = vexatest::liveAllocations(), liveHost = vexatest::liveHostAllocations();
                const vexaStatus status = routine.run(singular, injection.arm);
                disarm();
                if (injection.met(during))
                    EXPECT_TRUE(status == vexaInsufficientMemory || status == vexaBlasError ||
                                status == vexaRuntimeError)
                        << "status " << status;
                else
                    EXPECT_EQ(status, plain);
                EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
                EXPECT_EQ(vexatest::liveAllocations(), live);
                EXPECT_EQ(vexatest::liveHostAllocations(), liveHost);
            }
        }
    }
}

}  // namespace
