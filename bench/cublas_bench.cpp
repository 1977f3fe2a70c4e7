// The device BLAS's gemm against the host BLAS called directly, in the same run: sgemm
// and zgemm at n = 2048, three repetitions each. Prints the ratio of the best times
// after the table (target: within 10%).
#include "cublas.h"
#include "cublas_host_blas.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kOrder = 2048;

template <class T>
std::vector<T> randomMatrix(unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<T> v(static_cast<std::size_t>(kOrder) * kOrder);
    for (T& x : v) x = T(dist(gen));
    return v;
}

// Host operands for the direct calls, device copies for the device BLAS.
template <class T>
struct Problem {
    std::vector<T> a = randomMatrix<T>(1), b = randomMatrix<T>(2), c = randomMatrix<T>(3);
    T* da = upload(a);
    T* db = upload(b);
    T* dc = upload(c);
    ~Problem() {
        cudaFree(da);
        cudaFree(db);
        cudaFree(dc);
    }
    static T* upload(const std::vector<T>& host) {
        void* p = nullptr;
        if (cudaMalloc(&p, host.size() * sizeof(T)) != cudaSuccess) return nullptr;
        cudaMemcpy(p, host.data(), host.size() * sizeof(T), cudaMemcpyHostToDevice);
        return static_cast<T*>(p);
    }
};

template <class T>
void deviceGemm(char ta, char tb, int n, T alpha, const T* a, const T* b, T beta, T* c);
template <>
void deviceGemm<float>(char ta, char tb, int n, float alpha, const float* a, const float* b, float beta, float* c) {
    cublasSgemm(ta, tb, n, n, n, alpha, a, n, b, n, beta, c, n);
}
template <>
void deviceGemm<std::complex<double>>(char ta, char tb, int n, std::complex<double> alpha,
                                      const std::complex<double>* a, const std::complex<double>* b,
                                      std::complex<double> beta, std::complex<double>* c) {
    cublasZgemm(ta, tb, n, n, n, make_cuDoubleComplex(alpha.real(), alpha.imag()),
                reinterpret_cast<const cuDoubleComplex*>(a), n, reinterpret_cast<const cuDoubleComplex*>(b), n,
                make_cuDoubleComplex(beta.real(), beta.imag()), reinterpret_cast<cuDoubleComplex*>(c), n);
}

template <class T>
void BM_DirectGemm(benchmark::State& state) {
    Problem<T> p;
    for (auto _ : state) {
        gpusim::hostblas::gemm('N', 'N', kOrder, kOrder, kOrder, T(1), p.a.data(), kOrder, p.b.data(), kOrder, T(0),
                               p.c.data(), kOrder);
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_DeviceGemm(benchmark::State& state) {
    Problem<T> p;
    if (!p.da || !p.db || !p.dc) state.SkipWithError("device allocation failed");
    for (auto _ : state) {
        deviceGemm<T>('N', 'N', kOrder, T(1), p.da, p.db, T(0), p.dc);
        cudaThreadSynchronize();
    }
    if (cublasGetError() != CUBLAS_STATUS_SUCCESS) state.SkipWithError("device gemm failed");
}

// Registers "<routine>/direct" and "<routine>/device" for element type T, three
// repetitions each.
template <class T>
void registerGemm(const std::string& routine) {
    const std::pair<const char*, void (*)(benchmark::State&)> sides[] = {{"/direct", BM_DirectGemm<T>},
                                                                          {"/device", BM_DeviceGemm<T>}};
    for (const auto& [side, run] : sides)
        benchmark::RegisterBenchmark((routine + side).c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
}

// Keeps the best time per iteration of each benchmark over its repetitions (the least
// disturbed by other load on the machine) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                auto [it, inserted] = times_.emplace(r.run_name.function_name, r.GetAdjustedRealTime());
                if (!inserted) it->second = std::min(it->second, r.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios() const {
        for (const char* routine : {"sgemm", "zgemm"}) {
            auto device = times_.find(std::string(routine) + "/device");
            auto direct = times_.find(std::string(routine) + "/direct");
            if (device == times_.end() || direct == times_.end()) continue;
            std::printf("%s n = %d: device BLAS / direct host BLAS = %.3f\n", routine, kOrder,
                        device->second / direct->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (cublasInit() != CUBLAS_STATUS_SUCCESS) {
        std::fprintf(stderr, "cublasInit failed\n");
        return 1;
    }
    registerGemm<float>("sgemm");
    registerGemm<std::complex<double>>("zgemm");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    cublasShutdown();
    benchmark::Shutdown();
    return 0;
}
