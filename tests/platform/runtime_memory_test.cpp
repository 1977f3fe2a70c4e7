// Device memory: the registry tells device from host memory and refuses accesses that
// leave an allocation; budget, poison, pitches and page-locked memory.
#include "runtime_launch_helpers.h"

#include "internal.h"

#include <cmath>
#include <cstring>

namespace {

using testkit::DeviceArray;
using testkit::returnsAndRecords;
namespace control = gpusim::control;

class MemoryTest : public testkit::RuntimeTest {};

// Each check sits on a boundary of one 100-byte allocation, before and after its free. The host
// array gives an address the registry must not claim as device memory.
TEST_F(MemoryTest, RegistryKnowsLiveAllocations) {
    void* p = nullptr;
    ASSERT_EQ(cudaMalloc(&p, 100), cudaSuccess);
    char host[100];
    EXPECT_TRUE(gpusim::isDeviceRange(p, 100));
    // A range is inside when its offset plus its length does not exceed the allocation's size. An
    // empty range at offset 100 gives 100 + 0 = 100 and passes, while 101 bytes from offset 0 do
    // not.
    EXPECT_TRUE(gpusim::isDeviceRange(static_cast<char*>(p) + 100, 0));
    EXPECT_FALSE(gpusim::isDeviceRange(p, 101));
    // This range ends exactly where the allocation starts, so it holds no byte of it.
    EXPECT_FALSE(gpusim::isDeviceRange(static_cast<char*>(p) - 1, 1));
    EXPECT_FALSE(gpusim::isDeviceRange(host, 1));
    EXPECT_TRUE(gpusim::isDeviceAddress(p));
    EXPECT_FALSE(gpusim::isDeviceAddress(host));
    EXPECT_EQ(control::counters().liveAllocations, 1);
    // The count is the 100 bytes requested, with no rounding to a larger unit.
    EXPECT_EQ(control::counters().liveBytes, 100);
    ASSERT_EQ(cudaFree(p), cudaSuccess);
    // After the free the two queries part: isDeviceRange needs a live allocation, while
    // isDeviceAddress still recognises where the pointer came from. That separates a stale device
    // pointer from a host one.
    EXPECT_FALSE(gpusim::isDeviceRange(p, 1));
    EXPECT_TRUE(gpusim::isDeviceAddress(p));
    EXPECT_EQ(control::counters().liveAllocations, 0);
    // freeing it again, or a pointer that never was an allocation's start
    EXPECT_TRUE(returnsAndRecords(cudaFree(p), cudaErrorInvalidDevicePointer));
    EXPECT_TRUE(returnsAndRecords(cudaFree(host), cudaErrorInvalidDevicePointer));
    EXPECT_EQ(cudaFree(nullptr), cudaSuccess);
}

// Both allocations are live at once, so they need different addresses even though neither holds a
// byte. With a shared address, the second cudaFree would find nothing left to free.
TEST_F(MemoryTest, ZeroByteAllocationsAreDistinctAndFreeable) {
    void *a = nullptr, *b = nullptr;
    ASSERT_EQ(cudaMalloc(&a, 0), cudaSuccess);
    ASSERT_EQ(cudaMalloc(&b, 0), cudaSuccess);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cudaFree(a), cudaSuccess);
    EXPECT_EQ(cudaFree(b), cudaSuccess);
}

// One row drives both cudaMemcpy and cudaMemcpy2D. The dst and src selectors become pointers
// through pick, in the test below, and expected holds for both calls.
struct CopyCase {
    const char* what;
    int dst, src;  // 0 host buffer, 1 device buffer, 2 device buffer moved past its end, 3 freed device
    cudaMemcpyKind kind;
    cudaError_t expected;
};

