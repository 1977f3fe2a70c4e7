// Pitched copies and typed transfers: which runtime copies they make and what lands
// where.
#include "Fixture.h"

#include "cudalib/Copy.h"
#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/Transfers.h"

#include <cuda_runtime.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

namespace {

using cudalib::copy2D;
using cudalib::copy3D;

// Each test issues copies against the simulated runtime, then checks how many runtime copies the
// simulator counted and which bytes landed where. The counters add up within a test, so a test
// that counts a second batch calls gpusim::control::reset() first.
class CopyTest : public vexatest::LibraryTest {};

long hostToDeviceCopies() { return gpusim::control::counters().copiesHostToDevice; }

std::vector<unsigned char> bytes(std::size_t n, int first) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(first + i);
    return v;
}

// Here n counts bytes, although the memory holds unsigned elements, and it must not exceed the
// allocation. The copy runs from device to host, so it leaves the host-to-device count alone.
std::vector<unsigned char> download(const cudalib::ManagedMemory<unsigned, cudalib::CudaAllocator>& m,
                                    std::size_t n) {
    std::vector<unsigned char> v(n);
    EXPECT_EQ(cudaMemcpy(v.data(), m.data(), n, cudaMemcpyDeviceToHost), cudaSuccess);
    return v;
}

TEST(CopyArithmetic, RoundUpAndPitchedIndex) {
    // 1000 is 31 * 32 + 8, so it goes up to 32 * 32 = 1024, while an exact multiple such as 1024
    // or 0 stays as it is.
    EXPECT_EQ(cudalib::roundUp(1000, 32), 1024u);
    EXPECT_EQ(cudalib::roundUp(1024, 32), 1024u);
    EXPECT_EQ(cudalib::roundUp(0, 48), 0u);
    EXPECT_EQ(cudalib::pitchedIndex(9, 4, 6), 13u);
    EXPECT_EQ(cudalib::pitchedIndex(3, 4, 6), 3u);
}

