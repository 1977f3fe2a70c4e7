// Allocators and ManagedMemory: the padded pitch rule, shared records, views, failure
// handling and the size checks made before anything is allocated.
#include "Fixture.h"

#include "cudalib/BlasAllocator.h"
#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "runtime/Types.h"

#include <cuda_runtime.h>

#include <vector>

namespace {

using cudalib::CudaAllocator;
using cudalib::ManagedMemory;
using cudalib::PageLockedAllocator;
using vexa::BlasAllocator;
using vexa::Complex;

// Builds a two-column buffer through BlasAllocator and returns its leading dimension, so the
// result is the padded row count in elements, not the pitch in bytes. Each call makes a new
// buffer, which lets a test change the recorded capability between calls and see the effect.
template <class T>
std::uint64_t paddedRows(unsigned rows) {
    return ManagedMemory<T, BlasAllocator>(dim3(rows, 2, 1)).leadingDimension();
}

// Replaces the simulated device table with a single capability 1.3 device, because the padding
// expected below depends on the device.
class Capability13Test : public vexatest::LibraryTest {
    void configureDevice() override { gpusim::control::setDevices({vexatest::deviceOfCapability(1, 3)}); }
};
// Keeps the fixture's default device. Tests whose results do not depend on padding use this
// fixture too.
class Capability20Test : public vexatest::LibraryTest {};

// 1000 floats are 4000 bytes, and the expected 1056 elements make a pitch of 4224 bytes.
TEST_F(Capability13Test, PaddedPitchFollowsGranularityAndPeriod) {
    EXPECT_EQ(paddedRows<float>(1000), 1056u);
    EXPECT_EQ(paddedRows<double>(192), 192u);  // 192 is no multiple of 256
    // Changes only the recorded capability, not the device. The same 1536-byte column now falls
    // exactly on the period, so it is widened to 240 doubles, or 1920 bytes, instead of staying at
    // 192.
    vexa::recordDeviceCapability(13, false);    // period 1536 bytes: 192 doubles
    EXPECT_EQ(paddedRows<double>(192), 240u);
}

TEST_F(Capability13Test, PaddedBufferTakesColumnsTimesPitchBytes) {
    const long long before = gpusim::control::counters().liveBytes;
    ManagedMemory<float, BlasAllocator> m(dim3(1000, 20, 1));
    // The pitch is in bytes: 1056 floats of 4 bytes. Twenty such columns give the 84480 bytes
    // checked next, so the padding is charged for every column.
    EXPECT_EQ(m.allocator().pitch(), 4224u);
    EXPECT_EQ(gpusim::control::counters().liveBytes - before, 84480);
}

// Columns of equal byte length can be padded differently by element type: 512 floats, 512 ints and
// 128 double complex values are all 2048 bytes, yet they grow to 2304, 2176 and 2560 bytes.
TEST_F(Capability20Test, PaddedPitchFollowsGranularityAndPeriod) {
    EXPECT_EQ(paddedRows<float>(100), 192u);
    EXPECT_EQ(paddedRows<float>(512), 576u);
    EXPECT_EQ(paddedRows<Complex<double>>(128), 160u);
    EXPECT_EQ(paddedRows<int>(512), 544u);
    vexa::recordDeviceCapability(20, false);
    EXPECT_EQ(paddedRows<float>(384), 480u);
    // 128 elements of 16 bytes are 2048 bytes, no multiple of 1536, so this column now stays
    // unpadded.
    EXPECT_EQ(paddedRows<Complex<double>>(128), 128u);
}

// Calls the allocator directly, where zero rows still yield a pitch of 512 bytes. ManagedMemory
// treats the same shape as empty and never asks the allocator, as CountConstructor checks.
TEST_F(Capability20Test, ZeroRowsTakeOneGranule) {
    BlasAllocator<double> allocator;
    double* p = allocator.allocate(dim3(0, 3, 1));
    EXPECT_EQ(allocator.pitch(), 64 * sizeof(double));
    allocator.deallocate(p);
}

// Only BlasAllocator honours a leading dimension that was set, even one smaller than the row count
// (37 against 100). The other two report the row count of the size they are given.
TEST_F(Capability20Test, LeadingDimensions) {
    BlasAllocator<float> pitched;
    pitched.setLeadingDimension(37);
    CudaAllocator<float> plain;
    plain.setLeadingDimension(37);
    PageLockedAllocator<float> locked;
    for (const dim3 size : {dim3(5, 2, 1), dim3(100, 1, 1)}) {
        EXPECT_EQ(pitched.leadingDimension(size), 37u);
        EXPECT_EQ(plain.leadingDimension(size), size.x);
        EXPECT_EQ(locked.leadingDimension(size), size.x);
    }
}

// ---- ManagedMemory ------------------------------------------------------------------

TEST_F(Capability20Test, CountConstructor) {
    const long long before = gpusim::control::counters().liveBytes;
    ManagedMemory<float, CudaAllocator> m(10);
    EXPECT_EQ(m.rows(), 10u);
    EXPECT_EQ(m.cols(), 1u);
    EXPECT_EQ(m.leadingDimension(), 10u);
    EXPECT_EQ(gpusim::control::counters().liveBytes - before, 40);
    // Zero and negative counts both give an empty handle with a null pointer rather than a huge
    // unsigned size.
    for (int n : {0, -5}) {
        ManagedMemory<float, CudaAllocator> e(n);
        EXPECT_TRUE(e.empty());
        EXPECT_EQ(e.data(), nullptr);
    }
    ManagedMemory<double, BlasAllocator> e(dim3(0, 8, 1));
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.leadingDimension(), 0u);
    // Only the ten-float buffer reached the runtime; none of the three empty handles allocated.
    EXPECT_EQ(gpusim::control::counters().allocations, 1);
}

