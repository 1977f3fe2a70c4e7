#include "cudalib/DeviceAllocationApi.h"

#include "cudalib/BlasAllocator.h"
#include "runtime/EntryFrame.h"
#include "runtime/Status.h"

namespace {

// The management frame: initialisation test, error info cleared, the work and
// syncAndCheck, the catch list, the last status stored.
template <class Work>
vexaStatus managementEntry(Work&& work) {
    vexaStatus status;
    if (vexa::frame::refuses(false, status)) return status;
    vexa::clearErrorInfo();
    status = vexa::runMapped([&] {
        work();
        vexa::syncAndCheck();
    });
    return vexa::frame::finish(status, [] {});
}

bool isElementSize(int size) { return size == 4 || size == 8 || size == 16; }

// Allocates rows x columns through the padded allocator of T; returns the pitch in elements.
template <class T>
int allocatePadded(void** pointer, int rows, int columns) {
    vexa::BlasAllocator<T> allocator;
    *pointer = allocator.allocate(dim3(static_cast<unsigned>(rows), static_cast<unsigned>(columns), 1));
    return static_cast<int>(allocator.pitch() / sizeof(T));
}

}  // namespace

extern "C" {

vexaStatus vexaDeviceMalloc(void** pointer, int* pitch, int rows, int columns, int elementSize) {
    return managementEntry([&] {
        if (pointer == nullptr) vexa::throwArgumentError(-1);
        if (pitch == nullptr) vexa::throwArgumentError(-2);
        if (rows < 0) vexa::throwArgumentError(-3);
        if (columns < 0) vexa::throwArgumentError(-4);
        if (!isElementSize(elementSize)) vexa::throwArgumentError(-5);
        // Single complex data takes the double granularity, as its element size says.
        switch (elementSize) {
        case 4: *pitch = allocatePadded<float>(pointer, rows, columns); break;
        case 8: *pitch = allocatePadded<double>(pointer, rows, columns); break;
        default: *pitch = allocatePadded<vexa::Complex<double>>(pointer, rows, columns); break;
        }
    });
}

vexaStatus vexaDeviceFree(void* pointer) {
    return managementEntry([&] {
        if (pointer == nullptr) vexa::throwArgumentError(-1);
        // A failure stays pending and is reported by the closing check.
        cudaFree(pointer);
    });
}

vexaStatus vexaGetOptimalPitch(int* pitch, int rows, int columns, int elementSize) {
    return managementEntry([&] {
        if (pitch == nullptr) vexa::throwArgumentError(-1);
        if (rows < 0) vexa::throwArgumentError(-2);
        if (columns < 0) vexa::throwArgumentError(-3);
        if (!isElementSize(elementSize)) vexa::throwArgumentError(-4);
        int granularity;
        switch (elementSize) {
        case 4: granularity = vexa::currentGranularity<float>(); break;
        case 8: granularity = vexa::currentGranularity<double>(); break;
        default: granularity = vexa::currentGranularity<vexa::Complex<double>>(); break;
        }
        *pitch = static_cast<int>(vexa::paddedPitch(static_cast<unsigned>(rows), granularity, elementSize));
    });
}
}
