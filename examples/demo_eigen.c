/* Eigenvalues of a symmetric matrix through the library's syev (host form, double
   precision): the extreme eigenvalues, the residual of the eigenpairs and the time. */
#include "demo_eigen.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vexa.h"

/* Not exported by libvexa.so: reachable from the library's objects. */
vexaStatus vexaDsyev(char jobz, char uplo, int n, double* a, int lda, double* w);

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

/* max |A Z - Z diag(w)| / (n eps max|A|) over all eigenpairs. */
static double eigenResidual(int n, const double* a, const double* z, const double* w) {
    double worst = 0, scale = 0;
    int i, j, k;
    for (i = 0; i < n * n; ++i) scale = fmax(scale, fabs(a[i]));
    for (j = 0; j < n; ++j)
        for (i = 0; i < n; ++i) {
            double s = -z[i + (size_t)j * n] * w[j];
            for (k = 0; k < n; ++k) s += a[i + (size_t)k * n] * z[k + (size_t)j * n];
            worst = fmax(worst, fabs(s));
        }
    return worst / (n * DBL_EPSILON * scale);
}

int demoEigen(void) {
    const int n = 300;
    const size_t count = (size_t)n * n;
    double* a = malloc(count * sizeof(double));
    double* z = malloc(count * sizeof(double));
    double* w = malloc((size_t)n * sizeof(double));
    double t;
    vexaStatus status;
    int i, j, failed = 1;
    if (!a || !z || !w) {
        fprintf(stderr, "out of host memory\n");
        goto done;
    }
    for (j = 0; j < n; ++j)
        for (i = j; i < n; ++i) a[i + (size_t)j * n] = a[j + (size_t)i * n] = 2.0 * rand() / RAND_MAX - 1.0;
    memcpy(z, a, count * sizeof(double));
    t = now();
    status = vexaDsyev('V', 'L', n, z, n, w);
    t = now() - t;
    if (status != vexaNoError) {
        fprintf(stderr, "vexaDsyev failed: %s (info %d)\n", vexaGetStatusString(status), vexaGetErrorInfo());
        goto done;
    }
    printf("  vexaDsyev        n = %d: %8.4f s, eigenvalues %.6f ... %.6f, residual %.2f\n", n, t, w[0], w[n - 1],
           eigenResidual(n, a, z, w));
    failed = 0;
done:
    free(a);
    free(z);
    free(w);
    return failed;
}
