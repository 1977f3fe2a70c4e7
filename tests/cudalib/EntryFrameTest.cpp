// The entry-point frame in device and host form: refusals, order of its steps, the
// mapping of every exception class, and the staging of host arrays around the device
// form (what is copied back, when, and what a failed copy back reports).
#include "Fixture.h"

#include "cudalib/SampleEntryPoints.h"
#include "cudalib/Transfers.h"
#include "runtime/EntryFrame.h"
#include "runtime/Status.h"

#include <cublas.h>
#include <cuda_runtime.h>
#include <gpusim_cublas_control.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vexa::Complex;
using Trace = std::vector<std::string>;

using Hooks = vexatest::TraceHooks;

// Tests on this fixture run small pieces of work through deviceEntry and hostEntry, then compare
// what a caller can observe: the returned status, the recorded last status and the error info.
// Where order matters, a Hooks object collects the hook calls in its trace, and the work can add
// its own entry.
class FrameTest : public vexatest::LibraryTest {};

// ---- Refusals --------------------------------------------------------------------

TEST(FrameRefusal, BeforeStartUpEveryFormReturnsOneAndKeepsErrorInfo) {
    gpusim::control::reset();
    Hooks hooks;
    bool ran = false;
    // A marker that a refused call must leave alone. The last status, by contrast, is recorded
    // even for a refusal.
    vexa::setErrorInfo(-4);
    EXPECT_EQ(vexa::deviceEntry<float>([&] { ran = true; }), vexaNotInitialized);
    EXPECT_EQ(vexa::hostEntry<double>([&](vexa::Staging&) {
                  ran = true;
                  return vexaNoError;
              }),
              vexaNotInitialized);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(hooks.trace.empty());
    EXPECT_EQ(vexa::errorInfo(), -4);
    EXPECT_EQ(vexa::lastStatus(), vexaNotInitialized);
}

// Compute capability 1.2 has no double-precision hardware; support begins with 1.3.
class NoDoublePrecisionTest : public vexatest::LibraryTest {
    void configureDevice() override {
        gpusim::control::setDevices({vexatest::deviceOfCapability(1, 2)});
    }
};

// Gives every element type the same signature, so that one table can hold them all. The work only
// sets the flag, which tells whether the frame let it run.
template <class T>
vexaStatus deviceFormOf(bool& ran) {
    return vexa::deviceEntry<T>([&] { ran = true; });
}
// Work in the host form returns a status of its own, normally that of the device form it calls;
// work in the device form returns nothing.
template <class T>
vexaStatus hostFormOf(bool& ran) {
    return vexa::hostEntry<T>([&](vexa::Staging&) {
        ran = true;
        return vexaNoError;
    });
}

TEST_F(NoDoublePrecisionTest, DoubleRoutinesReturnFourWithoutHooksSingleRoutinesRun) {
    struct Case {
        const char* letter;
        std::function<vexaStatus(bool&)> call;
        vexaStatus expected;
    };
    const Case cases[] = {
        {"S device", deviceFormOf<float>, vexaNoError},
        {"C device", deviceFormOf<Complex<float>>, vexaNoError},
        {"D device", deviceFormOf<double>, vexaComputeCapabilityTooLow},
        {"Z device", deviceFormOf<Complex<double>>, vexaComputeCapabilityTooLow},
        {"S host", hostFormOf<float>, vexaNoError},
        {"D host", hostFormOf<double>, vexaComputeCapabilityTooLow},
        {"Z host", hostFormOf<Complex<double>>, vexaComputeCapabilityTooLow},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so that the trace holds only the hooks of this call.
        Hooks hooks;
        bool ran = false;
        // An admitted call clears this marker to 0, while a refused one must leave -9 in place.
        vexa::setErrorInfo(-9);
        EXPECT_EQ(c.call(ran), c.expected) << c.letter;
        EXPECT_EQ(ran, c.expected == vexaNoError) << c.letter;
        EXPECT_EQ(hooks.trace.empty(), c.expected != vexaNoError) << c.letter;
        EXPECT_EQ(vexa::errorInfo(), c.expected == vexaNoError ? 0 : -9) << c.letter;
        EXPECT_EQ(vexa::lastStatus(), c.expected) << c.letter;
    }
}

// ---- Order of the steps -----------------------------------------------------------

