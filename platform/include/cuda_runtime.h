// Simulated GPU runtime: the C interface of the CUDA 3.x runtime that the library
// is written against, served on the CPU. Device memory lives in an address range of
// its own, so every copy, launch and BLAS call can tell device from host memory.
#ifndef GPUSIM_CUDA_RUNTIME_H
#define GPUSIM_CUDA_RUNTIME_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GPUSIM_API __attribute__((visibility("default")))

// In C++ the enums take int as their fixed underlying type, so every int is a valid
// value of them (callers pass codes they received as ints, e.g. for error texts).
#ifdef __cplusplus
#define GPUSIM_INT_ENUM : int
#else
#define GPUSIM_INT_ENUM
#endif

// Error codes, numbered as the 3.x runtime numbers them.
typedef enum cudaError GPUSIM_INT_ENUM {
    cudaSuccess = 0,
    cudaErrorMissingConfiguration = 1,
    cudaErrorMemoryAllocation = 2,
    cudaErrorInitializationError = 3,
    cudaErrorLaunchFailure = 4,
    cudaErrorPriorLaunchFailure = 5,
    cudaErrorLaunchTimeout = 6,
    cudaErrorLaunchOutOfResources = 7,
    cudaErrorInvalidDeviceFunction = 8,
    cudaErrorInvalidConfiguration = 9,
    cudaErrorInvalidDevice = 10,
    cudaErrorInvalidValue = 11,
    cudaErrorInvalidPitchValue = 12,
    cudaErrorInvalidSymbol = 13,
    cudaErrorMapBufferObjectFailed = 14,
    cudaErrorUnmapBufferObjectFailed = 15,
    cudaErrorInvalidHostPointer = 16,
    cudaErrorInvalidDevicePointer = 17,
    cudaErrorInvalidTexture = 18,
    cudaErrorInvalidTextureBinding = 19,
    cudaErrorInvalidChannelDescriptor = 20,
    cudaErrorInvalidMemcpyDirection = 21,
    cudaErrorAddressOfConstant = 22,
    cudaErrorTextureFetchFailed = 23,
    cudaErrorTextureNotBound = 24,
    cudaErrorSynchronizationError = 25,
    cudaErrorInvalidFilterSetting = 26,
    cudaErrorInvalidNormSetting = 27,
    cudaErrorMixedDeviceExecution = 28,
    cudaErrorCudartUnloading = 29,
    cudaErrorUnknown = 30,
    cudaErrorNotYetImplemented = 31,
    cudaErrorMemoryValueTooLarge = 32,
    cudaErrorInvalidResourceHandle = 33,
    cudaErrorNotReady = 34,
    cudaErrorInsufficientDriver = 35,
    cudaErrorSetOnActiveProcess = 36,
    cudaErrorInvalidSurface = 37,
    cudaErrorNoDevice = 38,
    cudaErrorECCUncorrectable = 39,
    cudaErrorSharedObjectSymbolNotFound = 40,
    cudaErrorSharedObjectInitFailed = 41,
    cudaErrorUnsupportedLimit = 42,
    cudaErrorDuplicateVariableName = 43,
    cudaErrorDuplicateTextureName = 44,
    cudaErrorDuplicateSurfaceName = 45,
    cudaErrorDevicesUnavailable = 46,
    cudaErrorInvalidKernelImage = 47,
    cudaErrorNoKernelImageForDevice = 48,
    cudaErrorIncompatibleDriverContext = 49,
    cudaErrorStartupFailure = 0x7f,
    cudaErrorApiFailureBase = 10000
} cudaError_t;

typedef enum cudaMemcpyKind GPUSIM_INT_ENUM {
    cudaMemcpyHostToHost = 0,
    cudaMemcpyHostToDevice = 1,
    cudaMemcpyDeviceToHost = 2,
    cudaMemcpyDeviceToDevice = 3
} cudaMemcpyKind;

typedef struct CUstream_st* cudaStream_t;

typedef struct uint3 { unsigned int x, y, z; } uint3;
typedef struct float2 { float x, y; } float2;
typedef struct double2 { double x, y; } double2;

#ifdef __cplusplus
struct dim3 {
    unsigned int x, y, z;
    constexpr dim3(unsigned int vx = 1, unsigned int vy = 1, unsigned int vz = 1) : x(vx), y(vy), z(vz) {}
    constexpr dim3(uint3 v) : x(v.x), y(v.y), z(v.z) {}
    constexpr operator uint3() const { return uint3{x, y, z}; }
};
#else
typedef struct dim3 { unsigned int x, y, z; } dim3;
#endif

