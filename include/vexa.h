/* libvexa: dense linear algebra on the GPU through a C interface. */
#ifndef VEXA_H
#define VEXA_H

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_API __attribute__((visibility("default")))

/* Status of a call. A 32-bit int; C++ gets the underlying type fixed so that any int
   converts to it. */
#ifdef __cplusplus
typedef enum vexaStatus : int {
#else
typedef enum vexaStatus {
#endif
    vexaNoError = 0,
    vexaNotInitialized = 1,
    vexaNoHardware = 2,
    vexaUnsupportedRuntime = 3,
    vexaComputeCapabilityTooLow = 4,
    vexaInsufficientMemory = 5,
    vexaFeatureNotImplemented = 6,
    vexaArgumentError = 7,
    vexaDataError = 8,
    vexaBlasError = 9,
    vexaRuntimeError = 10
} vexaStatus;

/* ---- Management ------------------------------------------------------------------ */

/* Starts the library for the calling thread (registers it); the first successful call
   chooses the GPU and starts the device BLAS. */
VEXA_API vexaStatus vexaInitialize(void);
/* Ends the calling thread's use; the last registered thread shuts the library down. */
VEXA_API void vexaShutdown(void);
/* Releases the calling thread's pooled device buffers. */
VEXA_API void vexaFreeBuffers(void);

/* Makes `device` (0 to count - 1) the current GPU. */
VEXA_API vexaStatus vexaSelectDevice(int device);
/* Number of supported GPUs. */
VEXA_API vexaStatus vexaGetDeviceCount(int* count);
/* "name (memory)" of a GPU, cut to size - 1 characters and zero-terminated. */
VEXA_API vexaStatus vexaGetDeviceInfo(int device, char* buffer, int size);
/* The GPU the library works on (needs vexaInitialize). */
VEXA_API vexaStatus vexaGetExecutingDevice(int* device);

/* The status of the last status-storing call, and the error info that goes with it. */
VEXA_API vexaStatus vexaGetLastStatus(void);
VEXA_API int vexaGetErrorInfo(void);

/* The message of a status ("Invalid vexaStatus" outside 0 to 10). */
VEXA_API const char* vexaGetStatusString(vexaStatus status);
/* A detailed message for a status and its error info, cut to size - 1 characters and
   zero-terminated. */
VEXA_API vexaStatus vexaGetErrorInfoString(vexaStatus status, int info, char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif
