// Synthetic input for lambdsel: the error and hypothesis SSCP matrices of n
// correlated variables in G groups of equal size, drawn with a fixed seed.
// Writes <folder>/LAMB<n>.DAT (report file LAMB<n>.RPT, every size from 1 to
// n - 1 searched) and <folder>/LAMB<n>.ANS (the console answer).
//
//   gen_lambdsel n G perGroup folder
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/random.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gen_lambdsel n G perGroup folder\n");
    return 2;
  }
  const int n = std::atoi(argv[1]), g = std::atoi(argv[2]), m = std::atoi(argv[3]);
  const std::string folder = argv[4];
  if (n < 2 || n > 20 || g < 2 || m < 2 || g * (m - 1) > 999) {
    std::fprintf(stderr, "gen_lambdsel: n must be 2..20, G and perGroup at least 2, error df below 1000\n");
    return 2;
  }
  Random random(0x9E3779B97F4A7C15ULL);
  std::vector<double> e(n * n, 0.0), h(n * n, 0.0), groupMean(g * n), grand(n, 0.0);
  for (int k = 0; k < g; ++k)
    for (int j = 0; j < n; ++j) {
      groupMean[k * n + j] = 0.4 * random.normal();
      grand[j] += groupMean[k * n + j] / g;
    }
  std::vector<double> x(n);
  for (int k = 0; k < g; ++k) {
    std::vector<double> sum(n, 0.0), cross(n * n, 0.0);
    for (int s = 0; s < m; ++s) {
      double common = random.normal();  // a shared factor correlates the variables
      for (int j = 0; j < n; ++j) x[j] = 0.6 * common + random.normal();
      for (int i = 0; i < n; ++i) {
        sum[i] += x[i];
        for (int j = 0; j < n; ++j) cross[i * n + j] += x[i] * x[j];
      }
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        e[i * n + j] += cross[i * n + j] - sum[i] * sum[j] / m;
        h[i * n + j] += m * (groupMean[k * n + i] - grand[i]) * (groupMean[k * n + j] - grand[j]);
      }
  }
  const std::string base = "LAMB" + std::to_string(n);
  FILE* answers = std::fopen((folder + "/" + base + ".ANS").c_str(), "w");
  FILE* input = std::fopen((folder + "/" + base + ".DAT").c_str(), "w");
  if (!answers || !input) {
    std::perror("gen_lambdsel");
    return 1;
  }
  std::fprintf(answers, "%s.DAT\n", base.c_str());
  std::fclose(answers);
  std::fprintf(input, "%s.RPT\n%2d%3d%3d%2d%2d\n\n", base.c_str(), n, g * (m - 1), g - 1, 1, n - 1);
  std::fprintf(input, "SYNTHETIC BENCHMARK MATRICES\n(4E20.12)\n");
  for (const auto* matrix : {&e, &h})
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        std::fprintf(input, "%20.12E%s", (*matrix)[i * n + j], (j % 4 == 3 || j == n - 1) ? "\n" : "");
  std::fclose(input);
  return 0;
}
