// Host bindings (matrices, strided vectors) and device-bound host buffers: what each
// mode allocates and moves, and when.
#include "Fixture.h"

#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/HostBoundMemory.h"
#include "cudalib/Transfers.h"

#include <cuda_runtime.h>

#include <cstdlib>
#include <vector>

namespace {

using cudalib::HostBoundMemory;
using vexa::BlasAllocator;
using Counters = gpusim::control::Counters;

// Runs host bindings and device-bound buffers on the simulated platform and judges them by its
// counters of allocations and copies and by the numbers found on either side afterwards. A matrix
// binding takes a size and a leading dimension, a vector binding a length and an increment, and
// the mode decides what moves on creation and on destruction. Objects therefore live in inner
// scopes where a test inspects the result of a copy-back: the closing brace triggers it. Device
// contents are reached through the set and get transfer functions, not by dereferencing device
// pointers.
class BindingTest : public vexatest::LibraryTest {};

std::vector<float> iota(int n, float first = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
    return v;
}

// The mode acts as a set of bits: 2 uploads on creation, 4 downloads on destruction, 6 = 2 + 4
// does both, 1 allocates without moving anything and 0 does not even allocate.
TEST_F(BindingTest, EachModeAllocatesAndMovesWhatItSays) {
    struct Case {
        cudalib::TransferMode mode;
        long allocations, uploads, downloads;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 1, 0}, {4, 1, 0, 1}, {6, 1, 1, 1}};
    for (const Case& c : cases) {
        std::vector<float> host = iota(12);
        // Resetting inside the loop makes the counts belong to this case alone; otherwise the
        // second case would also see the copies of the first.
        gpusim::control::reset();
        Counters atCreation;
        {
            HostBoundMemory<float, BlasAllocator> b(dim3(3, 4, 1), host.data(), 3, c.mode);
            // The snapshot is taken before setMatrix, which itself moves data to the device and
            // would blur the upload count of the constructor.
            atCreation = gpusim::control::counters();
            EXPECT_EQ(b.deviceData() == nullptr, c.mode == 0) << c.mode;
            if (c.mode != 0) {
                // Overwrite the device copy: only a copy-back mode shows it to the host.
                const std::vector<float> zeros(12, 0.0f);
                cudalib::setMatrix(3, 4, b.deviceData(), b.deviceLd(), zeros.data(), 3);
            }
        }
        // Read after the scope has closed, since the copy-back happens in the destructor.
        const Counters atEnd = gpusim::control::counters();
        EXPECT_EQ(atCreation.allocations, c.allocations) << c.mode;
        EXPECT_EQ(atCreation.copiesHostToDevice, c.uploads) << c.mode;
        EXPECT_EQ(atCreation.copiesDeviceToHost, 0) << c.mode;
        EXPECT_EQ(atEnd.copiesDeviceToHost, c.downloads) << c.mode;
        // Modes 4 and 6 bring the zeros back; for the others the host must still hold 1 to 12,
        // although the device copy was overwritten.
        EXPECT_EQ(host, c.downloads ? std::vector<float>(12, 0.0f) : iota(12)) << c.mode;
    }
}

TEST_F(BindingTest, UploadReachesThePaddedDeviceCopy) {
    const int rows = 5, cols = 3, ld = 8;
    std::vector<float> host = iota(ld * cols);
    // The host columns are 8 apart but hold 5 rows, so three elements per column are padding that
    // the binding has to step over.
    HostBoundMemory<float, BlasAllocator> b(dim3(rows, cols, 1), host.data(), ld, cudalib::CopyOnCreate);
    // Leading dimension = pitch / element size, padded beyond the rows.
    EXPECT_EQ(static_cast<std::uint64_t>(b.deviceLd()), b.memory().allocator().pitch() / sizeof(float));
    EXPECT_GE(b.deviceLd(), rows);
    // The result is read back packed, with leading dimension 5. Element (1, 2) is then back[11],
    // while the host array keeps it at host[17].
    std::vector<float> back(rows * cols);
    cudalib::getMatrix(rows, cols, back.data(), rows, b.deviceData(), b.deviceLd());
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) EXPECT_EQ(back[i + j * rows], host[i + j * ld]);
}

TEST_F(BindingTest, CopyBackLeavesTheHostPaddingAlone) {
    const int rows = 2, cols = 3, ld = 4;
    // The value -1 marks elements that the copy-back must not touch; the matrix values 1 to 6
    // cannot be confused with it.
    std::vector<float> host(ld * cols, -1.0f);
    {
        HostBoundMemory<float, BlasAllocator> b(dim3(rows, cols, 1), host.data(), ld, cudalib::CopyBackOnDestroy);
        const std::vector<float> values = iota(rows * cols);
        cudalib::setMatrix(rows, cols, b.deviceData(), b.deviceLd(), values.data(), rows);
    }
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < ld; ++i)
            EXPECT_EQ(host[i + j * ld], i < rows ? static_cast<float>(1 + i + j * rows) : -1.0f);
}

