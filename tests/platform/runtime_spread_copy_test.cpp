// Copies and fills large enough to be spread over the device's threads move exactly the
// bytes a single pass would: pitched and contiguous, both ways, with odd widths.
#include "runtime_launch_helpers.h"

#include "SpreadBytes.h"

#include <algorithm>
#include <vector>

namespace {

namespace control = gpusim::control;

class SpreadCopyTest : public testkit::RuntimeTest {};

// Bytes whose values tell their places apart.
std::vector<unsigned char> pattern(std::size_t n, unsigned salt) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 2654435761u + salt) >> 13);
    return v;
}

struct CopyCase {
    std::size_t width, hostPitch, devicePitch, lines;
};

TEST_F(SpreadCopyTest, LargeCopiesAndFillsMoveEveryByte) {
    control::setDeviceThreads(4);
    const CopyCase cases[] = {{4099, 4101, 4352, 3000}, {8192, 8192, 8192, 1500}, {1, 3, 256, 1}};
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " lines " << c.lines);
        const std::size_t hostBytes = c.hostPitch * c.lines, deviceBytes = c.devicePitch * c.lines;
        const std::vector<unsigned char> source = pattern(hostBytes, 7);
        void* device = nullptr;
        ASSERT_EQ(cudaMalloc(&device, deviceBytes), cudaSuccess);
        ASSERT_EQ(cudaMemset(device, 0x5A, deviceBytes), cudaSuccess);
        ASSERT_EQ(cudaMemcpy2D(device, c.devicePitch, source.data(), c.hostPitch, c.width, c.lines,
                               cudaMemcpyHostToDevice),
                  cudaSuccess);
        std::vector<unsigned char> back(deviceBytes);
        ASSERT_EQ(cudaMemcpy(back.data(), device, deviceBytes, cudaMemcpyDeviceToHost), cudaSuccess);
        std::vector<unsigned char> expected(deviceBytes, 0x5A);
        for (std::size_t line = 0; line < c.lines; ++line)
            std::copy_n(source.begin() + line * c.hostPitch, c.width, expected.begin() + line * c.devicePitch);
        EXPECT_EQ(back, expected);
        // and back into a host layout whose gaps keep their bytes
        std::vector<unsigned char> host = pattern(hostBytes, 11), hostExpected = host;
        ASSERT_EQ(cudaMemcpy2D(host.data(), c.hostPitch, device, c.devicePitch, c.width, c.lines,
                               cudaMemcpyDeviceToHost),
                  cudaSuccess);
        for (std::size_t line = 0; line < c.lines; ++line)
            std::copy_n(source.begin() + line * c.hostPitch, c.width, hostExpected.begin() + line * c.hostPitch);
        EXPECT_EQ(host, hostExpected);
        ASSERT_EQ(cudaFree(device), cudaSuccess);
    }
    EXPECT_GT(gpusim::bytePartsFor(12u << 20), 1u);  // the first two cases are spread
}

}  // namespace
