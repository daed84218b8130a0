// Synthetic input for allusets: P variables, G groups, N observations in all
// (split as evenly as the groups allow), drawn with a fixed seed.  Writes
// <folder>/ALLU<P>.INP (report file ALLU<P>.RPT, one record per observation)
// and <folder>/ALLU<P>.ANS (the console answer: the input file's name).
//
//   gen_allusets P G N folder
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gen_allusets P G N folder\n");
    return 2;
  }
  const int p = std::atoi(argv[1]);
  const int g = std::atoi(argv[2]);
  const int n = std::atoi(argv[3]);
  const std::string folder = argv[4];
  if (p < 1 || p > 20 || g < 1 || g > 20 || n < g || n / g > 99999) {
    std::fprintf(stderr, "gen_allusets: P and G must be 1..20, N at least G\n");
    return 2;
  }
  const std::string base = "ALLU" + std::to_string(p);
  const std::string inputName = base + ".INP";

  FILE* answers = std::fopen((folder + "/" + base + ".ANS").c_str(), "w");
  FILE* input = std::fopen((folder + "/" + inputName).c_str(), "w");
  if (!answers || !input) {
    std::perror("gen_allusets");
    return 1;
  }
  std::fprintf(answers, "%s\n", inputName.c_str());
  std::fclose(answers);

  std::fprintf(input, "%s.RPT\n%5d%5d\n", base.c_str(), p, g);
  int sizes[20];
  for (int k = 0; k < g; ++k) sizes[k] = n / g + (k < n % g ? 1 : 0);
  for (int k = 0; k < g && k < 16; ++k) std::fprintf(input, "%5d", sizes[k]);
  std::fprintf(input, "\n");
  if (g >= 16) {  // record 4: read for G >= 17, passed over for G = 16
    for (int k = 16; k < g; ++k) std::fprintf(input, "%5d", sizes[k]);
    std::fprintf(input, "\n");
  }
  std::fprintf(input, "(20F8.3)\n");

  // Each group shifts each variable's mean by its own amount; a shared
  // component correlates the variables.
  std::mt19937 random(20260101u + static_cast<unsigned>(p));
  std::normal_distribution<double> normal(0.0, 1.0);
  double shift[20][20];
  for (int k = 0; k < g; ++k)
    for (int j = 0; j < p; ++j) shift[k][j] = 0.5 * normal(random);
  for (int k = 0; k < g; ++k) {
    for (int i = 0; i < sizes[k]; ++i) {
      const double shared = normal(random);
      for (int j = 0; j < p; ++j)
        std::fprintf(input, "%8.3f", 50.0 + 2.0 * (shift[k][j] + 0.5 * shared + normal(random)));
      std::fprintf(input, "\n");
    }
  }
  std::fclose(input);
  return 0;
}
