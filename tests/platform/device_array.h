// A device buffer for the platform tests: n elements of T, filled from and read back
// into host vectors, freed at the end of the scope.
#ifndef TESTS_PLATFORM_DEVICE_ARRAY_H
#define TESTS_PLATFORM_DEVICE_ARRAY_H

#include "cuda_runtime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace testkit {

template <class T>
class DeviceArray {
public:
    // Every byte set to fill.
    explicit DeviceArray(std::size_t n, int fill = 0) : n_(n), p_(allocate(n)) {
        EXPECT_EQ(cudaMemset(p_, fill, n * sizeof(T)), cudaSuccess);
    }
    explicit DeviceArray(const std::vector<T>& host) : n_(host.size()), p_(allocate(n_)) { upload(host); }
    ~DeviceArray() { cudaFree(p_); }
    DeviceArray(const DeviceArray&) = delete;
    DeviceArray& operator=(const DeviceArray&) = delete;

    T* get() const { return p_; }
    std::size_t size() const { return n_; }
    void upload(const std::vector<T>& host) {
        EXPECT_EQ(cudaMemcpy(p_, host.data(), n_ * sizeof(T), cudaMemcpyHostToDevice), cudaSuccess);
    }
    std::vector<T> download() const {
        std::vector<T> host(n_);
        EXPECT_EQ(cudaMemcpy(host.data(), p_, n_ * sizeof(T), cudaMemcpyDeviceToHost), cudaSuccess);
        return host;
    }

private:
    static T* allocate(std::size_t n) {
        void* p = nullptr;
        EXPECT_EQ(cudaMalloc(&p, n * sizeof(T)), cudaSuccess);
        return static_cast<T*>(p);
    }

    std::size_t n_;
    T* p_;
};

}  // namespace testkit

#endif
