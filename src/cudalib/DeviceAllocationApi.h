// Device memory laid out with the library's padded pitch, for callers that prepare
// their own device matrices. Management functions with C linkage, not exported: they
// need initialisation, clear the error info, check their arguments, end with
// syncAndCheck and store the last status; they run no hooks.
#ifndef VEXA_CUDALIB_DEVICEALLOCATIONAPI_H
#define VEXA_CUDALIB_DEVICEALLOCATIONAPI_H

#include "vexa.h"

extern "C" {

// A rows x columns matrix of elements of elementSize bytes (4, 8 or 16); *pitch is the
// leading dimension in elements.
vexaStatus vexaDeviceMalloc(void** pointer, int* pitch, int rows, int columns, int elementSize);
vexaStatus vexaDeviceFree(void* pointer);
// The leading dimension in elements that vexaDeviceMalloc would choose.
vexaStatus vexaGetOptimalPitch(int* pitch, int rows, int columns, int elementSize);
}

#endif
