/*
 * Checks the tables that list every choice of b columns out of a as rows of bits, together with
 * the factorial and binomial functions. Small tables are compared with written-out rows. Tables up
 * to a = 12 are checked by row count, ones per row and order, with the expected count taken from
 * binomial, which is itself checked against Pascal's triangle. A table is one flat bit vector, row
 * after row, and two helpers convert between that form and text.
 */
#include "iso/combination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using isoview::binomial;
using isoview::combinationTable;
using isoview::factorialRatio;
using isoview::isNewRow;

namespace {

// A table as its rows of '0' and '1', column 0 first.
std::vector<std::string> rows(const std::vector<bool>& table, int a) {
    std::vector<std::string> out;
    // Whole rows only: the size must be a multiple of a, or the last row would be read past the
    // end. An empty table gives no rows.
    for (std::size_t r = 0; r * a < table.size(); ++r) {
        std::string row;
        for (int c = 0; c < a; ++c) row += table[r * a + c] ? '1' : '0';
        out.push_back(row);
    }
    return out;
}

// Adjacent literals join into one string, so "1000" "0100" becomes eight bits, with row 1 starting
// at bit 4.
std::vector<bool> bits(const std::string& rowsText) {
    std::vector<bool> out;
    for (char ch : rowsText) out.push_back(ch == '1');
    return out;
}

}  // namespace

TEST(Combination, FactorialRatio) {
    struct Case {
        int a, b, result;
    };
    // The result is the product of b + 1 up to a, so (5, 2) gives 3 * 4 * 5 = 60, and 1 when b >=
    // a. 12! is the largest factorial that fits a 32-bit int.
    const Case cases[] = {{5, 2, 60},         {3, 3, 1}, {2, 5, 1}, {12, 1, 479001600},
                          {12, 0, 479001600}, {1, 0, 1}, {0, 0, 1}, {7, 6, 7}};
    for (const Case& c : cases) EXPECT_EQ(factorialRatio(c.a, c.b), c.result) << c.a << ", " << c.b;
}

TEST(Combination, BinomialMatchesPascalsTriangle) {
    // Pascal's rule builds C(a, b) without any factorial.
    int pascal[13][13] = {};
    for (int a = 0; a <= 12; ++a) {
        pascal[a][0] = 1;
        // Reads the row above, so a must ascend; for a = 0 the loop is skipped and row -1 is never
        // touched. At b = a the second term is a zero from the initializer.
        for (int b = 1; b <= a; ++b) pascal[a][b] = pascal[a - 1][b - 1] + pascal[a - 1][b];
    }
    for (int a = 0; a <= 12; ++a) {
        for (int b = 0; b <= a; ++b) EXPECT_EQ(binomial(a, b), pascal[a][b]) << a << ", " << b;
    }
    EXPECT_EQ(binomial(12, 3), 220);
    EXPECT_EQ(binomial(4, 2), 6);
    EXPECT_EQ(binomial(7, 0), 1);
    EXPECT_EQ(binomial(7, 7), 1);
    EXPECT_EQ(binomial(0, 0), 1);
    const int triangles[] = {1, 4, 10, 20, 35, 56, 84, 120, 165, 220};
    for (int m = 3; m <= 12; ++m) EXPECT_EQ(binomial(m, 3), triangles[m - 3]) << m;
}

TEST(Combination, SmallTablesExactly) {
    struct Case {
        int a, b;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {1, 1, {"1"}},
        {3, 3, {"111"}},
        {4, 1, {"1000", "0100", "0010", "0001"}},
        {4, 2, {"1100", "1010", "1001", "0110", "0101", "0011"}},
        {4, 3, {"1110", "1101", "1011", "0111"}},
        {5,
         3,
         {"11100", "11010", "11001", "10110", "10101", "10011", "01110", "01101", "01011",
          "00111"}},
    };
    for (const Case& c : cases) {
        const std::vector<bool> table = combinationTable(c.a, c.b);
        EXPECT_EQ(table.size(), c.rows.size() * c.a) << c.a << ", " << c.b;
        EXPECT_EQ(rows(table, c.a), c.rows) << c.a << ", " << c.b;
    }
}

TEST(Combination, EveryTableListsAllSubsetsInLexicographicOrder) {
    for (int a = 1; a <= 12; ++a) {
        for (int b = 1; b <= a; ++b) {
            const std::vector<bool> table = combinationTable(a, b);
            // Has to stop the test before rows() is called, since that reads whole rows.
            ASSERT_EQ(table.size() % a, 0u);
            const std::vector<std::string> got = rows(table, a);
            ASSERT_EQ(static_cast<int>(got.size()), binomial(a, b)) << a << ", " << b;
            for (std::size_t r = 0; r < got.size(); ++r) {
                ASSERT_EQ(std::count(got[r].begin(), got[r].end(), '1'), b) << a << ", " << b;
                // Lexicographic order of the elements is strictly descending order of the
                // bit strings, which also makes the rows distinct; with C(a, b) rows that is
                // every subset.
                if (r > 0) {
                    ASSERT_GT(got[r - 1], got[r]) << a << ", " << b << " row " << r;
                }
            }
        }
    }
}

TEST(Combination, IsNewRow) {
    const int a = 4;
    const std::vector<bool> previous = bits("1000"
                                            "0100");
    const std::vector<bool> table = bits("1100"
                                         "0000");
    // The candidate is a row of previous plus one column, looked up among the first rows of table,
    // whose number is the second argument. Row 0 is 1000, so column 1 makes 1100 and column 2
    // makes 1010.
    EXPECT_TRUE(isNewRow(table, 0, previous, 0, a, 1)) << "no rows written";
    EXPECT_FALSE(isNewRow(table, 1, previous, 0, a, 1)) << "1100 is written";
    EXPECT_TRUE(isNewRow(table, 1, previous, 0, a, 2)) << "1010 is not";
    // The same subset reached from the other row is still found.
    EXPECT_FALSE(isNewRow(table, 1, previous, 1, a, 0)) << "0100 plus column 0";
    // Only the written rows count, not the rest of the table.
    EXPECT_TRUE(isNewRow(bits("1010"
                              "1100"),
                         1, previous, 0, a, 1));
}

TEST(Combination, OutsideTheDomainGivesNoTable) {
    // A table needs 1 <= b <= a. For b = 0 there is none, although binomial(7, 0) is 1; binomial
    // gives 0 only once b leaves 0..a.
    EXPECT_TRUE(combinationTable(3, 0).empty());
    EXPECT_TRUE(combinationTable(3, 4).empty());
    EXPECT_TRUE(combinationTable(0, 0).empty());
    EXPECT_TRUE(combinationTable(-2, -1).empty());
    EXPECT_EQ(binomial(3, 4), 0);
    EXPECT_EQ(binomial(3, -1), 0);
}