TEST_F(Capability20Test, AssignGivesTheHandleANewRecordAndLeavesSharersAlone) {
    const std::vector<float> first{1, 2, 3}, second{4, 5, 6, 7};
    ManagedMemory<float, CudaAllocator> a;
    a.assign(dim3(3, 1, 1), first.data(), false);
    ManagedMemory<float, CudaAllocator> b = a;
    EXPECT_EQ(a.useCount(), 2);
    // The record is shared with b at this point, so overwriting it in place would change b's data
    // and size as well.
    a.assign(dim3(4, 1, 1), second.data(), false);
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(a.useCount(), 1);
    std::vector<float> readA(4), readB(3);
    cudalib::getVector(4, readA.data(), a.data());
    cudalib::getVector(3, readB.data(), b.data());
    EXPECT_EQ(readA, second);
    EXPECT_EQ(readB, first);
    const long live = vexatest::liveAllocations();
    // b was the last handle on the first record, so replacing it frees exactly one allocation.
    b = ManagedMemory<float, CudaAllocator>();
    EXPECT_EQ(vexatest::liveAllocations(), live - 1);
}

TEST_F(Capability20Test, ViewsNeverFreeWhatTheyView) {
    ManagedMemory<double, CudaAllocator> owner(4);
    const long live = vexatest::liveAllocations();
    {
        ManagedMemory<double, CudaAllocator> view;
        // The last argument, true, makes the handle a view: it adopts the pointer, here into the
        // middle of the owner's storage, and copies nothing.
        view.assign(dim3(1, 1, 1), owner.data() + 2, true);
        EXPECT_TRUE(view.external());
        EXPECT_EQ(view.data(), owner.data() + 2);
        ManagedMemory<double, CudaAllocator> nothing;
        // A view requested without a pointer has nothing to refer to, so it stays null and
        // allocates nothing.
        nothing.reallocate(dim3(1, 1, 1), true);
        EXPECT_EQ(nothing.data(), nullptr);
    }
    EXPECT_EQ(vexatest::liveAllocations(), live);
    const double x = 2.5;
    cudalib::setVector(1, owner.data() + 2, &x);  // still valid
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
}

TEST_F(Capability20Test, EmptyAssignAllocatesNothing) {
    const float src[5] = {};
    ManagedMemory<float, CudaAllocator> m;
    m.assign(dim3(0, 5, 1), src, false);
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
    EXPECT_EQ(gpusim::control::counters().copiesHostToDevice, 0);
}

TEST_F(Capability20Test, FailedAssignLeavesAnEmptyHandleThatCanBeUsedAgain) {
    ManagedMemory<float, CudaAllocator> m(8);
    const long live = vexatest::liveAllocations();
    gpusim::control::failNextAllocations(1);
    EXPECT_THROW(m.reallocate(dim3(16, 1, 1), false), cudalib::CudaMemoryException);
    // Clears the runtime's pending error, so that it does not carry over into later checks.
    cudaGetLastError();
    EXPECT_EQ(vexatest::liveAllocations(), live - 1);  // the old storage went first
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.data(), nullptr);
    EXPECT_EQ(m.useCount(), 1);
    ManagedMemory<float, CudaAllocator> copy = m;  // reading and copying are safe
    EXPECT_TRUE(copy.empty());
    m.reallocate(dim3(16, 1, 1), false);
    EXPECT_EQ(m.count(), 16u);
}

// The size arithmetic has to be checked before the runtime is called; both the allocation counter
// and the untouched error state confirm that order.
TEST_F(Capability20Test, SizesThatCannotBeServedAreRefusedBeforeAnyCall) {
    const dim3 huge(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);  // count overflows 64 bits
    EXPECT_THROW((ManagedMemory<double, CudaAllocator>(huge)), cudalib::CudaMemoryException);
    EXPECT_THROW((ManagedMemory<double, BlasAllocator>(huge)), cudalib::CudaMemoryException);
    EXPECT_THROW((ManagedMemory<float, PageLockedAllocator>(huge)), cudalib::CudaMemoryException);
    // A pitch beyond a 32-bit leading dimension.
    EXPECT_THROW((ManagedMemory<float, BlasAllocator>(dim3(0xFFFFFFF0u, 1, 1))), cudalib::CudaMemoryException);
    EXPECT_EQ(gpusim::control::counters().allocations, 0);
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);  // no runtime call was made
}

