// Synthetic two-group data for timing predsel hitrate: the data of
// gen_hitrankr (p predictors, N subjects in two groups of N/2, correlated
// within a group, group means a little apart, the same seed) as
// comma-separated values with a header row, written to HITBENCH.csv in the
// current folder: the column group (one, two), then x1 ... xP.
//
//   gen_predsel P N
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/random.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_predsel P N\n");
    return 2;
  }
  const int p = std::atoi(argv[1]);
  const int n = std::atoi(argv[2]);
  if (p < 1 || p > 32 || n < 4 || n > 1000000) {
    std::fprintf(stderr, "gen_predsel: P must be 1..32 and N 4..1000000\n");
    return 2;
  }
  std::FILE* data = std::fopen("HITBENCH.csv", "w");
  if (!data) {
    std::perror("gen_predsel");
    return 1;
  }
  std::fprintf(data, "group");
  for (int i = 1; i <= p; ++i) std::fprintf(data, ",x%d", i);
  std::fprintf(data, "\n");
  Random random(0x2545F4914F6CDD1DULL);
  for (int s = 0; s < n; ++s) {
    const int group = s % 2 == 0 ? 1 : 2;
    const double common = random.normal();
    std::fprintf(data, "%s", group == 1 ? "one" : "two");
    for (int i = 0; i < p; ++i) {
      const double shift = group == 1 ? 0.35 * std::sqrt(i + 1.0) : 0.0;
      const double value = 10.0 + shift + 0.6 * common + (1.0 + 0.1 * i) * random.normal();
      std::fprintf(data, ",%.4f", value);
    }
    std::fprintf(data, "\n");
  }
  if (std::fclose(data) != 0) {
    std::perror("gen_predsel");
    return 1;
  }
  return 0;
}