TEST_F(FrameTest, DeviceFormRunsHooksAroundWorkAndClearsErrorInfo) {
    Hooks hooks;
    // Stale values are planted in both places, so the success seen at the end must have been set
    // by this call.
    vexa::setErrorInfo(-7);
    vexa::setLastStatus(vexaDataError);
    EXPECT_EQ(vexa::deviceEntry<float>([&] {
                  EXPECT_EQ(vexa::errorInfo(), 0);  // cleared before the work
                  hooks.trace.push_back("work");
              }),
              vexaNoError);
    EXPECT_EQ(hooks.trace, (Trace{"device entry", "work", "device exit"}));
    EXPECT_EQ(vexa::errorInfo(), 0);
    EXPECT_EQ(vexa::lastStatus(), vexaNoError);
}

TEST_F(FrameTest, ClosingCheckReportsWhatTheWorkLeftPendingAndExitHookStillRuns) {
    Hooks hooks;
    // The work returns normally and only leaves an error in the runtime, so nothing but the check
    // after the work can find it. That check also takes the error out of the runtime, as the last
    // expectation shows.
    EXPECT_EQ(vexa::deviceEntry<float>([] { gpusim::control::setPendingError(cudaErrorLaunchFailure); }),
              vexaRuntimeError);
    EXPECT_EQ(vexa::errorInfo(), cudaErrorLaunchFailure);
    EXPECT_EQ(hooks.trace, (Trace{"device entry", "device exit"}));
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
}

TEST_F(FrameTest, HostFormRunsBothHookPairsInOrder) {
    Hooks hooks;
    std::vector<float> a{1, 2, 3, 4}, b(4);
    // The host form calls the device form from within its own frame, which is why the device pair
    // of hooks sits inside the host pair.
    EXPECT_EQ(vexa::hostSampleCopy<float>(2, 2, a.data(), 2, b.data(), 2), vexaNoError);
    EXPECT_EQ(hooks.trace, (Trace{"host entry", "device entry", "device exit", "host exit"}));
}

TEST_F(FrameTest, HostArgumentErrorEndsBeforeTheDeviceForm) {
    Hooks hooks;
    std::vector<float> a(4), b(4);
    // A leading dimension of 1 is too small for 2 rows, and it is the fourth argument, hence info
    // -4. The check runs inside the host frame, so both host hooks fire, but it comes before any
    // staging, so nothing is allocated.
    EXPECT_EQ(vexa::hostSampleCopy<float>(2, 2, a.data(), 1, b.data(), 2), vexaArgumentError);
    EXPECT_EQ(vexa::errorInfo(), -4);
    EXPECT_EQ(hooks.trace, (Trace{"host entry", "host exit"}));
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
}

// ---- The catch list ----------------------------------------------------------------

TEST_F(FrameTest, EveryExceptionClassMapsToItsStatusAndInfo) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        vexaStatus status;
        int info;
    };
    // The info carries the code that came with the exception, such as 13 for the cuBLAS status or
    // -3 for the third argument. It is 0 where the status says everything and -1 for exceptions of
    // no known class. std::bad_alloc is itself a std::exception, so its handler must stand before
    // the general one; otherwise it would be reported as a runtime error with info -1.
    const Case cases[] = {
        {"memory", [] { throw cudalib::CudaMemoryException("out of memory"); }, vexaInsufficientMemory, 0},
        {"bad_alloc", [] { throw std::bad_alloc(); }, vexaInsufficientMemory, 0},
        {"runtime", [] { throw cudalib::CudaRuntimeException(cudaErrorInvalidValue); }, vexaRuntimeError,
         cudaErrorInvalidValue},
        {"cublas", [] { throw cudalib::CublasException(13); }, vexaBlasError, 13},
        {"argument", [] { vexa::throwArgumentError(-3); }, vexaArgumentError, -3},
        {"data", [] { vexa::throwDataError(5); }, vexaDataError, 5},
        {"host lapack", [] { vexa::checkHostLapackInfo(-2); }, vexaRuntimeError, -2},
        {"not implemented", [] { vexa::throwFeatureNotImplemented(); }, vexaFeatureNotImplemented, 0},
        {"std::exception", [] { throw std::logic_error("x"); }, vexaRuntimeError, -1},
        {"anything", [] { throw 42; }, vexaRuntimeError, -1},
    };
    for (const Case& c : cases) {
        {
            Hooks hooks;
            // 77 is not the expected info of any case, so a handler that forgets to set the info
            // is caught.
            vexa::setErrorInfo(77);
            EXPECT_EQ(vexa::deviceEntry<float>(c.raise), c.status) << c.name;
            EXPECT_EQ(vexa::errorInfo(), c.info) << c.name;
            EXPECT_EQ(vexa::lastStatus(), c.status) << c.name;
            EXPECT_EQ(hooks.trace, (Trace{"device entry", "device exit"})) << c.name;
        }
        {
            // The separate block ends the life of the first Hooks object before this one is made.
            Hooks hooks;
            vexa::setErrorInfo(77);
            // The exception is raised directly in the host form, with no device form in between,
            // so this tests the host frame's own mapping and not a status handed up to it.
            EXPECT_EQ(vexa::hostEntry<Complex<float>>([&](vexa::Staging&) -> vexaStatus {
                          c.raise();
                          return vexaNoError;
                      }),
                      c.status)
                << c.name;
            EXPECT_EQ(vexa::errorInfo(), c.info) << c.name;
            EXPECT_EQ(hooks.trace, (Trace{"host entry", "host exit"})) << c.name;
        }
    }
}

