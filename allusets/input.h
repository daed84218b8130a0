// The input of allusets: the dialogue, the input and report files, the
// banner, the grouped observations, and the within-groups (W) and total (T)
// sums-of-squares-and-cross-products matrices formed from them.
#pragma once

#include <cstdint>

namespace allusets {

// Variables and groups: at most 20 of each.
inline constexpr int capacity = 20;

// Units of the two files (the console is unit *).
inline constexpr std::int32_t inputUnit = 5;
inline constexpr std::int32_t reportUnit = 6;

// Element (r, c), 1 <= c <= r <= m, of the triangle of size m is element
// blockOffset(m) + rowOffset(r) + c (counting from 1) of a store.
inline constexpr std::int32_t blockOffsetTable[capacity] = {0,   1,   4,   10,  20,  35,  56,  84,  120,  165,
                                                            220, 286, 364, 455, 560, 680, 816, 969, 1140, 1330};
inline constexpr std::int32_t rowOffsetTable[capacity] = {0,  1,  3,  6,  10,  15,  21,  28,  36,  45,
                                                          55, 66, 78, 91, 105, 120, 136, 153, 171, 190};
inline constexpr std::int32_t blockOffset(int m) { return blockOffsetTable[m - 1]; }
inline constexpr std::int32_t rowOffset(int r) { return rowOffsetTable[r - 1]; }
// The twenty triangles together: blockOffset(21).
inline constexpr int storeSize = 1540;

// Lower triangles of symmetric matrices of sizes 1, 2, ..., 20, one after
// another.  Triangle P holds the matrix of all P variables; the smaller ones
// are the work space of the enumeration.
struct TriangleStore {
  double element[storeSize];

  double& operator()(int m, int r, int c) { return element[blockOffset(m) + rowOffset(r) + c - 1]; }
  double operator()(int m, int r, int c) const { return element[blockOffset(m) + rowOffset(r) + c - 1]; }
  // Row r of triangle m: its elements (r, 1) .. (r, r), contiguous.
  double* row(int m, int r) { return element + blockOffset(m) + rowOffset(r); }
  const double* row(int m, int r) const { return element + blockOffset(m) + rowOffset(r); }
};

struct GroupedInput {
  char outputFileName[24];
  std::int32_t variableCount = 0;  // P
  std::int32_t groupCount = 0;     // G
  std::int32_t groupSizes[capacity] = {};
  // 4 columns of the format record followed by 76 blanks in each cell; the
  // 1600 characters in a row are the FORMAT of an observation.
  char formatText[capacity][80];
  std::int32_t observationCount = 0;  // N

  // Whether variable j (at [j-1]) took one value throughout each group, and
  // one value throughout the file: such a variable has no within-groups
  // (respectively total) variation at all, whatever rounding leaves in W or T.
  std::int32_t constantWithinGroups[capacity] = {};
  std::int32_t constantOverall[capacity] = {};

  TriangleStore within;  // W in triangle P
  TriangleStore total;   // T in triangle P
};

// Sums of the observations' deviations from the first observation: totals,
// group sums and cross products (the cross products kept in triangle P of
// the W store, where W replaces them).
class SscpAccumulator {
 public:
  // Zeroes the sums and both stores in full.
  SscpAccumulator(GroupedInput& input, int variableCount);

  // One observation x[0..P-1] of group g (1-based).
  void add(int g, const float* x);

  // T, then W in place of the cross products, from the sums; sets N.
  void formMatrices();

 private:
  GroupedInput& input_;
  int p_;
  std::int32_t n_ = 0;
  double s_[capacity] = {};
  double a_[capacity * capacity] = {};  // a(g, j) at (g-1) + 20 (j-1)
  int currentGroup_ = 0;
  float firstOverall_[capacity] = {};
  float firstInGroup_[capacity] = {};  // of the current group
};

// Asks for the input file, creates the report file and writes the banner,
// reads the parameters, the FORMAT and every observation, and forms W and T.
// The report file stays open.  Input outside the program's capacity ends the
// run here, with a message on the console and in the report (exit status 1).
void readGroupedInput(GroupedInput& input);

// The fifteen records that open the report.
void writeUratioBanner();

}  // namespace allusets