// The fields the library reads, and those a launch or copy is validated against.
struct cudaDeviceProp {
    char name[256];
    size_t totalGlobalMem;
    size_t sharedMemPerBlock;
    int regsPerBlock;
    int warpSize;
    size_t memPitch;
    int maxThreadsPerBlock;
    int maxThreadsDim[3];
    int maxGridSize[3];
    int clockRate;                // kHz
    size_t totalConstMem;
    int major;
    int minor;
    size_t textureAlignment;
    int deviceOverlap;
    int multiProcessorCount;
    int kernelExecTimeoutEnabled;
    int integrated;
    int canMapHostMemory;
    int computeMode;
    int concurrentKernels;
    int ECCEnabled;
};

// Versions, devices, errors.
GPUSIM_API cudaError_t cudaRuntimeGetVersion(int* runtimeVersion);
GPUSIM_API cudaError_t cudaDriverGetVersion(int* driverVersion);
GPUSIM_API cudaError_t cudaGetDeviceCount(int* count);
GPUSIM_API cudaError_t cudaGetDeviceProperties(struct cudaDeviceProp* prop, int device);
GPUSIM_API cudaError_t cudaSetDevice(int device);
GPUSIM_API cudaError_t cudaGetDevice(int* device);
GPUSIM_API cudaError_t cudaGetLastError(void);
GPUSIM_API cudaError_t cudaPeekAtLastError(void);
GPUSIM_API const char* cudaGetErrorString(cudaError_t error);
GPUSIM_API cudaError_t cudaThreadSynchronize(void);
GPUSIM_API cudaError_t cudaThreadExit(void);

// Memory.
GPUSIM_API cudaError_t cudaMemGetInfo(size_t* free, size_t* total);
GPUSIM_API cudaError_t cudaMalloc(void** devPtr, size_t size);
GPUSIM_API cudaError_t cudaMallocPitch(void** devPtr, size_t* pitch, size_t width, size_t height);
GPUSIM_API cudaError_t cudaFree(void* devPtr);
GPUSIM_API cudaError_t cudaMallocHost(void** ptr, size_t size);
GPUSIM_API cudaError_t cudaFreeHost(void* ptr);
GPUSIM_API cudaError_t cudaMemset(void* devPtr, int value, size_t count);

// Copies.
GPUSIM_API cudaError_t cudaMemcpy(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind);
GPUSIM_API cudaError_t cudaMemcpyAsync(void* dst, const void* src, size_t count, enum cudaMemcpyKind kind,
                                       cudaStream_t stream);
GPUSIM_API cudaError_t cudaMemcpy2D(void* dst, size_t dpitch, const void* src, size_t spitch, size_t width,
                                    size_t height, enum cudaMemcpyKind kind);
GPUSIM_API cudaError_t cudaMemcpy2DAsync(void* dst, size_t dpitch, const void* src, size_t spitch, size_t width,
                                         size_t height, enum cudaMemcpyKind kind, cudaStream_t stream);

// Streams.
GPUSIM_API cudaError_t cudaStreamCreate(cudaStream_t* stream);
GPUSIM_API cudaError_t cudaStreamDestroy(cudaStream_t stream);
GPUSIM_API cudaError_t cudaStreamSynchronize(cudaStream_t stream);
GPUSIM_API cudaError_t cudaStreamQuery(cudaStream_t stream);

// Kernel launch: configuration, arguments (each at the next offset aligned for its
// type), launch by the host-side key a kernel was registered under.
GPUSIM_API cudaError_t cudaConfigureCall(dim3 gridDim, dim3 blockDim, size_t sharedMem, cudaStream_t stream);
GPUSIM_API cudaError_t cudaSetupArgument(const void* arg, size_t size, size_t offset);
GPUSIM_API cudaError_t cudaLaunch(const char* entry);

// Registration of a code image (a const gpusim::KernelImage*, see gpu_kernel.h) and
// of its kernels, at load; removal at unload.
GPUSIM_API void** __cudaRegisterFatBinary(void* fatCubin);
GPUSIM_API void __cudaUnregisterFatBinary(void** fatCubinHandle);
GPUSIM_API void __cudaRegisterFunction(void** fatCubinHandle, const char* hostFun, char* deviceFun,
                                       const char* deviceName, int thread_limit, uint3* tid, uint3* bid,
                                       dim3* bDim, dim3* gDim, int* wSize);

#ifdef __cplusplus
}
#endif

#endif
