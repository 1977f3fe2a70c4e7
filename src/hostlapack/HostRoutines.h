// One overload set per host routine: `routine(Tag<T>{}, args...)` calls the S, D, C or Z
// form for element type T (or the variant the bridge binds for complex T, such as
// CUNMQR for ormqr or CGERU for ger). The arguments are checked against the prototype
// of the routine that is chosen.
#ifndef VEXA_HOSTLAPACK_HOSTROUTINES_H
#define VEXA_HOSTLAPACK_HOSTROUTINES_H

#include "hostlapack/FortranPrototypes.h"

namespace vexa {
namespace fortran {

template <class T>
struct Tag {};

#define VEXA_HOST_REAL_ROUTINE(name, s, d)                                                   \
    template <class... A>                                                                   \
    inline decltype(auto) name(Tag<float>, A... a) { return s(a...); }                      \
    template <class... A>                                                                   \
    inline decltype(auto) name(Tag<double>, A... a) { return d(a...); }

#define VEXA_HOST_ROUTINE(name, s, d, c, z)                                                  \
    VEXA_HOST_REAL_ROUTINE(name, s, d)                                                      \
    template <class... A>                                                                   \
    inline decltype(auto) name(Tag<Complex<float>>, A... a) { return c(a...); }             \
    template <class... A>                                                                   \
    inline decltype(auto) name(Tag<Complex<double>>, A... a) { return z(a...); }

// BLAS
VEXA_HOST_ROUTINE(swap, sswap_, dswap_, cswap_, zswap_)
VEXA_HOST_ROUTINE(scal, sscal_, dscal_, cscal_, zscal_)
VEXA_HOST_ROUTINE(iamax, isamax_, idamax_, icamax_, izamax_)
VEXA_HOST_ROUTINE(nrm2, snrm2_, dnrm2_, scnrm2_, dznrm2_)
VEXA_HOST_REAL_ROUTINE(rot, srot_, drot_)
VEXA_HOST_ROUTINE(copy, scopy_, dcopy_, ccopy_, zcopy_)
VEXA_HOST_ROUTINE(axpy, saxpy_, daxpy_, caxpy_, zaxpy_)
VEXA_HOST_ROUTINE(trmv, strmv_, dtrmv_, ctrmv_, ztrmv_)
VEXA_HOST_ROUTINE(syr2, ssyr2_, dsyr2_, cher2_, zher2_)
VEXA_HOST_ROUTINE(symv, ssymv_, dsymv_, chemv_, zhemv_)
VEXA_HOST_ROUTINE(ger, sger_, dger_, cgeru_, zgeru_)
VEXA_HOST_ROUTINE(gemv, sgemv_, dgemv_, cgemv_, zgemv_)
VEXA_HOST_ROUTINE(trsm, strsm_, dtrsm_, ctrsm_, ztrsm_)
VEXA_HOST_ROUTINE(trmm, strmm_, dtrmm_, ctrmm_, ztrmm_)
VEXA_HOST_ROUTINE(herk, ssyrk_, dsyrk_, cherk_, zherk_)
VEXA_HOST_ROUTINE(gemm, sgemm_, dgemm_, cgemm_, zgemm_)
VEXA_HOST_REAL_ROUTINE(syrk, ssyrk_, dsyrk_)
// A complex vector scaled by a real number, selected by the complex element type.
template <class... A>
inline void realScal(Tag<Complex<float>>, A... a) { csscal_(a...); }
template <class... A>
inline void realScal(Tag<Complex<double>>, A... a) { zdscal_(a...); }

// Factorisations and triangular inverse
VEXA_HOST_ROUTINE(getrf, sgetrf_, dgetrf_, cgetrf_, zgetrf_)
VEXA_HOST_ROUTINE(getf2, sgetf2_, dgetf2_, cgetf2_, zgetf2_)
VEXA_HOST_ROUTINE(potrf, spotrf_, dpotrf_, cpotrf_, zpotrf_)
VEXA_HOST_ROUTINE(potf2, spotf2_, dpotf2_, cpotf2_, zpotf2_)
VEXA_HOST_ROUTINE(pbtrf, spbtrf_, dpbtrf_, cpbtrf_, zpbtrf_)
VEXA_HOST_ROUTINE(gbtrf, sgbtrf_, dgbtrf_, cgbtrf_, zgbtrf_)
VEXA_HOST_ROUTINE(trtri, strtri_, dtrtri_, ctrtri_, ztrtri_)

// Small auxiliary routines; lasq1 of a complex type works on its real arrays.
VEXA_HOST_ROUTINE(lacpy, slacpy_, dlacpy_, clacpy_, zlacpy_)
VEXA_HOST_ROUTINE(lascl, slascl_, dlascl_, clascl_, zlascl_)
VEXA_HOST_ROUTINE(laev2, slaev2_, dlaev2_, claev2_, zlaev2_)
VEXA_HOST_ROUTINE(lasq1, slasq1_, dlasq1_, slasq1_, dlasq1_)
VEXA_HOST_REAL_ROUTINE(lasrt, slasrt_, dlasrt_)
VEXA_HOST_REAL_ROUTINE(lanst, slanst_, dlanst_)
VEXA_HOST_REAL_ROUTINE(lapy2, slapy2_, dlapy2_)
VEXA_HOST_REAL_ROUTINE(lae2, slae2_, dlae2_)
VEXA_HOST_REAL_ROUTINE(lasv2, slasv2_, dlasv2_)
VEXA_HOST_REAL_ROUTINE(las2, slas2_, dlas2_)
VEXA_HOST_REAL_ROUTINE(lartg, slartg_, dlartg_)
VEXA_HOST_REAL_ROUTINE(sterf, ssterf_, dsterf_)

// Reflectors and application of Q
VEXA_HOST_ROUTINE(larfg, slarfg_, dlarfg_, clarfg_, zlarfg_)
VEXA_HOST_ROUTINE(larf, slarf_, dlarf_, clarf_, zlarf_)
VEXA_HOST_ROUTINE(larfx, slarfx_, dlarfx_, clarfx_, zlarfx_)
VEXA_HOST_ROUTINE(larft, slarft_, dlarft_, clarft_, zlarft_)
VEXA_HOST_ROUTINE(larfb, slarfb_, dlarfb_, clarfb_, zlarfb_)
VEXA_HOST_ROUTINE(ormqr, sormqr_, dormqr_, cunmqr_, zunmqr_)
VEXA_HOST_ROUTINE(ormlq, sormlq_, dormlq_, cunmlq_, zunmlq_)
VEXA_HOST_ROUTINE(ormql, sormql_, dormql_, cunmql_, zunmql_)
VEXA_HOST_ROUTINE(ormrq, sormrq_, dormrq_, cunmrq_, zunmrq_)
VEXA_HOST_ROUTINE(ormtr, sormtr_, dormtr_, cunmtr_, zunmtr_)

// QR-family factorisations and generation of Q
VEXA_HOST_ROUTINE(geqrf, sgeqrf_, dgeqrf_, cgeqrf_, zgeqrf_)
VEXA_HOST_ROUTINE(gerqf, sgerqf_, dgerqf_, cgerqf_, zgerqf_)
VEXA_HOST_ROUTINE(geqlf, sgeqlf_, dgeqlf_, cgeqlf_, zgeqlf_)
VEXA_HOST_ROUTINE(gelqf, sgelqf_, dgelqf_, cgelqf_, zgelqf_)
VEXA_HOST_ROUTINE(orgqr, sorgqr_, dorgqr_, cungqr_, zungqr_)
VEXA_HOST_ROUTINE(orglq, sorglq_, dorglq_, cunglq_, zunglq_)
VEXA_HOST_ROUTINE(orgql, sorgql_, dorgql_, cungql_, zungql_)
VEXA_HOST_ROUTINE(orgrq, sorgrq_, dorgrq_, cungrq_, zungrq_)

// Reductions, eigenvalue and singular value routines
VEXA_HOST_ROUTINE(gesvd, sgesvd_, dgesvd_, cgesvd_, zgesvd_)
VEXA_HOST_ROUTINE(gebd2, sgebd2_, dgebd2_, cgebd2_, zgebd2_)
VEXA_HOST_ROUTINE(gbbrd, sgbbrd_, dgbbrd_, cgbbrd_, zgbbrd_)
VEXA_HOST_ROUTINE(gehd2, sgehd2_, dgehd2_, cgehd2_, zgehd2_)
VEXA_HOST_ROUTINE(sytrd, ssytrd_, dsytrd_, chetrd_, zhetrd_)
VEXA_HOST_ROUTINE(sbtrd, ssbtrd_, dsbtrd_, chbtrd_, zhbtrd_)
VEXA_HOST_ROUTINE(hseqr, shseqr_, dhseqr_, chseqr_, zhseqr_)
VEXA_HOST_ROUTINE(trevc, strevc_, dtrevc_, ctrevc_, ztrevc_)
VEXA_HOST_ROUTINE(gebal, sgebal_, dgebal_, cgebal_, zgebal_)
VEXA_HOST_ROUTINE(gebak, sgebak_, dgebak_, cgebak_, zgebak_)
VEXA_HOST_ROUTINE(stein, sstein_, dstein_, cstein_, zstein_)

#undef VEXA_HOST_ROUTINE
#undef VEXA_HOST_REAL_ROUTINE

}  // namespace fortran
}  // namespace vexa

#endif