TEST_F(Capability20Test, CountsBeyondThirtyTwoBitsAreNotWrapped) {
    // 2^16 x 2^16 elements wraps to 0 in 32 bits; in 64 bits it is a real (and here
    // too large) request, not an empty buffer.
    gpusim::control::setMemoryBudget(0, 1 << 20);
    // The request is 2^32 floats, or 16 GiB, against a budget of 1 MiB. A count wrapped to 0 would
    // give an empty buffer and no exception.
    EXPECT_THROW((ManagedMemory<float, CudaAllocator>(dim3(65536, 65536, 1))), cudalib::CudaMemoryException);
    cudaGetLastError();
}

TEST_F(Capability20Test, PageLockedBufferIsHostMemoryFreedWithItsLastHandle) {
    const long before = gpusim::control::counters().liveHostAllocations;
    {
        ManagedMemory<double, PageLockedAllocator> panel(100);
        EXPECT_EQ(gpusim::control::counters().liveHostAllocations, before + 1);
        panel.data()[99] = 1.0;  // host memory
        // A second handle on the same record: both end with this scope, and the buffer must be
        // freed once, not twice.
        ManagedMemory<double, PageLockedAllocator> shared = panel;
    }
    EXPECT_EQ(gpusim::control::counters().liveHostAllocations, before);
}

// ---- Range and block copies --------------------------------------------------------

TEST_F(Capability20Test, RangeCopiesOfAPitchedBufferMoveExactlyTheLogicalRun) {
    // 4 rows, leading dimension 6, logical elements 2 to 10.
    const int ld = 6, cols = 3;
    ManagedMemory<float, CudaAllocator> storage(ld * cols);
    std::vector<float> device(ld * cols);
    for (int i = 0; i < ld * cols; ++i) device[i] = static_cast<float>(i);
    cudalib::setVector(ld * cols, storage.data(), device.data());

    ManagedMemory<float, BlasAllocator> view;
    view.assign(dim3(4, cols, 1), storage.data(), true);
    // The view's allocator must be told the real stride, since the storage was not allocated by
    // it. Logical element k then lies at 6 * (k / 4) + k % 4, so k = 10 is storage element 14.
    view.allocator().setLeadingDimension(ld);

    gpusim::control::reset();
    std::vector<float> run(9);
    view.allocator().copyOutRange(run.data(), view.data(), view.size(), 2, 9);
    // The run covers the last two rows of column 0, all of column 1 and the first three rows of
    // column 2, hence three copies.
    EXPECT_EQ(run, (std::vector<float>{2, 3, 6, 7, 8, 9, 12, 13, 14}));
    EXPECT_EQ(gpusim::control::counters().copiesDeviceToHost, 3);

    const std::vector<float> minus{-1, -2, -3, -4, -5, -6, -7, -8, -9};
    view.allocator().copyInRange(view.data(), minus.data(), view.size(), 2, 9);
    std::vector<float> after(ld * cols);
    cudalib::getVector(ld * cols, after.data(), storage.data());
    // The gaps at 4, 5, 10, 11, 16 and 17 keep their values, as does 15, which is logical element
    // 11, just past the run.
    const std::vector<float> expected{0, 1, -1, -2, 4, 5, -3, -4, -5, -6, 10, 11, -7, -8, -9, 15, 16, 17};
    EXPECT_EQ(after, expected);

    // From a column start, whole columns only: one block copy.
    gpusim::control::reset();
    std::vector<float> two(8);
    view.allocator().copyOutRange(two.data(), view.data(), view.size(), 4, 8);
    EXPECT_EQ(two, (std::vector<float>{-3, -4, -5, -6, -7, -8, -9, 15}));
    EXPECT_EQ(gpusim::control::counters().copiesDeviceToHost, 1);
}

TEST_F(Capability20Test, PageLockedBlockCopyIsTheSameInBothDirections) {
    ManagedMemory<float, PageLockedAllocator> panel(12);
    std::vector<float> src(20);
    for (int i = 0; i < 20; ++i) src[i] = static_cast<float>(i);
    std::vector<float> viaIn(12, 0.0f), viaOut(12, 0.0f);
    // The x of each pitch is the leading dimension in elements: columns start every 4 elements in
    // the destination and every 5 in the source. Only three rows are copied, so every fourth
    // destination element stays 0.
    const dim3 dstPitch(4, 12), srcPitch(5, 20), extent(3, 3, 1);
    // The panel only supplies the allocator; both copies run between ordinary host vectors.
    panel.allocator().copyIn2D(viaIn.data(), dstPitch, src.data(), srcPitch, extent);
    panel.allocator().copyOut2D(viaOut.data(), dstPitch, src.data(), srcPitch, extent);
    EXPECT_EQ(viaIn, viaOut);
    EXPECT_EQ(viaIn, (std::vector<float>{0, 1, 2, 0, 5, 6, 7, 0, 10, 11, 12, 0}));
}

}  // namespace
