// Synthetic two-group data for timing hitrankr: p predictors, N subjects in
// two groups of N/2 (group one gets the odd remainder), correlated within a
// group, with group means a little apart so that hit rates are middling.
// Writes the data file HITBENCH.DAT and the dialogue answers HITBENCH.ANS
// (no forced variables, equal priors) into the current folder.
//
//   gen_hitrankr P N
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bench/timing_data.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_hitrankr P N\n");
    return 2;
  }
  const int p = std::atoi(argv[1]);
  const int n = std::atoi(argv[2]);
  if (p < 1 || p > 14 || n < 4 || n > 1000) {
    std::fprintf(stderr, "gen_hitrankr: P must be 1..14 and N 4..1000\n");
    return 2;
  }
  std::FILE* data = std::fopen("HITBENCH.DAT", "w");
  std::FILE* answers = std::fopen("HITBENCH.ANS", "w");
  if (!data || !answers) {
    std::perror("gen_hitrankr");
    return 1;
  }
  Random random(0x2545F4914F6CDD1DULL);
  for (int s = 0; s < n; ++s) {
    const int group = s % 2 == 0 ? 1 : 2;
    const double common = random.normal();
    for (int i = 0; i < p; ++i) {
      std::fprintf(data, "%10.4f", timingValue(random, common, i, group, 2));
    }
    std::fprintf(data, "%2d\n", group);
  }
  const int perSize = 280 / p < 5 ? 280 / p : 5;
  std::fprintf(answers, "%d\n0\n1\n2\n20\n%d\n-999\nHITBENCH.DAT\n(%dF10.4,F2.0)\n0\n", p, perSize, p);
  std::fclose(data);
  std::fclose(answers);
  return 0;
}
