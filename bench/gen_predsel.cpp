// Synthetic grouped data for timing predsel, as CSV with a header row
// (v1, ..., vP, group): P variables, N records in G groups taken in turn,
// correlated through a shared component, the group means a little apart.
// With G = 2 the data are those hitrankr's generator writes (the same
// values), so both programs can be timed on one data set.
//
//   gen_predsel P G N FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/timing_data.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gen_predsel P G N FILE\n");
    return 2;
  }
  const int p = std::atoi(argv[1]);
  const int g = std::atoi(argv[2]);
  const int n = std::atoi(argv[3]);
  if (p < 1 || p > 200 || g < 2 || g > 100 || n < 2 * g) {
    std::fprintf(stderr, "gen_predsel: P must be 1..200, G 2..100 and N at least 2G\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[4], "w");
  if (!out) {
    std::perror("gen_predsel");
    return 1;
  }
  for (int i = 1; i <= p; ++i) std::fprintf(out, "v%d,", i);
  std::fprintf(out, "group\n");
  Random random(0x2545F4914F6CDD1DULL);
  for (int s = 0; s < n; ++s) {
    const int group = s % g + 1;
    const double common = random.normal();
    for (int i = 0; i < p; ++i) {
      std::fprintf(out, "%.4f,", timingValue(random, common, i, group, g));
    }
    std::fprintf(out, "%d\n", group);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