TEST_F(FrameTest, AFailureDoesNotLeakIntoTheNextCall) {
    // The failed allocation leaves an error pending in the runtime; the frame that
    // reported it drops it, so the next call succeeds.
    gpusim::control::failNextAllocations(1);
    std::vector<double> a(6, 1.0), b(6);
    EXPECT_EQ(vexa::hostSampleCopy<double>(3, 2, a.data(), 3, b.data(), 3), vexaInsufficientMemory);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
    // The arguments are the same as before; only the injected failure is gone. As a holds ones and
    // b started as zeros, their equality below proves that the copy took place.
    EXPECT_EQ(vexa::hostSampleCopy<double>(3, 2, a.data(), 3, b.data(), 3), vexaNoError);
    EXPECT_EQ(a, b);
}

TEST_F(FrameTest, ThrowingExitHookIsMappedNotLeaked) {
    // The work succeeds, so the exception from the hook is the only failure. It is an ordinary
    // std::exception and gets the general mapping, a runtime error with info -1.
    vexa::setDeviceExitHook([] { throw std::runtime_error("hook"); });
    EXPECT_EQ(vexa::deviceEntry<float>([] {}), vexaRuntimeError);
    EXPECT_EQ(vexa::errorInfo(), -1);
    // After a failure the hook's own failure does not replace it.
    EXPECT_EQ(vexa::deviceEntry<float>([] { vexa::throwArgumentError(-2); }), vexaArgumentError);
    EXPECT_EQ(vexa::errorInfo(), -2);
    // The hook was installed directly, without a Hooks object, so the test has to remove it; left
    // in place it would make later device calls fail.
    vexa::clearApiHooks();
}

// ---- Staging around the device form -----------------------------------------------

TEST_F(FrameTest, DeviceFailureStillCopiesBackTheDeviceContents) {
    std::vector<float> a{1, 2, 3, 4, 5, 6};
    std::vector<float> out(6, -1.0f);
    const std::vector<float> written{9, 8, 7, 6, 5, 4};
    // The device form catches the exception and returns a status, so the host form learns of the
    // failure from the returned value and not from an exception.
    const vexaStatus status = vexa::hostEntry<float>([&](vexa::Staging& staging) {
        // The device copy may have a leading dimension other than the host's 3, so the work must
        // use the ld that staging hands back.
        const auto dA = staging.matrix(3, 2, a.data(), 3, vexa::ReadWrite);
        const auto dOut = staging.matrix(3, 2, out.data(), 3, vexa::Write);
        return vexa::deviceEntry<float>([&] {
            cudalib::setMatrix(3, 2, dA.data, dA.ld, written.data(), 3);
            cudalib::setMatrix(3, 2, dOut.data, dOut.ld, written.data(), 3);
            // Thrown only after both arrays are written, so what the caller gets back can be told
            // apart from the values it passed in.
            vexa::throwDataError(2);
        });
    });
    EXPECT_EQ(status, vexaDataError);
    EXPECT_EQ(vexa::errorInfo(), 2);
    EXPECT_EQ(a, written);
    EXPECT_EQ(out, written);
}

