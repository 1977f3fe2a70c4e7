/* libvexa demo: the GPUs the library sees, the one it works on, and its status texts. */
#include <stdio.h>

#include "vexa.h"

static int report(const char* what, vexaStatus status) {
    if (status != vexaNoError) {
        char detail[256];
        int info = vexaGetErrorInfo();
        vexaGetErrorInfoString(status, info, detail, (int)sizeof detail);
        fprintf(stderr, "%s failed: %s (status %d, info %d): %s\n", what, vexaGetStatusString(status), (int)status,
                info, detail);
        return 1;
    }
    return 0;
}

int main(void) {
    int count = 0;
    int device = -1;
    int i;
    char info[256];

    printf("libvexa demo\n\n");
    /* Start-up first: it chooses the device before anything else uses one. */
    if (report("vexaInitialize", vexaInitialize())) return 1;
    if (report("vexaGetDeviceCount", vexaGetDeviceCount(&count))) return 1;
    printf("Devices: %d\n", count);
    for (i = 0; i < count; ++i) {
        if (report("vexaGetDeviceInfo", vexaGetDeviceInfo(i, info, (int)sizeof info))) return 1;
        printf("  %d: %s\n", i, info);
    }

    if (report("vexaGetExecutingDevice", vexaGetExecutingDevice(&device))) return 1;
    if (report("vexaGetDeviceInfo", vexaGetDeviceInfo(device, info, (int)sizeof info))) return 1;
    printf("Working on device %d: %s\n\n", device, info);

    printf("Status texts:\n");
    for (i = 0; i <= 10; ++i) printf("  %2d  %s\n", i, vexaGetStatusString((vexaStatus)i));
    printf("  %2d  %s\n\n", 11, vexaGetStatusString((vexaStatus)11));

    printf("Error-info texts:\n");
    {
        static const struct { vexaStatus status; int info; } samples[] = {
            {vexaArgumentError, -4}, {vexaDataError, 3}, {vexaBlasError, 3}, {vexaRuntimeError, 2},
        };
        size_t k;
        for (k = 0; k < sizeof samples / sizeof samples[0]; ++k) {
            if (report("vexaGetErrorInfoString",
                       vexaGetErrorInfoString(samples[k].status, samples[k].info, info, (int)sizeof info)))
                return 1;
            printf("  (%d, %d)  %s\n", (int)samples[k].status, samples[k].info, info);
        }
    }

    /* A refused argument: the last status and its error info. */
    vexaSelectDevice(count);
    printf("\nvexaSelectDevice(%d): status %d, info %d\n", count, (int)vexaGetLastStatus(), vexaGetErrorInfo());

    vexaShutdown();
    return 0;
}
