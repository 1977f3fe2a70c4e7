/* The least-squares part of the libvexa demo. */
#ifndef VEXA_DEMO_LEAST_SQUARES_H
#define VEXA_DEMO_LEAST_SQUARES_H

/* Solves one least-squares and one constrained least-squares problem through the
   library's host forms and prints times and residuals; returns nonzero on a failure. */
int demoLeastSquares(void);

#endif
