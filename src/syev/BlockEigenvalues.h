// The blocks of a tridiagonal matrix as inverse iteration takes them: each scaled on its
// own, and the values it is given, block by block, from the bisection's values of the
// whole matrix: exact for 1 x 1 blocks, and for larger blocks to the precision of the
// block's own norm. Host arrays; real types.
#ifndef VEXA_SYEV_BLOCKEIGENVALUES_H
#define VEXA_SYEV_BLOCKEIGENVALUES_H

#include "syev/TridiagonalBlocks.h"

#include <vector>

namespace vexa {

// (d, e) with each block b of `splits` multiplied by 2^exponent(b): a block whose norm
// lies below 1 is brought to a norm in [1, 2), exactly, the others stay as they are. A
// block may be far smaller than the matrix that the drivers scaled into the safe range
// (a split keeps couplings that are not negligible beside their own rows), and its
// counts and inverse iteration would otherwise lose its entries' squares below the
// underflow threshold. The couplings at the splits are kept unscaled; nothing reads them.
template <class R>
struct ScaledBlocks {
    std::vector<R> d, e;
    std::vector<int> exponent;
};

template <class R>
ScaledBlocks<R> scaleBlocks(int n, const R* d, const R* e, const std::vector<int>& splits);

// The m ascending values w of (d, e), each within `accuracy` of an eigenvalue, given to
// the blocks `splits` as byBlock says. A 1 x 1 block's value becomes its diagonal entry;
// with `refine`, the values of a larger block are found again by bisection on that block
// (scaled as `scaled` holds it) to ulp times its norm, as a block of small norm needs
// them for inverse iteration: the bisection of the whole matrix leaves them anywhere
// within `accuracy`, shifts too far off for the block's eigenvectors. A value that would
// leave the window (vl, vu] of range 'V', or whose neighbourhood the block's counts
// cannot place, stays as it was. w is sorted again and byBlock.order follows it; the
// values of each block stay in ascending order, as inverse iteration needs them.
template <class R>
void blockEigenvalues(char range, R vl, R vu, const std::vector<int>& splits,
                      const ScaledBlocks<R>& scaled, R accuracy, bool refine, std::vector<R>& w,
                      BlockOrder& byBlock);

}  // namespace vexa

#endif
