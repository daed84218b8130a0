#include "engines/rule/symmetric.h"

#include <cmath>

namespace engines::rule {

bool choleskyFactor(const double* a, double* lower, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) lower[i * n + j] = 0.0;
  for (int j = 0; j < n; ++j) {
    double pivot = a[j * n + j];
    for (int k = 0; k < j; ++k) pivot -= lower[j * n + k] * lower[j * n + k];
    if (!(pivot > 0.0) || !std::isfinite(pivot)) return false;
    const double diagonal = std::sqrt(pivot);
    lower[j * n + j] = diagonal;
    for (int i = j + 1; i < n; ++i) {
      double sum = a[i * n + j];
      for (int k = 0; k < j; ++k) sum -= lower[i * n + k] * lower[j * n + k];
      lower[i * n + j] = sum / diagonal;
    }
  }
  return true;
}

void solveLower(const double* lower, double* b, int n) {
  for (int i = 0; i < n; ++i) {
    double sum = b[i];
    for (int k = 0; k < i; ++k) sum -= lower[i * n + k] * b[k];
    b[i] = sum / lower[i * n + i];
  }
}

void solveLowerTransposed(const double* lower, double* b, int n) {
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int k = i + 1; k < n; ++k) sum -= lower[k * n + i] * b[k];
    b[i] = sum / lower[i * n + i];
  }
}

namespace {

// Rotates rows and columns p and q of a (and columns p and q of v) so that
// a(p, q) becomes 0.
void rotate(double* a, double* v, int n, int p, int q) {
  const double apq = a[p * n + q];
  const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
  // The smaller of the two angles that annihilate a(p, q), which keeps the
  // rotation close to the identity.
  const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::hypot(1.0, theta));
  const double c = 1.0 / std::sqrt(1.0 + t * t);
  const double s = t * c;
  for (int k = 0; k < n; ++k) {
    if (k == p || k == q) continue;
    const double akp = a[k * n + p], akq = a[k * n + q];
    a[k * n + p] = a[p * n + k] = c * akp - s * akq;
    a[k * n + q] = a[q * n + k] = s * akp + c * akq;
  }
  a[p * n + p] -= t * apq;
  a[q * n + q] += t * apq;
  a[p * n + q] = a[q * n + p] = 0.0;
  for (int k = 0; k < n; ++k) {
    const double vkp = v[k * n + p], vkq = v[k * n + q];
    v[k * n + p] = c * vkp - s * vkq;
    v[k * n + q] = s * vkp + c * vkq;
  }
}

// The sum of squares of the elements above the diagonal, and of the
// diagonal.
void squares(const double* a, int n, double& off, double& diagonal) {
  off = 0.0;
  diagonal = 0.0;
  for (int i = 0; i < n; ++i) {
    diagonal += a[i * n + i] * a[i * n + i];
    for (int j = i + 1; j < n; ++j) off += a[i * n + j] * a[i * n + j];
  }
}

}  // namespace

bool symmetricEigen(double* a, double* values, double* vectors, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) vectors[i * n + j] = i == j ? 1.0 : 0.0;
  bool settled = false;
  for (int sweep = 0; sweep <= maximumSweeps && !settled; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    squares(a, n, off, diagonal);
    // What is left above the diagonal moves no eigenvalue by more than
    // about 1e-15 of the largest.
    if (off <= 1e-30 * diagonal) {
      settled = true;
      break;
    }
    if (!std::isfinite(off) || !std::isfinite(diagonal) || sweep == maximumSweeps) break;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q)
        if (a[p * n + q] != 0.0) rotate(a, vectors, n, p, q);
  }
  if (!settled) return false;
  for (int i = 0; i < n; ++i) values[i] = a[i * n + i];
  // Largest first, by selection: equal values keep their order.
  for (int k = 0; k < n; ++k) {
    int largest = k;
    for (int i = k + 1; i < n; ++i)
      if (values[i] > values[largest]) largest = i;
    if (largest == k) continue;
    const double value = values[largest];
    for (int i = largest; i > k; --i) values[i] = values[i - 1];
    values[k] = value;
    for (int r = 0; r < n; ++r) {
      const double element = vectors[r * n + largest];
      for (int i = largest; i > k; --i) vectors[r * n + i] = vectors[r * n + i - 1];
      vectors[r * n + k] = element;
    }
  }
  return true;
}

}  // namespace engines::rule
