/*
 * Counts subsets by factorial ratios and lists them recursively: the table for b extends each row
 * of the table for b - 1 by one element and skips sets already written.
 */
#include "iso/combination.h"

namespace isoview {

int factorialRatio(int a, int b) {
    int product = 1;
    for (; a > b; --a) product *= a;
    return product;
}

int binomial(int a, int b) {
    if (b < 0 || b > a) return 0;
    if (b == 0 || a == b || a == 0) return 1;
    // C(5, 2) is (5 * 4 * 3) / (3 * 2) = 60 / 6 = 10; the division leaves no remainder.
    return factorialRatio(a, b) / factorialRatio(a - b, 1);
}

std::vector<bool> combinationTable(int a, int b) {
    if (b < 1 || b > a) return {};
    if (b == 1) {
        std::vector<bool> identity(static_cast<std::size_t>(a) * a, false);
        for (int i = 0; i < a; ++i) identity[i * a + i] = true;
        return identity;
    }
    // Every b-subset comes first from the (b - 1)-subset without its largest element, in order.
    const std::vector<bool> previous = combinationTable(a, b - 1);
    const int rows = binomial(a, b);
    const int previousRows = binomial(a, b - 1);
    std::vector<bool> table(static_cast<std::size_t>(a) * rows, false);
    int written = 0;
    for (int i = 0; i < previousRows; ++i) {
        for (int j = 0; j < a; ++j) {
            // With a = 3 and b = 2, {0, 1} arises from {0} with j = 1 and again from {1} with j =
            // 0. Dropping the repeat keeps written within the rows allocated.
            if (previous[i * a + j] || !isNewRow(table, written, previous, i, a, j)) continue;
            for (int c = 0; c < a; ++c) table[written * a + c] = previous[i * a + c];
            table[written * a + j] = true;
            ++written;
        }
    }
    return table;
}

bool isNewRow(const std::vector<bool>& table, int written, const std::vector<bool>& previous, int i,
              int a, int j) {
    for (int k = 0; k < written; ++k) {
        bool same = true;
        for (int c = 0; c < a && same; ++c) {
            same = table[k * a + c] == (c == j || previous[i * a + c]);
        }
        if (same) return false;
    }
    return true;
}

}  // namespace isoview
