// The frame of the exported BLAS functions, seen through gemm, symm and hemm: refusals
// before start-up and without double precision, hooks and statuses, failures of the
// device BLAS and of the runtime, the staging of host arrays (what is uploaded and what
// comes back), and completion of the queued work before a call returns.
#include "BlasFrameTestSupport.h"

#include "runtime/LibraryState.h"
#include "runtime/Status.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace level3test;
using Trace = std::vector<std::string>;

using Hooks = vexatest::TraceHooks;

// One exported call with invalid letters and null pointers, by name.
struct Export {
    // Printed with a failed expectation, to tell which of the exports broke.
    const char* name;
    // Tells the test on a device without double precision which refusal to expect.
    bool doublePrecision;
    std::function<vexaStatus()> call;
};

// Each call is wrong in its first argument and also passes null matrices, while its sizes and
// leading dimensions are valid. A check of the arguments therefore reports position 1, and a
// refusal that comes earlier can be told from it by the error info. The complex calls capture
// their scalars by value, since the returned functions outlive this one.
std::vector<Export> exportsWithBadArguments() {
    const vexaFloatComplex c1{1, 0};
    const vexaDoubleComplex z1{1, 0};
    return {
        {"vexaSgemm", false, [] { return vexaSgemm('x', 'N', 2, 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDgemm", true, [] { return vexaDgemm('x', 'N', 2, 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaCgemm", false, [=] { return vexaCgemm('x', 'N', 2, 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaZgemm", true, [=] { return vexaZgemm('x', 'N', 2, 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
        {"vexaDeviceSgemm", false,
         [] { return vexaDeviceSgemm('x', 'N', 2, 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDeviceDgemm", true,
         [] { return vexaDeviceDgemm('x', 'N', 2, 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDeviceCgemm", false,
         [=] { return vexaDeviceCgemm('x', 'N', 2, 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaDeviceZgemm", true,
         [=] { return vexaDeviceZgemm('x', 'N', 2, 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
        {"vexaSsymm", false, [] { return vexaSsymm('x', 'U', 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDsymm", true, [] { return vexaDsymm('x', 'U', 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaCsymm", false, [=] { return vexaCsymm('x', 'U', 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaZsymm", true, [=] { return vexaZsymm('x', 'U', 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
        {"vexaDeviceSsymm", false,
         [] { return vexaDeviceSsymm('x', 'U', 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDeviceDsymm", true,
         [] { return vexaDeviceDsymm('x', 'U', 2, 2, 1, nullptr, 2, nullptr, 2, 0, nullptr, 2); }},
        {"vexaDeviceCsymm", false,
         [=] { return vexaDeviceCsymm('x', 'U', 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaDeviceZsymm", true,
         [=] { return vexaDeviceZsymm('x', 'U', 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
        {"vexaChemm", false, [=] { return vexaChemm('x', 'U', 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaZhemm", true, [=] { return vexaZhemm('x', 'U', 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
        {"vexaDeviceChemm", false,
         [=] { return vexaDeviceChemm('x', 'U', 2, 2, c1, nullptr, 2, nullptr, 2, c1, nullptr, 2); }},
        {"vexaDeviceZhemm", true,
         [=] { return vexaDeviceZhemm('x', 'U', 2, 2, z1, nullptr, 2, nullptr, 2, z1, nullptr, 2); }},
    };
}

// ---- Refusals --------------------------------------------------------------------------------

TEST(BlasFrameRefusal, BeforeStartUpEveryFormReturnsOneWithoutHooksOrChecks) {
    // This is a plain TEST and not one on the StartedLibrary fixture, so that the library has not
    // been started when the calls are made.
    gpusim::control::reset();
    Hooks hooks;
    for (const Export& e : exportsWithBadArguments()) {
        // A marker that none of these calls would store: the letter check would leave -1 and a
        // success 0. Still finding -5 afterwards shows that the error info was not touched.
        vexa::setErrorInfo(-5);
        EXPECT_EQ(e.call(), vexaNotInitialized) << e.name;
        EXPECT_EQ(vexaGetErrorInfo(), -5) << e.name;
        // Unlike the error info, the last status is recorded even for a call refused this early.
        EXPECT_EQ(vexaGetLastStatus(), vexaNotInitialized) << e.name;
    }
    // One Hooks object watches the whole loop, so a single hook run by one of the exports would
    // show here.
    EXPECT_TRUE(hooks.trace.empty());
    // A host form leaves the caller's arrays alone.
    std::vector<float> a(4, 1.0f), b(4, 1.0f), c(4, 7.0f);
    // These arguments are valid, and a call that ran would turn each 7 in C into 1 * 1 + 1 * 1 =
    // 2.
    EXPECT_EQ(vexaSgemm('N', 'N', 2, 2, 2, 1, a.data(), 2, b.data(), 2, 0, c.data(), 2), vexaNotInitialized);
    EXPECT_EQ(c, std::vector<float>(4, 7.0f));
}

// Compute capability 1.2 has no double precision arithmetic; CUDA devices have it from 1.3 on.
class WithoutDoublePrecision : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

TEST_F(WithoutDoublePrecision, DoubleFormsReturnFourBeforeTheirCheckSingleFormsRun) {
    for (const Export& e : exportsWithBadArguments()) {
        // A new trace for each export, so that hooks run by a single form are not counted against
        // the next double form.
        Hooks hooks;
        vexa::setErrorInfo(-5);
        const vexaStatus status = e.call();
        // The order of the checks is what is tested: the double forms stop before their hooks and
        // before the letter is looked at, so the marker -5 survives. The single forms get as far
        // as the letter and replace it with -1.
        if (e.doublePrecision) {
            EXPECT_EQ(status, vexaComputeCapabilityTooLow) << e.name;
            EXPECT_EQ(vexaGetErrorInfo(), -5) << e.name;
            EXPECT_TRUE(hooks.trace.empty()) << e.name;
        } else {
            // The single forms run and refuse the letter.
            EXPECT_EQ(status, vexaArgumentError) << e.name;
            EXPECT_EQ(vexaGetErrorInfo(), -1) << e.name;
            EXPECT_FALSE(hooks.trace.empty()) << e.name;
        }
        EXPECT_EQ(vexaGetLastStatus(), status) << e.name;
    }
}

// ---- Hooks and statuses ------------------------------------------------------------------------

class BlasFrame : public StartedLibrary {};

TEST_F(BlasFrame, HostFormRunsBothHookPairsAndSuccessClearsStatusAndInfo) {
    const Matrix<float> a(3, 3), b(3, 3);
    Matrix<float> c(3, 3);
    {
        Hooks hooks;
        // A stale status and info are planted first; otherwise the zeros checked below might just
        // be the initial values.
        vexa::setLastStatus(vexaDataError);
        vexa::setErrorInfo(4);
        EXPECT_EQ(vexaSgemm('N', 'N', 3, 3, 3, 1, a.data(), 3, b.data(), 3, 0, c.data(), 3), vexaNoError);
        // The host form does its work through the device form, so the device pair is nested inside
        // the host pair.
        EXPECT_EQ(hooks.trace, (Trace{"host entry", "device entry", "device exit", "host exit"}));
        EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
        EXPECT_EQ(vexaGetErrorInfo(), 0);
    }
    {
        // A second scope with its own trace: a device form called directly runs only the device
        // pair.
        Hooks hooks;
        DeviceMatrix<float> dA(a), dB(b), dC(c);
        EXPECT_EQ(vexaDeviceSsymm('R', 'L', 3, 3, 1, dA.data(), 3, dB.data(), 3, 0, dC.data(), 3), vexaNoError);
        EXPECT_EQ(hooks.trace, (Trace{"device entry", "device exit"}));
    }
}

TEST_F(BlasFrame, ArgumentErrorsCarryThePositionAndStageNothing) {
    const Matrix<float> a(3, 3), b(3, 3);
    Matrix<float> c(3, 3);
    const std::vector<float> before = c.values;
    // The count is cumulative, so it is taken before the refused calls and must be the same after
    // them.
    const long allocations = gpusim::control::counters().allocations;
    {
        // The host check refuses before staging: only the host hooks run.
        Hooks hooks;
        // The info is minus the position of the first bad argument. Here lda = 2 is less than the
        // 3 rows of A, and lda is the eighth argument of gemm.
        EXPECT_EQ(vexaSgemm('N', 'N', 3, 3, 3, 1, a.data(), 2, b.data(), 3, 0, c.data(), 3), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -8);
        EXPECT_EQ(hooks.trace, (Trace{"host entry", "host exit"}));
        // symm has no k and takes side and uplo first, so n = -1 is its fourth argument.
        EXPECT_EQ(vexaSsymm('L', 'U', 3, -1, 1, a.data(), 3, b.data(), 3, 0, c.data(), 3), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -4);
        // All three matrices are null, but only the first is reported: A is argument 6, after
        // side, uplo, m, n and alpha.
        EXPECT_EQ(vexaChemm('L', 'U', 3, 3, vexaFloatComplex{1, 0}, nullptr, 3, nullptr, 3, vexaFloatComplex{0, 0},
                            nullptr, 3),
                  vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -6);
    }
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
    EXPECT_EQ(c.values, before);
    {
        // In a device form the routine's check runs between the device hooks.
        Hooks hooks;
        // The letter and the pointers are both bad; the letter comes first and gives -1.
        EXPECT_EQ(vexaDeviceSsymm('X', 'U', 3, 3, 1, nullptr, 3, nullptr, 3, 0, nullptr, 3), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -1);
        EXPECT_EQ(hooks.trace, (Trace{"device entry", "device exit"}));
    }
    // The device gemm refuses what the device BLAS must not see.
    EXPECT_EQ(vexaDeviceSgemm('N', 'N', 3, 3, 3, 1, nullptr, 3, nullptr, 3, 0, nullptr, 3), vexaArgumentError);
    // In gemm A is the seventh argument, one place later than in symm and hemm because of k.
    EXPECT_EQ(vexaGetErrorInfo(), -7);
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(BlasFrame, DeviceBlasFailureIsStatusNineWithItsStatus) {
    // Host arrays handed to a device form: the device BLAS refuses them.
    const Matrix<float> a(3, 3), b(3, 3);
    Matrix<float> c(3, 3);
    EXPECT_EQ(vexaDeviceSgemm('N', 'N', 3, 3, 3, 1, a.data(), 3, b.data(), 3, 0, c.data(), 3), vexaBlasError);
    // For a device BLAS error the info holds the cuBLAS status itself, not a negated argument
    // position.
    EXPECT_EQ(vexaGetErrorInfo(), int(CUBLAS_STATUS_MAPPING_ERROR));
    EXPECT_EQ(vexaGetLastStatus(), vexaBlasError);
    // Nothing stays pending for the next call.
    DeviceMatrix<float> dA(a), dB(b), dC(c);
    // The same product with device arrays must succeed. A cuBLAS status left over from the refused
    // call would turn up at this call's closing check and fail it.
    EXPECT_EQ(vexaDeviceSgemm('N', 'N', 3, 3, 3, 1, dA.data(), 3, dB.data(), 3, 0, dC.data(), 3), vexaNoError);
}

TEST_F(BlasFrame, AHostFormCopiesCBackAfterTheDeviceFrameFailed) {
    // A device BLAS failure reported at the device frame's closing check (pending before
    // the work): the product has run, and C comes back all the same.
    const Matrix<double> a(4, 5, 4, 1), b(5, 3, 5, 2), c0(4, 3, 4, 3);
    // Result and reference start from the same C, because beta = 1 adds the old values to the
    // product.
    Matrix<double> c = c0, ref = c0;
    hostGemm('N', 'N', 4, 3, 5, 2.0, a.data(), 4, b.data(), 5, 1.0, ref.data(), 4);
    Hooks hooks;
    // The failure is planted before the call and is not looked for on entry, so the product is
    // still computed and the status only surfaces at the end.
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_EXECUTION_FAILED);
    EXPECT_EQ(vexaDgemm('N', 'N', 4, 3, 5, 2.0, a.data(), 4, b.data(), 5, 1.0, c.data(), 4), vexaBlasError);
    EXPECT_EQ(vexaGetErrorInfo(), int(CUBLAS_STATUS_EXECUTION_FAILED));
    // Both exit hooks run although the call failed.
    EXPECT_EQ(hooks.trace, (Trace{"host entry", "device entry", "device exit", "host exit"}));
    EXPECT_LT(scaledError(c, ref, 4, 3, 5, 12.0), 10.0);
}

TEST_F(BlasFrame, StagingFailuresReleaseEverythingAndLeaveCUntouched) {
    const Matrix<Complex<float>> a(6, 6), b(6, 4);
    Matrix<Complex<float>> c(6, 4);
    const std::vector<Complex<float>> before = c.values;
    const vexaFloatComplex one{1, 0}, half{0.5f, 0};
    struct Case {
        const char* name;
        std::function<void()> inject;
        vexaStatus status;
        int info;
    };
    // The two cases stop the staging at different points: at the first allocation, and at the
    // first copy, when memory has already been obtained. Running out of memory has its own status
    // and no further info, while a failed copy reports the CUDA error code.
    const Case cases[] = {
        {"first allocation", [] { gpusim::control::failNextAllocations(1); }, vexaInsufficientMemory, 0},
        {"upload", [] { gpusim::control::failNextCopy(cudaErrorLaunchFailure); }, vexaRuntimeError,
         int(cudaErrorLaunchFailure)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Hooks hooks;
        // Arms a single failure, so it comes directly before the call that is meant to meet it.
        k.inject();
        EXPECT_EQ(vexaCsymm('L', 'L', 6, 4, one, toPublic(a.data()), 6, toPublic(b.data()), 6, half,
                            toPublic(c.data()), 6),
                  k.status);
        EXPECT_EQ(vexaGetErrorInfo(), k.info);
        // The device hooks are missing because staging happens in the host form, before the device
        // form is entered.
        EXPECT_EQ(hooks.trace, (Trace{"host entry", "host exit"}));
        EXPECT_EQ(c.values, before);
    }
}

// ---- Staging -----------------------------------------------------------------------------------

TEST_F(BlasFrame, HostFormsUploadCOnlyWhenBetaIsNotZero) {
    const Matrix<float> a(5, 5), b(5, 5);
    const Matrix<Complex<double>> za(5, 5), zb(5, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<vexaStatus()> call;
        long uploads;  // A, B and, unless beta is zero, C
    };
    Matrix<float> c(5, 5);
    Matrix<Complex<double>> zc(5, 5);
    // The returned lambda copies beta, a parameter that is gone once sgemm returns, and refers to
    // the matrices, which live until the end of the test.
    const auto sgemm = [&](float beta) {
        return [&, beta] { return vexaSgemm('n', 't', 5, 5, 5, 1, a.data(), 5, b.data(), 5, beta, c.data(), 5); };
    };
    const auto zsymm = [&](vexaDoubleComplex beta) {
        return [&, beta] {
            return vexaZsymm('r', 'u', 5, 5, vexaDoubleComplex{1, 0}, toPublic(za.data()), 5, toPublic(zb.data()), 5,
                             beta, toPublic(zc.data()), 5);
        };
    };
    // Beta is compared as a number, so -0 counts as zero and saves the upload, while NaN is
    // unequal to zero and does not. A complex beta is zero only if both parts are, hence three
    // uploads for (0, 1). The letters are in lower case, which the exported functions accept.
    const Case cases[] = {
        {"sgemm beta 0", sgemm(0.0f), 2},
        {"sgemm beta -0", sgemm(-0.0f), 2},
        {"sgemm beta NaN", sgemm(nan), 3},
        {"sgemm beta 1", sgemm(1.0f), 3},
        {"zsymm beta (0, 0)", zsymm({0, 0}), 2},
        {"zsymm beta (0, 1)", zsymm({0, 1}), 3},
        {"zsymm beta (-0, 0)", zsymm({-0.0, 0}), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The counter keeps running from case to case, so only the difference belongs to this
        // call.
        const long before = gpusim::control::counters().copiesHostToDevice;
        EXPECT_EQ(k.call(), vexaNoError);
        EXPECT_EQ(gpusim::control::counters().copiesHostToDevice - before, k.uploads);
    }
}

TEST_F(BlasFrame, WithBetaZeroTheOldCIsNeverRead) {
    // Fresh device memory holds NaN and the caller's C holds NaN: neither may show.
    gpusim::control::setPoison(true);
    // The leading dimensions exceed the row counts: A has 7 rows in columns of 9, and C below has
    // 7 in columns of 8, which leaves row 7 as padding.
    const Matrix<float> a(7, 4, 9, 1), b(4, 6, 4, 2);
    Matrix<float> c(7, 6, 8, 3);
    // Zero times NaN is NaN, so multiplying the old C by beta instead of skipping it would spoil
    // the result.
    for (float& x : c.values) x = std::numeric_limits<float>::quiet_NaN();
    // The reference needs no particular start values, because BLAS does not read C when beta is
    // zero.
    Matrix<float> ref(7, 6, 8, 4);
    hostGemm('N', 'N', 7, 6, 4, 1.0f, a.data(), a.ld, b.data(), b.ld, 0.0f, ref.data(), ref.ld);
    ASSERT_EQ(vexaSgemm('N', 'N', 7, 6, 4, 1.0f, a.data(), a.ld, b.data(), b.ld, 0.0f, c.data(), c.ld), vexaNoError);
    EXPECT_LT(scaledError(c, ref, 7, 6, 4, 4.0), 10.0);
    // The padding rows of C stay as the caller left them.
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(std::isnan(c(7, j)));
}

// ---- Completion --------------------------------------------------------------------------------

TEST_F(BlasFrame, QueuedWorkIsCompleteWhenADeviceFormReturns) {
    // The device BLAS queued on a stream that runs only when waited for.
    cudaStream_t stream = nullptr;
    ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
    // From here on, work on the stream stays queued until something waits for it, so a device form
    // that returned without waiting would leave operations behind.
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    ASSERT_EQ(cublasSetKernelStream(stream), CUBLAS_STATUS_SUCCESS);
    const Matrix<double> a(30, 30, 30, 1), b(30, 20, 30, 2), c0(30, 20, 30, 3);
    DeviceMatrix<double> dA(a), dB(b), dC(c0);
    Matrix<double> ref = c0;
    // For real elements a Hermitian matrix is simply a symmetric one, so the host hemm serves as
    // the reference for symm.
    hostHemm('L', 'L', 30, 20, 1.5, a.data(), 30, b.data(), 30, -1.0, ref.data(), 30);
    EXPECT_EQ(vexaDeviceDsymm('L', 'L', 30, 20, 1.5, dA.data(), 30, dB.data(), 30, -1.0, dC.data(), 30), vexaNoError);
    // This has to be read before C is downloaded, since the download might itself wait for the
    // queue and hide unfinished work.
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
    // The kernel stream and the executor are global settings. Both go back to their defaults for
    // the tests that follow, and cuBLAS must let go of the stream before it is destroyed below.
    cublasSetKernelStream(nullptr);
    gpusim::control::setExecutor(gpusim::control::Executor::Eager);
    EXPECT_LT(scaledError(dC.download(30, 20), ref, 30, 20, 30, 50.0), 10.0);
    cudaStreamDestroy(stream);
}

}  // namespace