TEST_F(FrameTest, FailedCopyBackOnSuccessIsReported) {
    std::vector<float> out(4, -1.0f);
    const vexaStatus status = vexa::hostEntry<float>([&](vexa::Staging& staging) {
        const auto dOut = staging.matrix(2, 2, out.data(), 2, vexa::Write);
        return vexa::deviceEntry<float>([&] {
            std::vector<float> ones(4, 1.0f);
            cudalib::setMatrix(2, 2, dOut.data, dOut.ld, ones.data(), 2);
            // Arming this before setMatrix would make the upload take the failure, and the work
            // would throw instead of succeeding.
            gpusim::control::failNextCopy(cudaErrorLaunchFailure);  // hits the copy back
        });
    });
    // The device form has already finished with success here. The host form must replace both the
    // returned and the recorded status, because the caller's array never received its results.
    EXPECT_EQ(status, vexaRuntimeError);
    EXPECT_EQ(vexa::errorInfo(), cudaErrorLaunchFailure);
    EXPECT_EQ(vexa::lastStatus(), vexaRuntimeError);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
}

TEST_F(FrameTest, FailedCopyBackAfterAFailureIsDroppedAndCleared) {
    std::vector<float> out(4, -1.0f);
    const vexaStatus status = vexa::hostEntry<float>([&](vexa::Staging& staging) {
        // The returned binding is not needed: staging the array is enough to have it copied back
        // at the end.
        staging.matrix(2, 2, out.data(), 2, vexa::Write);
        return vexa::deviceEntry<float>([&] {
            gpusim::control::failNextCopy(cudaErrorLaunchFailure);
            throw cudalib::CublasException(CUBLAS_STATUS_EXECUTION_FAILED);
        });
    });
    // The first failure is the one reported, and the lost copy does not replace it. Its runtime
    // error still has to be cleared, or the next call's closing check would blame that call for
    // it.
    EXPECT_EQ(status, vexaBlasError);
    EXPECT_EQ(vexa::errorInfo(), CUBLAS_STATUS_EXECUTION_FAILED);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
}

// A data error hands the caller its results (factors and pivots): their copy back
// failing is the call's failure, as on the success path.
TEST_F(FrameTest, FailedCopyBackAfterADataErrorIsReported) {
    std::vector<float> out(4, -1.0f);
    const vexaStatus status = vexa::hostEntry<float>([&](vexa::Staging& staging) {
        staging.matrix(2, 2, out.data(), 2, vexa::Write);
        return vexa::deviceEntry<float>([&] {
            // Staging is complete by now and the work makes no copy of its own, so the next copy
            // is the one that returns the results.
            gpusim::control::failNextCopy(cudaErrorLaunchFailure);
            vexa::throwDataError(1);
        });
    });
    // The runtime error replaces the data error together with its info of 1. Keeping the data
    // error would tell the caller to use results that never arrived.
    EXPECT_EQ(status, vexaRuntimeError);
    EXPECT_EQ(vexa::errorInfo(), cudaErrorLaunchFailure);
    EXPECT_EQ(vexa::lastStatus(), vexaRuntimeError);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
}

// A data error raised while a device failure is pending: the closing check still runs
// and the device failure is reported, in both forms.
TEST_F(FrameTest, PendingDeviceFailuresTakePrecedenceOverADataError) {
    struct Case {
        std::function<void()> pend;
        vexaStatus status;
        int info;
    };
    // The first two cases leave an error in the CUDA runtime and in cuBLAS respectively. The third
    // leaves none and shows that the data error with info 3 then gets through.
    const Case cases[] = {
        {[] { gpusim::control::setPendingError(cudaErrorLaunchFailure); }, vexaRuntimeError, cudaErrorLaunchFailure},
        {[] { gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_EXECUTION_FAILED); }, vexaBlasError,
         CUBLAS_STATUS_EXECUTION_FAILED},
        {[] {}, vexaDataError, 3},
    };
    for (const Case& c : cases) {
        // The same work serves both forms. In the host form it runs after staging, so the pending
        // error cannot disturb the transfer of the array to the device.
        const auto work = [&] {
            c.pend();
            vexa::throwDataError(3);
        };
        EXPECT_EQ(vexa::deviceEntry<float>(work), c.status);
        EXPECT_EQ(vexa::errorInfo(), c.info);
        std::vector<float> out(4);
        EXPECT_EQ(vexa::hostEntry<float>([&](vexa::Staging& staging) {
                      staging.matrix(2, 2, out.data(), 2, vexa::ReadWrite);
                      return vexa::deviceEntry<float>(work);
                  }),
                  c.status);
        EXPECT_EQ(vexa::errorInfo(), c.info);
        // Both error states must be empty before the next round, or the following case would
        // report this one's failure.
        EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    }
}

