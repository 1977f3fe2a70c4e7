// The blocks a real symmetric tridiagonal matrix splits into where an off-diagonal
// element is negligible, and the share of a list of its eigenvalues that each block
// owns, so that inverse iteration can work block by block. Host arrays; real types.
#ifndef VEXA_SYEV_TRIDIAGONALBLOCKS_H
#define VEXA_SYEV_TRIDIAGONALBLOCKS_H

#include <vector>

namespace vexa {

// The one-based last row of each block of (d, e), the last one n: the matrix splits
// after row j where |e(j)| <= ulp sqrt|d(j)| sqrt|d(j+1)|, so that the eigenvalues the
// blocks have together lie within ulp max|d| of the matrix's. Unlike LAPACK's bisection
// (e(j)^2 < ulp^2 |d(j) d(j+1)| + safmin) it does not split where e(j)^2 falls below
// the underflow threshold while e(j) is not negligible beside d. O(n); e holds n - 1
// values.
template <class R>
std::vector<int> tridiagonalSplits(int n, const R* d, const R* e);

// The m ascending eigenvalues w of (d, e), with indices below + 1 ... below + m among
// all its eigenvalues, in the order inverse iteration takes them: block by block, each
// block's values ascending. order(p) is the position in w of the p-th value, block(p)
// its one-based block.
struct BlockOrder {
    std::vector<int> order, block;
};

// Sturm counts of every block at cuts between the values (and just outside them) tell
// how many of each group of values each block owns; a cut where the counts disagree
// with the values' indices joins its two groups. O(n) per distinct value.
template <class R>
BlockOrder orderByBlock(int n, const R* d, const R* e, const std::vector<int>& splits, int m, const R* w, int below);

}  // namespace vexa

#endif
