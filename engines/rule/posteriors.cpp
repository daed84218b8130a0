#include "engines/rule/posteriors.h"

#include <cmath>

namespace engines::rule {

namespace {

// out := L^-1 b for the p values b, in extended precision.
void solveLowerExtended(const double* lower, const long double* b, long double* out, int p) {
  for (int i = 0; i < p; ++i) {
    long double sum = b[i];
    for (int k = 0; k < i; ++k) sum -= lower[i * p + k] * out[k];
    out[i] = sum / lower[i * p + i];
  }
}

}  // namespace

Classifier::Classifier(const LinearRule& rule)
    : rule_(rule),
      means_(static_cast<std::size_t>(rule.groups * rule.variables)),
      whitened_(static_cast<std::size_t>(rule.variables)),
      own_(static_cast<std::size_t>(rule.variables)),
      other_(static_cast<std::size_t>(rule.variables)),
      distance_(static_cast<std::size_t>(rule.groups)),
      score_(static_cast<std::size_t>(rule.groups)) {
  const int p = rule.variables;
  std::vector<long double> mean(static_cast<std::size_t>(p));
  for (int h = 0; h < rule.groups; ++h) {
    for (int j = 0; j < p; ++j)
      mean[static_cast<std::size_t>(j)] = rule.centredMeans[static_cast<std::size_t>(h * p + j)];
    solveLowerExtended(rule.factor.data(), mean.data(), means_.data() + static_cast<std::size_t>(h * p), p);
  }
}

void Classifier::whiten(const double* record) {
  const int p = rule_.variables;
  for (int j = 0; j < p; ++j)
    own_[static_cast<std::size_t>(j)] = static_cast<long double>(record[rule_.columns[static_cast<std::size_t>(j)]]) -
                                        rule_.origin[static_cast<std::size_t>(j)];
  solveLowerExtended(rule_.factor.data(), own_.data(), whitened_.data(), p);
}

void Classifier::deviationFrom(int group, std::vector<long double>& out) const {
  const std::size_t p = static_cast<std::size_t>(rule_.variables);
  const long double* mean = means_.data() + static_cast<std::size_t>(group) * p;
  for (std::size_t j = 0; j < p; ++j) out[j] = whitened_[j] - mean[j];
}

namespace {

long double dot(const std::vector<long double>& a, const std::vector<long double>& b) {
  long double sum = 0.0L;
  for (std::size_t k = 0; k < a.size(); ++k) sum += a[k] * b[k];
  return sum;
}

}  // namespace

int Classifier::posteriorsFromDistances(double* posterior) {
  const int g = rule_.groups;
  int best = 0;
  for (int h = 0; h < g; ++h) {
    const std::size_t k = static_cast<std::size_t>(h);
    score_[k] = std::log(static_cast<long double>(rule_.priors[k])) - 0.5L * distance_[k];
    // A tie goes to the later group, as the hit-rate search decides it
    // (for two groups: a score exactly at the cut counts for group two).
    if (score_[k] >= score_[static_cast<std::size_t>(best)]) best = h;
  }
  // Relative to the largest, so that exp neither overflows nor leaves
  // every group at 0.
  const long double largest = score_[static_cast<std::size_t>(best)];
  long double sum = 0.0L;
  for (long double& s : score_) {
    s = std::exp(s - largest);
    sum += s;
  }
  for (int h = 0; h < g; ++h) posterior[h] = static_cast<double>(score_[static_cast<std::size_t>(h)] / sum);
  return best;
}

int Classifier::classify(const double* record, double* posterior) {
  whiten(record);
  for (int h = 0; h < rule_.groups; ++h) {
    deviationFrom(h, own_);
    distance_[static_cast<std::size_t>(h)] = dot(own_, own_);
  }
  return posteriorsFromDistances(posterior);
}

LeaveOneOut Classifier::classifyWithout(const double* record, int group, double* posterior, int& assigned) {
  // Without record x of group g (size n): the group's mean moves to
  // m - u / (n - 1), u = x - m, and W loses c u u', c = n / (n - 1).  With
  // y = L^-1 u and q = |y|^2 (so u' W^-1 u = q / (N - G)), Sherman and
  // Morrison give the inverse of W without x; the distances by the
  // covariance of N - 1 - G degrees of freedom are then
  //   to its own group: r c^2 q / (1 - c' q),
  //   to another group h: r (|z|^2 + c' (y'z)^2 / (1 - c' q)), z = L^-1 (x - m_h),
  // with r = (N - 1 - G) / (N - G) and c' = c / (N - G).  1 - c' q is the
  // determinant of W without x over that of W.
  const std::size_t n = rule_.groupSizes[static_cast<std::size_t>(group)];
  if (n < 2) return LeaveOneOut::onlyRecordOfGroup;
  const double freedom = static_cast<double>(rule_.freedom());
  if (freedom < 2.0) return LeaveOneOut::singularWithout;
  const long double c = static_cast<long double>(n) / static_cast<long double>(n - 1);
  const long double cw = c / freedom;
  const long double r = (freedom - 1.0L) / freedom;
  whiten(record);
  deviationFrom(group, own_);
  const long double q = dot(own_, own_);
  const long double determinant = 1.0L - cw * q;
  if (!(determinant > removalRatio)) return LeaveOneOut::singularWithout;
  for (int h = 0; h < rule_.groups; ++h) {
    if (h == group) {
      distance_[static_cast<std::size_t>(h)] = r * c * c * q / determinant;
      continue;
    }
    deviationFrom(h, other_);
    const long double cross = dot(own_, other_);
    distance_[static_cast<std::size_t>(h)] = r * (dot(other_, other_) + cw * cross * cross / determinant);
  }
  assigned = posteriorsFromDistances(posterior);
  return LeaveOneOut::ok;
}

double Classifier::removalShare(const double* record, int group) {
  const std::size_t n = rule_.groupSizes[static_cast<std::size_t>(group)];
  if (n < 2) return 1.0;
  const long double c = static_cast<long double>(n) / static_cast<long double>(n - 1);
  whiten(record);
  deviationFrom(group, own_);
  return static_cast<double>(1.0L - c / static_cast<double>(rule_.freedom()) * dot(own_, own_));
}

LeaveOneOut refitWithout(const Records& records, const RuleRequest& request, const LinearRule& rule, std::size_t k,
                         double* posterior, int& assigned) {
  std::vector<std::size_t> others;
  for (std::size_t j = 0; j < records.count; ++j)
    if (j != k) others.push_back(records.row(j));
  const Records without{records.values, records.stride, records.group, others.size(), others.data()};
  RuleRequest kept = request;
  kept.priors = PriorKind::given;
  kept.given = rule.priors;
  const Fit fit = fitRule(without, kept);
  if (fit.status == FitStatus::emptyGroup) return LeaveOneOut::onlyRecordOfGroup;
  if (fit.status != FitStatus::ok) return LeaveOneOut::singularWithout;
  Classifier classifier(fit.rule);
  assigned = classifier.classify(records.record(k), posterior);
  return LeaveOneOut::ok;
}

std::size_t Confusion::ofGroup(int actual) const {
  std::size_t sum = 0;
  for (int k = 0; k < groups; ++k) sum += count(actual, k);
  return sum;
}

std::size_t Confusion::hits() const {
  std::size_t sum = 0;
  for (int h = 0; h < groups; ++h) sum += hits(h);
  return sum;
}

std::size_t Confusion::total() const {
  std::size_t sum = 0;
  for (std::size_t c : counts) sum += c;
  return sum;
}

}  // namespace engines::rule