// An output-only array reaches the device zeroed: a call that fails before writing it
// hands back zeros, not what the allocation held.
TEST_F(FrameTest, OutputOnlyArraysAreZeroedBeforeTheDeviceFormRuns) {
    // With poison on, fresh device memory does not hold zeros by chance, so zeros that come back
    // must have been put there by staging.
    gpusim::control::setPoison(true);
    std::vector<int> piv(5, -7);
    std::vector<double> x(6, -7.0);
    EXPECT_EQ(vexa::hostEntry<double>([&](vexa::Staging& staging) {
                  staging.vector(5, piv.data(), vexa::Write);
                  // Three elements at a stride of 2 occupy indices 0, 2 and 4. The copy back sets
                  // these to zero, while the entries between them keep -7.
                  staging.strided(3, x.data(), 2, vexa::Write);
                  // Fails before anything is written. The arrays are still copied back after this
                  // kind of failure, which is how the zeros become visible.
                  return vexa::deviceEntry<double>([] { throw std::bad_alloc(); });
              }),
              vexaInsufficientMemory);
    EXPECT_EQ(piv, std::vector<int>(5, 0));
    EXPECT_EQ(x, (std::vector<double>{0, -7, 0, -7, 0, -7}));
}

TEST_F(FrameTest, ArraysAreCopiedBackLastStagedFirst) {
    // Two bindings of the same host array: the one staged first is copied back last
    // and so decides what the caller sees.
    std::vector<float> x(2, 0.0f);
    const std::vector<float> first{1, 1}, second{2, 2};
    EXPECT_EQ(vexa::hostEntry<float>([&](vexa::Staging& staging) {
                  const float* d1 = staging.vector(2, x.data(), vexa::Write);
                  const float* d2 = staging.vector(2, x.data(), vexa::Write);
                  return vexa::deviceEntry<float>([&] {
                      // The pointers are held as pointers to const, so the cast is needed to write
                      // through them.
                      cudalib::setVector(2, const_cast<float*>(d1), first.data());
                      cudalib::setVector(2, const_cast<float*>(d2), second.data());
                  });
              }),
              vexaNoError);
    // The binding with 2, 2 is copied back first and then overwritten by the one with 1, 1.
    EXPECT_EQ(x, first);
}

// Without a device copy the leading dimension handed on is max(1, rows), so that the
// device form's own check accepts it.
TEST_F(FrameTest, EmptyArraysAllocateNothingAndHandOnAValidLeadingDimension) {
    std::vector<double> a(4, 1.0);
    EXPECT_EQ(vexa::hostEntry<double>([&](vexa::Staging& staging) {
                  // max(1, 0) gives 1 for the matrix without rows, while the one without columns
                  // keeps its 4.
                  const auto rowsZero = staging.matrix(0, 4, a.data(), 1, vexa::ReadWrite);
                  const auto colsZero = staging.matrix(4, 0, a.data(), 4, vexa::ReadWrite);
                  // Absent marks an array the caller did not supply, so its size of 4 by 4 leads
                  // to no allocation. The cast gives the template an element type, which a bare
                  // nullptr lacks.
                  const auto absent = staging.matrix(4, 4, static_cast<double*>(nullptr), 4, vexa::Absent);
                  EXPECT_EQ(rowsZero.ld, 1);
                  EXPECT_EQ(colsZero.ld, 4);
                  EXPECT_EQ(absent.ld, 4);
                  for (const auto& d : {rowsZero, colsZero, absent}) EXPECT_EQ(d.data, nullptr);
                  return vexaNoError;
              }),
              vexaNoError);
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
    EXPECT_EQ(a, std::vector<double>(4, 1.0));
}

// ---- The sample entry points --------------------------------------------------------

