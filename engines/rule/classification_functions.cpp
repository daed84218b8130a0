/*
 * Turns each group's mean into linear coefficients and a constant by two triangular solves with
 * the rule's factor, without forming an inverse of S.
 */
#include "engines/rule/classification_functions.h"

#include <cmath>

#include "engines/rule/symmetric.h"

namespace engines::rule {

ClassificationFunctions classificationFunctions(const LinearRule& rule) {
  const int p = rule.variables;
  ClassificationFunctions f;
  f.coefficients.resize(static_cast<std::size_t>(rule.groups * p));
  f.constants.resize(static_cast<std::size_t>(rule.groups));
  std::vector<double> y(static_cast<std::size_t>(p));
  for (int h = 0; h < rule.groups; ++h) {
    // S^-1 m = L'^-1 (L^-1 m), and m' S^-1 m = |L^-1 m|^2.
    for (int j = 0; j < p; ++j) y[static_cast<std::size_t>(j)] = rule.mean(h, j);
    solveLower(rule.factor.data(), y.data(), p);
    double length = 0.0;
    // The squared length must be summed between the solves, while y still holds L^-1 m; the second
    // solve overwrites it with the coefficients.
    for (double v : y) length += v * v;
    solveLowerTransposed(rule.factor.data(), y.data(), p);
    for (int j = 0; j < p; ++j) f.coefficients[static_cast<std::size_t>(h * p + j)] = y[static_cast<std::size_t>(j)];
    f.constants[static_cast<std::size_t>(h)] = -0.5 * length + std::log(rule.priors[static_cast<std::size_t>(h)]);
  }
  return f;
}

}  // namespace engines::rule