// Two refusals are told apart: cudaErrorInvalidValue when a side is the wrong sort of memory for
// the kind, and cudaErrorInvalidDevicePointer when it is device memory but not wholly inside a
// live allocation.
TEST_F(MemoryTest, CopiesCheckTheKindAgainstBothSides) {
    const CopyCase cases[] = {
        {"host to device", 1, 0, cudaMemcpyHostToDevice, cudaSuccess},
        {"device to host", 0, 1, cudaMemcpyDeviceToHost, cudaSuccess},
        {"device to device", 1, 1, cudaMemcpyDeviceToDevice, cudaSuccess},
        {"host to host", 0, 0, cudaMemcpyHostToHost, cudaSuccess},
        {"host given as device destination", 0, 0, cudaMemcpyHostToDevice, cudaErrorInvalidValue},
        {"device given as host source", 1, 1, cudaMemcpyHostToDevice, cudaErrorInvalidValue},
        {"device given as host destination", 1, 1, cudaMemcpyDeviceToHost, cudaErrorInvalidValue},
        {"host given as device source", 0, 0, cudaMemcpyDeviceToHost, cudaErrorInvalidValue},
        {"device in a host to host copy", 1, 0, cudaMemcpyHostToHost, cudaErrorInvalidValue},
        {"destination leaves its allocation", 2, 0, cudaMemcpyHostToDevice, cudaErrorInvalidDevicePointer},
        {"source leaves its allocation", 0, 2, cudaMemcpyDeviceToHost, cudaErrorInvalidDevicePointer},
        {"freed destination", 3, 0, cudaMemcpyHostToDevice, cudaErrorInvalidDevicePointer},
        {"freed source", 1, 3, cudaMemcpyDeviceToDevice, cudaErrorInvalidDevicePointer},
    };
    // The 1-D form moves 64 bytes, and the 2-D form moves 2 lines of 32 at a pitch of 32, which is
    // the same 64 contiguous bytes. One expected result therefore fits both.
    const std::size_t n = 64;
    std::vector<char> host(2 * n, 7), hostOut(2 * n, 0);
    // Two device buffers keep the device to device case from copying a buffer onto itself.
    DeviceArray<char> dev(n), devOther(n);
    char* freed;
    // This block is allocated and freed after dev and devOther exist. In the other order one of
    // them could be given the freed pages, and the pointer would be live again.
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&freed), n), cudaSuccess);
    ASSERT_EQ(cudaFree(freed), cudaSuccess);
    auto pick = [&](int which, bool isDst) -> char* {
        switch (which) {
        case 0: return isDst ? hostOut.data() : host.data();
        case 1: return isDst ? dev.get() : devOther.get();
        // Starting at byte 1 and taking 64 bytes ends at 65, one past the 64-byte allocation, so
        // this is the smallest possible overrun.
        case 2: return dev.get() + 1;
        default: return freed;
        }
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(returnsAndRecords(cudaMemcpy(pick(c.dst, true), pick(c.src, false), n, c.kind), c.expected));
        // the 2-D form checks the same, over the span of its lines
        EXPECT_TRUE(returnsAndRecords(
            cudaMemcpy2D(pick(c.dst, true), n / 2, pick(c.src, false), n / 2, n / 2, 2, c.kind), c.expected));
    }
    // Both pointers and the size are valid here, so only the kind, which is no cudaMemcpyKind
    // value, can cause the refusal.
    const auto badKind = static_cast<cudaMemcpyKind>(9);
    EXPECT_TRUE(returnsAndRecords(cudaMemcpy(dev.get(), host.data(), n, badKind), cudaErrorInvalidMemcpyDirection));
}

