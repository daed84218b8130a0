/*
 * Runs one Classifier over the records in turn. Both result arrays get their full size first,
 * because the classifier writes posteriors through a raw pointer: with 3 groups, record 2 fills
 * elements 6 to 8.
 */
#include "predsel/commands/classify_search.h"

#include "engines/rule/posteriors.h"

namespace predsel {

ClassifiedRecords classifyRecords(const engines::rule::LinearRule& rule, const double* values, std::size_t stride,
                                  std::size_t count) {
  ClassifiedRecords c;
  const std::size_t g = static_cast<std::size_t>(rule.groups);
  c.assigned.resize(count);
  c.posteriors.resize(count * g);
  engines::rule::Classifier classifier(rule);
  for (std::size_t i = 0; i < count; ++i)
    c.assigned[i] = classifier.classify(values + i * stride, c.posteriors.data() + i * g);
  return c;
}

}  // namespace predsel
