// Counting and listing the b-element subsets of a elements, for the triangles of a cut cell.
#pragma once

#include <vector>

namespace isoview {

// a * (a - 1) * ... * (b + 1), that is a!/b!; 1 when a <= b. Exact while the product fits in
// 32 bits, which holds for every a <= 12.
int factorialRatio(int a, int b);

// C(a, b) for 0 <= b <= a <= 12; 0 when b < 0 or b > a.
int binomial(int a, int b);

// The b-element subsets of {0, ..., a - 1} in lexicographic order, as binomial(a, b) rows of a
// bits, row-major: bit r * a + c is set when element c is in subset r. Empty outside 1 <= b <= a.
std::vector<bool> combinationTable(int a, int b);

// Whether row i of previous with column j also set is not yet among the first `written` rows of
// table; both tables have a columns.
bool isNewRow(const std::vector<bool>& table, int written, const std::vector<bool>& previous, int i,
              int a, int j);

}  // namespace isoview