// One zero dimension is enough to make the binding empty. The host array is a single float, so a
// transfer of the nominal size would run past it.
TEST_F(BindingTest, EmptyArrayBindsNothingWhateverTheMode) {
    float x = 3.0f;
    for (const dim3 size : {dim3(0, 5, 1), dim3(5, 0, 1), dim3(0, 0, 1)}) {
        for (cudalib::TransferMode mode : {1, 2, 4, 6}) {
            HostBoundMemory<float, BlasAllocator> b(size, &x, 5, mode);
            EXPECT_EQ(b.mode(), cudalib::NoTransfer);
            EXPECT_EQ(b.deviceData(), nullptr);
            // Even without device memory the leading dimension stays at least 1, the minimum that
            // BLAS and LAPACK accept.
            EXPECT_GE(b.deviceLd(), 1);
        }
    }
    // Counted from the start of the test, because the fixture resets the counters after start-up.
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
    EXPECT_EQ(x, 3.0f);
}

TEST_F(BindingTest, WorkspaceNeedsNoHostArray) {
    // A null pointer and a leading dimension of 0 pass here because this mode neither reads nor
    // writes a host array.
    HostBoundMemory<double, BlasAllocator> b(dim3(7, 2, 1), nullptr, 0, cudalib::DeviceWorkspace);
    EXPECT_NE(b.deviceData(), nullptr);
    EXPECT_EQ(gpusim::control::counters().copiesHostToDevice, 0);
}

// Two refusals: a null array that should be uploaded, and a leading dimension of 3 for 4 rows. The
// extra parentheses keep the commas of the template arguments from splitting the macro's
// arguments.
TEST_F(BindingTest, UnusableHostArrayIsRefusedBeforeAnyAllocation) {
    std::vector<float> host(8);
    EXPECT_THROW((HostBoundMemory<float, BlasAllocator>(dim3(4, 2, 1), nullptr, 4, cudalib::CopyOnCreate)),
                 std::invalid_argument);
    EXPECT_THROW((HostBoundMemory<float, BlasAllocator>(dim3(4, 2, 1), host.data(), 3, cudalib::CopyBoth)),
                 std::invalid_argument);
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
}

TEST_F(BindingTest, FailedUploadLeavesNothingAllocated) {
    std::vector<float> host = iota(6);
    // The next copy is the upload inside the constructor. As the constructor throws, the
    // destructor of the binding never runs, so no copy-back can follow.
    gpusim::control::failNextCopy(cudaErrorLaunchFailure);
    try {
        HostBoundMemory<float, BlasAllocator> b(dim3(3, 2, 1), host.data(), 3, cudalib::CopyBoth);
        FAIL() << "upload failure not raised";
    } catch (const cudalib::CudaRuntimeException& e) {
        EXPECT_EQ(e.error(), cudaErrorLaunchFailure);
    }
    // The error must have been taken off the runtime's error state when it was raised, or a later,
    // unrelated call would appear to fail.
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
    EXPECT_EQ(host, iota(6));  // nothing copied back
}

TEST_F(BindingTest, ExplicitCopyBackRaisesAndTheDestructorDoesNotRepeatIt) {
    std::vector<float> host(4, 0.0f);
    HostBoundMemory<float, BlasAllocator> b(dim3(2, 2, 1), host.data(), 2, cudalib::CopyBackOnDestroy);
    // The failure hits the explicit copy-back. That attempt still counts as the one copy-back, so
    // the second call below moves nothing.
    gpusim::control::failNextCopy(cudaErrorUnknown);
    EXPECT_THROW(b.copyBack(), cudalib::CudaRuntimeException);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
    gpusim::control::reset();
    b.copyBack();  // already done: nothing moves
    EXPECT_EQ(gpusim::control::counters().copiesDeviceToHost, 0);
}

// ---- Strided vectors ----------------------------------------------------------------

