// The blocks a real symmetric tridiagonal matrix splits into where an off-diagonal
// element is negligible, and the share of a list of its eigenvalues that each block
// owns, so that inverse iteration can work block by block. Host arrays; real types.
#ifndef VEXA_SYEV_TRIDIAGONALBLOCKS_H
#define VEXA_SYEV_TRIDIAGONALBLOCKS_H

#include <vector>

namespace vexa {

// The infinity norm of the tridiagonal (d, e) of order n >= 1, max |e(i-1)| + |d(i)| +
// |e(i)|, which bounds its Gershgorin discs. e holds n - 1 values.
template <class R>
R tridiagonalNorm(int n, const R* d, const R* e);

// The one-based last row of each block of (d, e), the last one n: the matrix splits
// after row j where |e(j)| <= ulp max(|e(j-1)| + |d(j)|, |d(j+1)| + |e(j+1)|), that is
// where e(j) is negligible beside the rest of one of the two rows it joins, whose sum
// bounds the norm of any block that holds both rows from below. Dropping e(j) then
// moves the eigenvalues and eigenvectors of that block no more than a rounding error
// of its entries does. Beside a zero or tiny diagonal entry the other row decides: a
// coupling of 1e-300 between 0 and 1 splits, and the 1 x 1 block 0 has eigenvalue 0
// exactly. Since this includes |e(j)| <= ulp sqrt|d(j)| sqrt|d(j+1)|, a split of
// LAPACK's tridiagonal QR iteration is a split here too. There are no squares and no
// absolute floor, so the test is the same at every scale: unlike LAPACK's bisection
// (e(j)^2 < ulp^2 |d(j) d(j+1)| + safmin) it does not split where e(j)^2 merely falls
// below the underflow threshold while e(j) is not negligible beside its rows. O(n); e
// holds n - 1 values.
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
