// Synthetic grouped data with realistic correlation, as a CSV file with a
// header: P variables made of a few latent factors plus noise, each in its
// own units, and G groups whose means differ on some of the factors and on
// a few variables directly.  Fixed seed: the same file on every machine.
//
//   gen_grouped_csv P G N [seed]  > file.csv
//
// Variable j loads mostly on factor j mod F (F = P/8 + 2 factors) and a
// little on the others; its noise variance varies from variable to
// variable, so that some are nearly copies of their factor and others
// mostly noise.  The groups (N/G records each, the remainder to the first
// ones) shift the first two factors and every seventh variable.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/random.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: gen_grouped_csv P G N [seed] > file.csv\n");
    return 2;
  }
  const int p = std::atoi(argv[1]);
  const int g = std::atoi(argv[2]);
  const int n = std::atoi(argv[3]);
  const unsigned long long seed = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 20260301ull;
  if (p < 1 || p > 1000 || g < 2 || g > 100 || n < g) {
    std::fprintf(stderr, "gen_grouped_csv: P must be 1..1000, G 2..100, N at least G\n");
    return 2;
  }
  Random random(seed * 2654435761ull + 1);
  const int factors = p / 8 + 2;
  std::vector<double> loading(static_cast<std::size_t>(p) * factors), noise(p), unit(p), origin(p);
  for (int j = 0; j < p; ++j) {
    for (int k = 0; k < factors; ++k)
      loading[static_cast<std::size_t>(j) * factors + k] =
          k == j % factors ? 0.6 + 0.4 * random.uniform() : 0.25 * (random.uniform() - 0.5);
    noise[j] = 0.15 + 1.2 * random.uniform();
    unit[j] = std::pow(10.0, std::floor(5.0 * random.uniform()) - 2.0);  // 0.01 .. 100
    origin[j] = 100.0 * random.uniform();
  }
  std::vector<double> factorShift(static_cast<std::size_t>(g) * factors, 0.0),
      variableShift(static_cast<std::size_t>(g) * p, 0.0);
  for (int h = 0; h < g; ++h) {
    for (int k = 0; k < 2 && k < factors; ++k)
      factorShift[static_cast<std::size_t>(h) * factors + k] = 0.6 * random.normal();
    for (int j = 0; j < p; j += 7) variableShift[static_cast<std::size_t>(h) * p + j] = 0.4 * random.normal();
  }

  for (int j = 0; j < p; ++j) std::printf("x%d,", j + 1);
  std::printf("group\n");
  std::vector<double> f(factors);
  for (int h = 0; h < g; ++h) {
    const int size = n / g + (h < n % g ? 1 : 0);
    for (int i = 0; i < size; ++i) {
      for (int k = 0; k < factors; ++k) f[k] = factorShift[static_cast<std::size_t>(h) * factors + k] + random.normal();
      for (int j = 0; j < p; ++j) {
        double x = variableShift[static_cast<std::size_t>(h) * p + j] + noise[j] * random.normal();
        for (int k = 0; k < factors; ++k) x += loading[static_cast<std::size_t>(j) * factors + k] * f[k];
        std::printf("%.6g,", origin[j] + unit[j] * x);
      }
      std::printf("g%d\n", h + 1);
    }
  }
  return 0;
}