// The data is laid out by columns: a line of the copy is one column of 5 doubles (40 bytes), and
// there are 7 lines. The host pitch of 9 doubles leaves 4 as a gap after each line, and the device
// pitch is whatever cudaMallocPitch chose.
TEST_F(MemoryTest, TwoDimensionalCopiesHonourPitches) {
    const std::size_t rows = 5, cols = 7, hostPitch = 9;
    void* d;
    std::size_t pitch = 0;
    ASSERT_EQ(cudaMallocPitch(&d, &pitch, rows * sizeof(double), cols), cudaSuccess);
    EXPECT_EQ(pitch % 256, 0u);
    EXPECT_GE(pitch, rows * sizeof(double));
    // The input holds 0 to 62, so -1 in the output can only mean an element that no copy wrote.
    std::vector<double> in(hostPitch * cols), out(hostPitch * cols, -1.0);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = double(i);
    ASSERT_EQ(cudaMemcpy2D(d, pitch, in.data(), hostPitch * sizeof(double), rows * sizeof(double), cols,
                           cudaMemcpyHostToDevice),
              cudaSuccess);
    ASSERT_EQ(cudaMemcpy2D(out.data(), hostPitch * sizeof(double), d, pitch, rows * sizeof(double), cols,
                           cudaMemcpyDeviceToHost),
              cudaSuccess);
    // Elements 0 to 4 of a line must make the round trip, and the gap at 5 to 8 must keep its -1.
    // A copy that moved whole pitches instead of widths would fail here.
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < hostPitch; ++i)
            EXPECT_EQ(out[i + j * hostPitch], i < rows ? in[i + j * hostPitch] : -1.0) << i << "," << j;

    // a width above a pitch, a pitch above memPitch, lines beyond the allocation
    EXPECT_EQ(cudaMemcpy2D(d, pitch, in.data(), 8, 16, 2, cudaMemcpyHostToDevice), cudaErrorInvalidPitchValue);
    // A single line of 8 bytes fits both sides, so the pitch of 2^31 is the only reason to refuse.
    EXPECT_EQ(cudaMemcpy2D(d, std::size_t(1) << 31, in.data(), 8, 8, 1, cudaMemcpyHostToDevice),
              cudaErrorInvalidPitchValue);
    // The eighth line would start at 7 * pitch, just past the seven lines allocated. The host side
    // does hold 8 lines of 8 bytes, so the device range alone is at fault.
    EXPECT_EQ(cudaMemcpy2D(d, pitch, in.data(), 8, 8, cols + 1, cudaMemcpyHostToDevice),
              cudaErrorInvalidDevicePointer);
    // Three calls have failed since the last read, and the first error is the one kept, although
    // the latest was cudaErrorInvalidDevicePointer. Reading it clears it for later checks.
    EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidPitchValue);
    // no lines: nothing to check beyond the pitches
    EXPECT_EQ(cudaMemcpy2D(d, pitch, in.data(), 16, 8, 0, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(cudaFree(d), cudaSuccess);
}

TEST_F(MemoryTest, BudgetAndInjectedFailures) {
    control::setMemoryBudget(0, 1 << 20);
    std::size_t freeBytes = 0, total = 0;
    ASSERT_EQ(cudaMemGetInfo(&freeBytes, &total), cudaSuccess);
    // The budget of 1 MiB shows up as free memory only; the total stays that of the device's
    // properties.
    EXPECT_EQ(freeBytes, std::size_t(1) << 20);
    EXPECT_EQ(total, control::defaultDeviceProperties().totalGlobalMem);
    void *a = nullptr, *b = nullptr;
    ASSERT_EQ(cudaMalloc(&a, 768 << 10), cudaSuccess);
    ASSERT_EQ(cudaMemGetInfo(&freeBytes, &total), cudaSuccess);
    EXPECT_EQ(freeBytes, std::size_t(256) << 10);
    // With 768 KiB of 1024 taken, 256 KiB remain. One byte more is refused, and the exact
    // remainder then succeeds, so a refused request uses up none of the budget.
    EXPECT_TRUE(returnsAndRecords(cudaMalloc(&b, (256 << 10) + 1), cudaErrorMemoryAllocation));
    ASSERT_EQ(cudaMalloc(&b, 256 << 10), cudaSuccess);
    EXPECT_EQ(cudaFree(a), cudaSuccess);
    EXPECT_EQ(cudaFree(b), cudaSuccess);
    // This is the largest size_t, and rounding it up to any unit would wrap to a tiny size. It has
    // to be refused rather than served as a small request.
    EXPECT_EQ(cudaMalloc(&a, ~std::size_t(0)), cudaErrorMemoryAllocation);
    cudaGetLastError();

    // A budget of 0 lifts the limit instead of forbidding everything: the 16-byte request below
    // succeeds once the injected failures are used up.
    control::setMemoryBudget(0, 0);
    // cudaMalloc and cudaMallocPitch draw on the same count, so one call of each uses up the two
    // failures and the third allocation works.
    control::failNextAllocations(2);
    EXPECT_EQ(cudaMalloc(&a, 16), cudaErrorMemoryAllocation);
    std::size_t pitch;
    EXPECT_EQ(cudaMallocPitch(&a, &pitch, 16, 16), cudaErrorMemoryAllocation);
    EXPECT_EQ(cudaMalloc(&a, 16), cudaSuccess);
    EXPECT_EQ(cudaFree(a), cudaSuccess);
    control::failNextHostAllocations(1);
    EXPECT_EQ(cudaMallocHost(&a, 16), cudaErrorMemoryAllocation);
    cudaGetLastError();

    DeviceArray<char> d(8);
    char host[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    control::failNextCopy(cudaErrorUnknown);
    EXPECT_TRUE(returnsAndRecords(cudaMemcpy(d.get(), host, 8, cudaMemcpyHostToDevice), cudaErrorUnknown));
    // The failed copy must have moved nothing, so the array still has its initial zeros and not 1
    // to 8.
    EXPECT_EQ(d.download(), std::vector<char>(8, 0));
}

TEST_F(MemoryTest, PoisonFillsNewMemory) {
    control::setPoison(true);
    DeviceArray<double> unset(4, 0);  // DeviceArray clears it: only its raw form is poisoned
    double* raw;
    ASSERT_EQ(cudaMalloc(reinterpret_cast<void**>(&raw), 4 * sizeof(double)), cudaSuccess);
    double host[4];
    ASSERT_EQ(cudaMemcpy(host, raw, sizeof host, cudaMemcpyDeviceToHost), cudaSuccess);
    // Poison sets every byte to 0xFF. As a double that is an all-ones exponent with a nonzero
    // fraction, which is a NaN, so results computed from unset memory show it.
    for (double v : host) EXPECT_TRUE(std::isnan(v));
    double* pinned;
    ASSERT_EQ(cudaMallocHost(reinterpret_cast<void**>(&pinned), 4 * sizeof(double)), cudaSuccess);
    EXPECT_TRUE(std::isnan(pinned[3]));
    EXPECT_EQ(cudaFreeHost(pinned), cudaSuccess);
    EXPECT_EQ(cudaFree(raw), cudaSuccess);
}

TEST_F(MemoryTest, MemsetAndPageLockedRegistry) {
    DeviceArray<unsigned char> d(32);
    EXPECT_EQ(cudaMemset(d.get() + 8, 0xAB, 16), cudaSuccess);
    std::vector<unsigned char> h = d.download();
    for (int i = 0; i < 32; ++i) EXPECT_EQ(h[i], i >= 8 && i < 24 ? 0xAB : 0) << i;
    // From offset 8, 25 bytes end at 33, one past the 32-byte array.
    EXPECT_EQ(cudaMemset(d.get() + 8, 0, 25), cudaErrorInvalidDevicePointer);
    unsigned char host[4];
    EXPECT_EQ(cudaMemset(host, 0, 4), cudaErrorInvalidValue);
    // The host pointer was refused with cudaErrorInvalidValue in between, but the earlier
    // out-of-range fill is still the pending error.
    EXPECT_EQ(cudaGetLastError(), cudaErrorInvalidDevicePointer);

    void* p;
    ASSERT_EQ(cudaMallocHost(&p, 1000), cudaSuccess);
    // Page-locked memory is host memory to the registry, so it serves as the source of a host to
    // device copy below.
    EXPECT_FALSE(gpusim::isDeviceAddress(p));
    EXPECT_EQ(control::counters().liveHostAllocations, 1);
    EXPECT_EQ(cudaMemcpy(d.get(), p, 32, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(cudaFreeHost(p), cudaSuccess);
    EXPECT_EQ(cudaFreeHost(p), cudaErrorInvalidValue);
    EXPECT_TRUE(returnsAndRecords(cudaFreeHost(host), cudaErrorInvalidValue));
    EXPECT_EQ(control::counters().liveHostAllocations, 0);
}

TEST_F(MemoryTest, CopyCountersByKind) {
    DeviceArray<char> a(100), b(100);
    std::vector<char> h(100);
    // The copy counts start from zero here, while the two arrays allocated earlier still count as
    // live at the end.
    control::reset();
    ASSERT_EQ(cudaMemcpy(a.get(), h.data(), 100, cudaMemcpyHostToDevice), cudaSuccess);
    ASSERT_EQ(cudaMemcpy(b.get(), a.get(), 60, cudaMemcpyDeviceToDevice), cudaSuccess);
    // Only the bytes moved are counted: 5 lines of 10 give 50, not the 100 that the device pitch
    // of 20 would suggest. All five lines count as one copy.
    ASSERT_EQ(cudaMemcpy2D(h.data(), 10, b.get(), 20, 10, 5, cudaMemcpyDeviceToHost), cudaSuccess);
    control::Counters c = control::counters();
    EXPECT_EQ(c.copiesHostToDevice, 1);
    EXPECT_EQ(c.bytesHostToDevice, 100);
    EXPECT_EQ(c.copiesDeviceToDevice, 1);
    EXPECT_EQ(c.bytesDeviceToDevice, 60);
    EXPECT_EQ(c.copiesDeviceToHost, 1);
    EXPECT_EQ(c.bytesDeviceToHost, 50);
    EXPECT_EQ(c.liveAllocations, 2);
}

}  // namespace

namespace {

namespace control = gpusim::control;

class PageReuseTest : public testkit::RuntimeTest {
protected:
    // Starts from an empty page cache: pages that earlier tests of the program freed
    // would otherwise serve these requests.
    void SetUp() override {
        RuntimeTest::SetUp();
        // Turning strict mode on empties the cache, and turning it off again lets the pages a test
        // frees itself be kept.
        control::setStrictMemory(true);
        control::setStrictMemory(false);
    }
};

// Freed pages serve the next allocation of about their size; the freed pointer is no
// live allocation meanwhile, and poison still fills reused pages.
TEST_F(PageReuseTest, FreedPagesAreReusedAndStalePointersRefused) {
    void* a = nullptr;
    ASSERT_EQ(cudaMalloc(&a, 100000), cudaSuccess);
    ASSERT_EQ(cudaFree(a), cudaSuccess);
    EXPECT_FALSE(gpusim::isDeviceRange(a, 1));
    char host[16] = {};
    EXPECT_EQ(cudaMemcpy(a, host, 16, cudaMemcpyHostToDevice), cudaErrorInvalidDevicePointer);
    EXPECT_EQ(cudaFree(a), cudaErrorInvalidDevicePointer);
    cudaGetLastError();

    control::setPoison(true);
    void* b = nullptr;
    ASSERT_EQ(cudaMalloc(&b, 90000), cudaSuccess);
    EXPECT_EQ(b, a);
    EXPECT_TRUE(gpusim::isDeviceRange(b, 90000));
    // The range ends at the new request's 90000 bytes, although the pages served 100000 before.
    EXPECT_FALSE(gpusim::isDeviceRange(b, 90001));
    unsigned char back[4];
    // Bytes 89996 to 89999 are the last four of the request, so this shows that poison reaches its
    // very end.
    ASSERT_EQ(cudaMemcpy(back, static_cast<char*>(b) + 89996, 4, cudaMemcpyDeviceToHost), cudaSuccess);
    for (unsigned char v : back) EXPECT_EQ(v, 0xFF);
    // much smaller requests do not take a large range
    void* c = nullptr;
    ASSERT_EQ(cudaMalloc(&c, 100), cudaSuccess);
    EXPECT_NE(c, b);
    EXPECT_EQ(control::counters().liveAllocations, 2);
    EXPECT_EQ(cudaFree(b), cudaSuccess);
    EXPECT_EQ(cudaFree(c), cudaSuccess);
}

// Beyond the cache's limit (1 GiB) the pages freed longest ago are released, and those
// just freed stay for the next request of their size.
TEST_F(PageReuseTest, PagesFreedLastOutliveTheCacheLimit) {
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    void *older = nullptr, *larger = nullptr, *last = nullptr;
    ASSERT_EQ(cudaMalloc(&older, 400 * kMiB), cudaSuccess);
    ASSERT_EQ(cudaMalloc(&larger, 500 * kMiB), cudaSuccess);
    ASSERT_EQ(cudaMalloc(&last, 300 * kMiB), cudaSuccess);
    // The order of these frees sets the pages' age. After two of them 900 MiB are cached, under
    // the 1024 allowed; the third passes the limit, and dropping the oldest 400 brings 1200 down
    // to 800.
    ASSERT_EQ(cudaFree(older), cudaSuccess);
    ASSERT_EQ(cudaFree(larger), cudaSuccess);
    ASSERT_EQ(cudaFree(last), cudaSuccess);  // 1200 MiB cached: the 400 MiB go
    void *again = nullptr, *fresh = nullptr;
    ASSERT_EQ(cudaMalloc(&again, 500 * kMiB), cudaSuccess);
    EXPECT_EQ(again, larger);
    // The 500 MiB range is in use again, so only 300 MiB can still be cached, too little for this
    // request; it needs new pages.
    ASSERT_EQ(cudaMalloc(&fresh, 400 * kMiB), cudaSuccess);
    EXPECT_NE(fresh, older);
    EXPECT_EQ(cudaFree(again), cudaSuccess);
    EXPECT_EQ(cudaFree(fresh), cudaSuccess);
}

// Strict mode releases pages at once: a later allocation never lands on them.
TEST_F(PageReuseTest, StrictModeReleasesFreedPages) {
    // SetUp leaves strict mode off, so it must be on before the free below, or those pages would
    // be cached and the equal request could get them back.
    control::setStrictMemory(true);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(cudaMalloc(&a, 100000), cudaSuccess);
    ASSERT_EQ(cudaFree(a), cudaSuccess);
    ASSERT_EQ(cudaMalloc(&b, 100000), cudaSuccess);
    EXPECT_NE(b, a);
    EXPECT_EQ(cudaFree(b), cudaSuccess);
}

}  // namespace
