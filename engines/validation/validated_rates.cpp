/*
 * Pools the fold outcomes of each size into a hit rate with its standard error, and picks sizes
 * from the resulting list. A size with a missing fold gets no rate, and both pickers pass over it.
 * They rely on the list being in increasing size, as validatedRates builds it, because they settle
 * ties and near ties by taking the first entry that qualifies.
 */
#include "engines/validation/validated_rates.h"

#include <cmath>

namespace engines::validation {

namespace {

// The squared fold-to-fold error of one size in one repeat: the sample
// variance of its folds' rates over K.
double squaredError(const std::vector<double>& rates) {
  // Needs two rates or more, as k - 1 divides. Rates of 60, 70 and 80 have squares summing to 200,
  // so the result is 200 / 2 / 3 = 33.3, an error of about 5.8 points.
  const double k = static_cast<double>(rates.size());
  double mean = 0.0;
  for (double r : rates) mean += r;
  mean /= k;
  double squares = 0.0;
  for (double r : rates) squares += (r - mean) * (r - mean);
  return squares / (k - 1.0) / k;
}

}  // namespace

std::vector<SizeRate> validatedRates(const std::vector<FoldOutcome>& outcomes, int smallest, int largest, int folds,
                                     int repeats) {
  std::vector<SizeRate> rates;
  for (int s = smallest; s <= largest; ++s) {
    SizeRate rate;
    rate.size = s;
    // [r][f]: the fold's rate in percent.
    std::vector<std::vector<double>> foldRates(static_cast<std::size_t>(repeats),
                                               std::vector<double>(static_cast<std::size_t>(folds), 0.0));
    for (const FoldOutcome& o : outcomes) {
      if (o.size != s) continue;
      if (!o.classified) {
        ++rate.missing;
        continue;
      }
      rate.classified += o.heldOut;
      rate.hits += o.hits;
      foldRates[static_cast<std::size_t>(o.repeat)][static_cast<std::size_t>(o.fold)] =
          100.0 * static_cast<double>(o.hits) / static_cast<double>(o.heldOut);
    }
    // One missing fold is enough to leave the size undefined: its cell in `foldRates` is still 0
    // and would distort the error.
    rate.defined = rate.missing == 0 && rate.classified > 0;
    if (rate.defined) {
      rate.percent = 100.0 * static_cast<double>(rate.hits) / static_cast<double>(rate.classified);
      double squares = 0.0;
      for (const std::vector<double>& repeat : foldRates) squares += squaredError(repeat);
      // The squared errors are averaged over the repeats, not divided by their number once more: 4
      // and 6 give sqrt(10 / 2), about 2.24.
      rate.standardError = std::sqrt(squares / repeats);
    }
    rates.push_back(rate);
  }
  return rates;
}

int bestSize(const std::vector<SizeRate>& rates) {
  const SizeRate* best = nullptr;
  // The strict comparison keeps the earlier of equal rates, hence the smaller size.
  for (const SizeRate& r : rates)
    if (r.defined && (!best || r.percent > best->percent)) best = &r;
  return best ? best->size : 0;
}

int oneErrorSize(const std::vector<SizeRate>& rates) {
  const int best = bestSize(rates);
  if (best == 0) return 0;
  const SizeRate* top = nullptr;
  for (const SizeRate& r : rates)
    if (r.size == best) top = &r;
  // The error used is that of the best size. With rates 70, 74 and 75 and an error of 2 at the
  // last, the bar is 73 and the second size is returned. The best size passes its own test, so the
  // search ends there at the latest.
  for (const SizeRate& r : rates)
    if (r.defined && r.percent >= top->percent - top->standardError) return r.size;
  return best;
}

}  // namespace engines::validation