TEST_F(BindingTest, StridedVectorGathersAndScattersEveryIncElement) {
    const int n = 4;
    for (int inc : {1, 3, -3}) {
        // Number of elements the vector spans in storage: 4 elements at increment 3 or -3 need 1 +
        // 3 * 3 = 10.
        const int span = 1 + (n - 1) * (inc < 0 ? -inc : inc);
        std::vector<double> host(static_cast<std::size_t>(span));
        for (int i = 0; i < span; ++i) host[static_cast<std::size_t>(i)] = 10.0 * i;
        // Kept apart because the copy-back overwrites host when the scope ends.
        const std::vector<double> original = host;
        {
            HostBoundMemory<double, cudalib::CudaAllocator> x(n, host.data(), inc, cudalib::CopyBoth);
            // The device copy is packed, so the stride shrinks to 1 and the sign alone survives:
            // -3 becomes -1. The elements stay in storage order and are not reversed.
            EXPECT_EQ(x.deviceIncrement(), inc < 0 ? -1 : 1);
            std::vector<double> gathered(n);
            cudalib::getVector(n, gathered.data(), x.deviceData());
            // The device vector holds the storage positions 0, |inc|, 2|inc|, ...
            for (int i = 0; i < n; ++i) EXPECT_EQ(gathered[i], host[static_cast<std::size_t>(i * std::abs(inc))]);
            // Subtracting 1 as well as negating changes the element at position 0 too, whose value
            // 0 would compare equal to its own negation.
            for (double& g : gathered) g = -g - 1.0;
            cudalib::setVector(n, x.deviceData(), gathered.data());
        }
        for (int i = 0; i < span; ++i) {
            // With |inc| = 3 the positions 0, 3, 6 and 9 belong to the vector; the gaps between
            // them must keep their old values.
            const bool onVector = i % std::abs(inc) == 0;
            EXPECT_EQ(host[i], onVector ? -original[i] - 1.0 : original[i]) << "inc " << inc << " at " << i;
        }
    }
}

// An increment of 0 is an error for 3 elements but is accepted for an empty vector, which binds
// nothing.
TEST_F(BindingTest, StridedVectorWithZeroIncrementIsRefused) {
    double x = 1.0;
    EXPECT_THROW((HostBoundMemory<double, cudalib::CudaAllocator>(3, &x, 0, cudalib::CopyOnCreate)),
                 std::invalid_argument);
    HostBoundMemory<double, cudalib::CudaAllocator> none(0, &x, 0, cudalib::CopyBoth);
    EXPECT_EQ(none.deviceData(), nullptr);
}

// ---- Device-bound host buffers --------------------------------------------------------

TEST_F(BindingTest, DeviceBoundBufferDownloadsAndUploadsWithTheDeviceLeadingDimension) {
    const int rows = 3, cols = 2, ld = 5;
    cudalib::ManagedMemory<float, cudalib::CudaAllocator> device(ld * cols);
    const std::vector<float> initial = iota(ld * cols);
    cudalib::setVector(ld * cols, device.data(), initial.data());
    {
        // No mode is given, and the default both downloads here and uploads at the end of the
        // scope. The host copy is packed: element (1, 1) is data()[4] but device element 6.
        cudalib::DeviceBoundBuffer<float> buffer(dim3(rows, cols, 1), device.data(), ld);
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i) EXPECT_EQ(buffer.data()[i + j * rows], initial[i + j * ld]);
        for (float& v : buffer.hostCopy()) v *= -1.0f;
    }
    std::vector<float> after(ld * cols);
    cudalib::getVector(ld * cols, after.data(), device.data());
    // Rows 3 and 4 of the device columns are padding and must survive the upload unchanged.
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < ld; ++i)
            EXPECT_EQ(after[i + j * ld], i < rows ? -initial[i + j * ld] : initial[i + j * ld]);
}

TEST_F(BindingTest, DeviceBoundBufferInWriteModeStartsFromZeros) {
    cudalib::ManagedMemory<int, cudalib::CudaAllocator> pivots(4);
    const std::vector<int> sevens(4, 7);
    cudalib::setVector(4, pivots.data(), sevens.data());
    {
        // Nothing is downloaded in this mode, so the sevens are not seen. The upload covers the
        // whole buffer, which is why the elements never written arrive as 0.
        cudalib::DeviceBoundBuffer<int> buffer(dim3(4, 1, 1), pivots.data(), 4, cudalib::CopyBackOnDestroy);
        EXPECT_EQ(buffer.hostCopy(), std::vector<int>(4, 0));
        buffer.data()[1] = 2;
    }
    std::vector<int> after(4);
    cudalib::getVector(4, after.data(), pivots.data());
    EXPECT_EQ(after, (std::vector<int>{0, 2, 0, 0}));
}

TEST_F(BindingTest, EmptyDeviceBoundBufferMovesNothing) {
    // A null device pointer and a leading dimension of 0 are accepted because there is nothing to
    // address.
    cudalib::DeviceBoundBuffer<double> buffer(dim3(0, 3, 1), nullptr, 0);
    EXPECT_TRUE(buffer.hostCopy().empty());
    EXPECT_EQ(gpusim::control::counters().copiesDeviceToHost, 0);
}

}  // namespace