TEST_F(CopyTest, ContiguousLinesAreOnePlainCopy) {
    cudalib::ManagedMemory<unsigned, cudalib::CudaAllocator> dev(1000);
    const std::vector<unsigned char> src = bytes(4000, 0);
    // Both pitches equal the width of 400 bytes, so the ten lines have no gaps between them and
    // form a single run of 4000 bytes.
    EXPECT_EQ(copy2D(dev.data(), 400, src.data(), 400, 400, 10, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 1);
    EXPECT_EQ(gpusim::control::counters().bytesHostToDevice, 4000);
    EXPECT_EQ(download(dev, 4000), src);
}

TEST_F(CopyTest, PitchedLinesAreOneBlockCopy) {
    // Ten lines at a pitch of 512 bytes need 5120 bytes, or 1280 elements of four bytes.
    cudalib::ManagedMemory<unsigned, cudalib::CudaAllocator> dev(512 * 10 / 4);
    const std::vector<unsigned char> src = bytes(4000, 7);
    EXPECT_EQ(copy2D(dev.data(), 512, src.data(), 400, 400, 10, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 1);
    const std::vector<unsigned char> got = download(dev, 5120);
    // The 112 bytes after each line are not compared, because the copy does not set them.
    for (int line = 0; line < 10; ++line)
        EXPECT_EQ(std::memcmp(got.data() + line * 512, src.data() + line * 400, 400), 0) << line;
    // No lines: one block copy of height 0 (between pitches a 2-D copy accepts).
    gpusim::control::reset();
    EXPECT_EQ(copy2D(dev.data(), 512, src.data(), 400, 400, 0, cudaMemcpyHostToDevice), cudaSuccess);
}

// A host region of more than 2^31 bytes that is never touched beyond a few lines.
class HugeHostRegion {
public:
    explicit HugeHostRegion(std::size_t size) : size_(size) {
        // Anonymous pages mapped without reservation take memory only once touched, so the region
        // can span gigabytes. mmap signals failure with MAP_FAILED rather than null; turning it
        // into null lets the caller and the destructor use a plain pointer test.
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~HugeHostRegion() {
        if (data_) munmap(data_, size_);
    }
    unsigned char* data() const { return data_; }

private:
    std::size_t size_;
    unsigned char* data_;
};

TEST_F(CopyTest, PitchesBeyondTheBlockCopyLimitGoLineByLine) {
    const std::uint64_t spitch = 2147483648ull;  // 2^31: too large for a 2-D copy
    // Three lines at this pitch span 6 GiB of addresses, of which the test writes 400 bytes per
    // line.
    HugeHostRegion host(3 * spitch);
    ASSERT_NE(host.data(), nullptr);
    for (int line = 0; line < 3; ++line) std::memset(host.data() + line * spitch, 10 + line, 400);
    cudalib::ManagedMemory<unsigned, cudalib::CudaAllocator> dev(300);
    EXPECT_EQ(copy2D(dev.data(), 400, host.data(), spitch, 400, 3, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 3);
    const std::vector<unsigned char> got = download(dev, 1200);
    // The lines are packed 400 bytes apart on the device, so index line * 400 + 399 is the last
    // byte of each and shows that the full width arrived.
    for (int line = 0; line < 3; ++line) EXPECT_EQ(got[line * 400 + 399], 10 + line);

    // The first failure ends the loop and is returned.
    gpusim::control::reset();
    // The error hits the first line. Had the loop gone on, the later lines would have raised the
    // count checked below above zero.
    gpusim::control::failNextCopy(cudaErrorInvalidValue);
    EXPECT_EQ(copy2D(dev.data(), 400, host.data(), spitch, 400, 3, cudaMemcpyHostToDevice), cudaErrorInvalidValue);
    EXPECT_EQ(hostToDeviceCopies(), 0);
    // Reading the last error also clears it in the runtime, so nothing from the failed copy is
    // left for later calls.
    cudaGetLastError();
    // No lines on this path: no call at all.
    EXPECT_EQ(copy2D(dev.data(), 400, host.data(), spitch, 400, 0, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 0);
}

TEST_F(CopyTest, SlicesAreOneCopyWhenContiguousElseOneBlockCopyEach) {
    // 3 slices of 2 lines of 8 bytes.
    const std::vector<unsigned char> src = bytes(48, 1);
    // Sized for the padded layout used further down: 3 slices of 2 lines of 16 bytes are 96 bytes.
    // The contiguous copy fills only the first 48.
    cudalib::ManagedMemory<unsigned, cudalib::CudaAllocator> dev(3 * 2 * 16 / 4);
    // On both sides the line pitch equals the width of 8 and the slice pitch equals two such
    // lines, so the whole volume is one run.
    EXPECT_EQ(copy3D(dev.data(), 8, 16, src.data(), 8, 16, 8, 2, 3, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 1);

    gpusim::control::reset();
    EXPECT_EQ(copy3D(dev.data(), 16, 32, src.data(), 8, 16, 8, 2, 3, cudaMemcpyHostToDevice), cudaSuccess);
    EXPECT_EQ(hostToDeviceCopies(), 3);
    const std::vector<unsigned char> got = download(dev, 96);
    for (int slice = 0; slice < 3; ++slice)
        for (int line = 0; line < 2; ++line)
            EXPECT_EQ(std::memcmp(got.data() + slice * 32 + line * 16, src.data() + slice * 16 + line * 8, 8), 0);

    // A failing slice ends the copy: the remaining slices are not attempted.
    gpusim::control::reset();
    gpusim::control::failNextCopy(cudaErrorLaunchFailure);
    EXPECT_EQ(copy3D(dev.data(), 16, 32, src.data(), 8, 16, 8, 2, 3, cudaMemcpyHostToDevice), cudaErrorLaunchFailure);
    EXPECT_EQ(hostToDeviceCopies(), 0);
    cudaGetLastError();
}

TEST_F(CopyTest, HostCopiesFollowTheSameGeometry) {
    const std::vector<unsigned char> src = bytes(30, 0);
    std::vector<unsigned char> dst(40, 0);
    // Each pointer is followed by its line pitch and its slice pitch. The second source slice
    // starts at byte 15, so bytes 6 to 14 are skipped; its two lines land at 20 and 25, and the
    // gaps keep their zeros.
    cudalib::hostCopy3D(dst.data(), 5, 20, src.data(), 3, 15, 3, 2, 2);
    const std::vector<unsigned char> expected{0,  1,  2,  0, 0, 3,  4,  5,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              15, 16, 17, 0, 0, 18, 19, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(dst, expected);
}

// ---- Typed transfers -------------------------------------------------------------------

TEST_F(CopyTest, EmptyTransfersMakeNoCall) {
    double d = 1.0;
    int i = 1;
    // One zero dimension is enough to make a transfer empty, and the pointer on the device side
    // may then be null.
    cudalib::getMatrix<double>(0, 5, &d, 1, nullptr, 1);
    cudalib::setMatrix<double>(5, 0, nullptr, 5, &d, 5);
    cudalib::setVector<int>(0, nullptr, &i);
    cudalib::getVectorAsync<int>(0, &i, nullptr, nullptr);
    const auto c = gpusim::control::counters();
    EXPECT_EQ(c.copiesHostToDevice + c.copiesDeviceToHost, 0);
}

TEST_F(CopyTest, MatrixTransfersRespectBothLeadingDimensions) {
    // Both leading dimensions exceed the 3 rows and differ from each other, so mixing them up
    // would misplace every column after the first.
    const int rows = 3, cols = 4, ldh = 5, ldd = 7;
    std::vector<float> host(ldh * cols);
    for (int k = 0; k < ldh * cols; ++k) host[k] = static_cast<float>(k);
    cudalib::ManagedMemory<float, cudalib::CudaAllocator> dev(ldd * cols);
    cudalib::setMatrix(rows, cols, dev.data(), ldd, host.data(), ldh);
    // No source value is -1, so finding it in rows 3 and 4 of each column proves that the host
    // padding was not written.
    std::vector<float> back(ldh * cols, -1.0f);
    cudalib::getMatrixAsync(rows, cols, back.data(), ldh, dev.data(), ldd, nullptr);  // null stream: synchronous
    for (int j = 0; j < cols; ++j)
        for (int k = 0; k < ldh; ++k) EXPECT_EQ(back[k + j * ldh], k < rows ? host[k + j * ldh] : -1.0f);
}

TEST_F(CopyTest, AsyncTransfersArriveWhenTheStreamIsDone) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    cudaStream_t stream;
    ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
    const std::vector<double> values{1, 2, 3, 4};
    std::vector<double> back(4, 0.0);
    cudalib::ManagedMemory<double, cudalib::CudaAllocator> dev(4);
    cudalib::setVectorAsync(4, dev.data(), values.data(), stream);
    // Both transfers are queued on one stream, so the download follows the upload without a wait
    // between them. The host vectors must outlive the synchronize call, and back may be read only
    // after it.
    cudalib::getMatrixAsync(2, 2, back.data(), 2, dev.data(), 2, stream);
    ASSERT_EQ(cudaStreamSynchronize(stream), cudaSuccess);
    EXPECT_EQ(back, values);
    cudaStreamDestroy(stream);
}

TEST_F(CopyTest, FailuresAreRaisedAndNegativeSizesRefused) {
    cudalib::ManagedMemory<float, cudalib::CudaAllocator> dev(4);
    std::vector<float> host(4);
    gpusim::control::failNextCopy(cudaErrorInvalidValue);
    try {
        cudalib::getVector(4, host.data(), dev.data());
        // Reached only if getVector returns normally; without it a missing exception would go
        // unnoticed.
        FAIL();
    } catch (const cudalib::CudaRuntimeException& e) {
        EXPECT_EQ(e.error(), cudaErrorInvalidValue);
    }
    cudaGetLastError();
    gpusim::control::reset();
    // A negative row count, leading dimension or length is refused before any runtime copy, which
    // the sum of both counters confirms.
    EXPECT_THROW(cudalib::getMatrix(-2, 2, host.data(), 2, dev.data(), 2), cudalib::CudaMemoryException);
    EXPECT_THROW(cudalib::setMatrix(2, 2, dev.data(), -2, host.data(), 2), cudalib::CudaMemoryException);
    EXPECT_THROW(cudalib::setVector(-1, dev.data(), host.data()), cudalib::CudaMemoryException);
    EXPECT_EQ(gpusim::control::counters().copiesHostToDevice + gpusim::control::counters().copiesDeviceToHost, 0);
}

}  // namespace
