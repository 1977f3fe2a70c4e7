/* The singular value decomposition section of the libvexa demo. */
#ifndef VEXA_DEMO_SVD_H
#define VEXA_DEMO_SVD_H

/* Decomposes a random m x n matrix through vexaSgesvd and prints the largest singular
   values, the reconstruction residual and the time; returns nonzero on failure. */
int demoSvd(int m, int n);

#endif