template <class T>
class SampleTest : public vexatest::LibraryTest {};
using ElementTypes = ::testing::Types<float, double, Complex<float>, Complex<double>>;
TYPED_TEST_SUITE(SampleTest, ElementTypes);

// Going through float gives one real argument from which all four element types can be built. The
// values used are small whole numbers, which float holds exactly.
template <class T>
std::vector<T> sequence(std::size_t n, double offset) {
    std::vector<T> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = T(static_cast<float>(offset + i));
    return v;
}

TYPED_TEST(SampleTest, HostCopyAndSwapMoveExactlyTheMatrices) {
    using T = TypeParam;
    // Rows 5 and 6 of a and row 5 of b are padding. The arrays hold 1 to 21 and 100 to 117, so
    // each value reveals which array and position it came from.
    const int m = 5, n = 3, lda = 7, ldb = 6;
    const std::vector<T> a0 = sequence<T>(lda * n, 1), b0 = sequence<T>(ldb * n, 100);

    std::vector<T> a = a0, b = b0;
    ASSERT_EQ(vexa::hostSampleCopy<T>(m, n, a.data(), lda, b.data(), ldb), vexaNoError);
    // The loop covers the padding row as well, which must keep its old value. For the start of
    // column 1, b[6] must equal a0[7], which is 8.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < ldb; ++i)
            EXPECT_EQ(b[i + j * ldb], i < m ? a0[i + j * lda] : b0[i + j * ldb]) << i << "," << j;
    EXPECT_EQ(a, a0);

    // The copy has overwritten b, so both arrays are restored before the swap is tested.
    a = a0;
    b = b0;
    ASSERT_EQ(vexa::hostSampleSwap<T>(m, n, a.data(), lda, b.data(), ldb), vexaNoError);
    // Here both paddings must survive while the matrices change places: a[7] becomes b0[6] = 106
    // and b[6] becomes a0[7] = 8.
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < lda; ++i) EXPECT_EQ(a[i + j * lda], i < m ? b0[i + j * ldb] : a0[i + j * lda]);
        for (int i = 0; i < ldb; ++i) EXPECT_EQ(b[i + j * ldb], i < m ? a0[i + j * lda] : b0[i + j * ldb]);
    }
}

TYPED_TEST(SampleTest, ArgumentChecksInOrder) {
    using T = TypeParam;
    std::vector<T> a(16), b(16);
    // The fields stand in the order of the entry points' arguments, so an info of -4 means lda and
    // -6 means ldb.
    struct Case {
        int m, n;
        T* a;
        int lda;
        T* b;
        int ldb;
        int info;
    };
    // Each of the first six cases breaks one argument. The seventh has no rows but is still
    // refused, because a leading dimension must be at least 1. In the last nearly everything is
    // wrong, and the answer of -1 shows that the first check decides.
    const Case cases[] = {
        {-1, 2, a.data(), 4, b.data(), 4, -1}, {2, -1, a.data(), 4, b.data(), 4, -2},
        {3, 2, a.data(), 2, b.data(), 4, -4},  {3, 2, a.data(), 4, b.data(), 2, -6},
        {3, 2, nullptr, 4, b.data(), 4, -3},   {3, 2, a.data(), 4, nullptr, 4, -5},
        {0, 2, a.data(), 0, b.data(), 1, -4},  {-1, -1, nullptr, 0, nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexa::hostSampleCopy<T>(c.m, c.n, c.a, c.lda, c.b, c.ldb), vexaArgumentError);
        EXPECT_EQ(vexa::errorInfo(), c.info);
        // The device form gets host pointers here, which does no harm because the checks end the
        // call before they are used. Both forms must report the same info.
        EXPECT_EQ(vexa::deviceSampleSwap<T>(c.m, c.n, c.a, c.lda, c.b, c.ldb), vexaArgumentError);
        EXPECT_EQ(vexa::errorInfo(), c.info);
    }
    // Empty matrices need no arrays.
    EXPECT_EQ(vexa::hostSampleSwap<T>(0, 3, nullptr, 1, nullptr, 1), vexaNoError);
    // The leading dimensions are checked even without columns, so 3 rows still need at least 3
    // here.
    EXPECT_EQ(vexa::hostSampleCopy<T>(3, 0, nullptr, 3, nullptr, 3), vexaNoError);
}

}  // namespace
