// The names of the host BLAS routines the device BLAS calls, as X-macro lists: sgemm_,
// and the others (a list of their own for programs that define sgemm_ apart).
#ifndef GPUSIM_CUBLAS_HOST_BLAS_NAMES_H
#define GPUSIM_CUBLAS_HOST_BLAS_NAMES_H

#define GPUSIM_HOST_BLAS_ROUTINES(X) X(sgemm_) GPUSIM_HOST_BLAS_ROUTINES_BUT_SGEMM(X)
#define GPUSIM_HOST_BLAS_ROUTINES_BUT_SGEMM(X)                                                                   \
    X(scopy_) X(dcopy_) X(ccopy_) X(zcopy_) X(sswap_) X(dswap_) X(cswap_) X(zswap_)                               \
    X(saxpy_) X(daxpy_) X(caxpy_) X(zaxpy_) X(sscal_) X(dscal_) X(cscal_) X(zscal_) X(csscal_) X(zdscal_)         \
    X(srot_) X(drot_) X(csrot_) X(zdrot_) X(sdot_) X(ddot_) X(cdotu_) X(cdotc_) X(zdotu_) X(zdotc_)               \
    X(sgemv_) X(dgemv_) X(cgemv_) X(zgemv_) X(strmv_) X(dtrmv_) X(ctrmv_) X(ztrmv_)                               \
    X(stbsv_) X(dtbsv_) X(ctbsv_) X(ztbsv_) X(ssymv_) X(dsymv_) X(chemv_) X(zhemv_)                               \
    X(sger_) X(dger_) X(cgeru_) X(cgerc_) X(zgeru_) X(zgerc_) X(ssyr2_) X(dsyr2_) X(cher2_) X(zher2_)             \
    X(dgemm_) X(cgemm_) X(zgemm_) X(ssymm_) X(dsymm_) X(csymm_) X(zsymm_) X(chemm_) X(zhemm_)                     \
    X(ssyrk_) X(dsyrk_) X(csyrk_) X(zsyrk_) X(cherk_) X(zherk_)                                                   \
    X(ssyr2k_) X(dsyr2k_) X(csyr2k_) X(zsyr2k_) X(cher2k_) X(zher2k_)                                             \
    X(strmm_) X(dtrmm_) X(ctrmm_) X(ztrmm_) X(strsm_) X(dtrsm_) X(ctrsm_) X(ztrsm_)

#endif
