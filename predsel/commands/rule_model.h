// A fitted rule as a file that describes itself (rule --model), and read
// back (classify): a format name and version, the data it was fitted to
// (the file's name, the records used, a checksum of them), the group
// column and the groups in order, the predictors, the priors, the means
// (and the origin they are held about), the pooled covariance matrix and
// its Cholesky factor, the classification functions and the canonical
// coefficients.  classify uses the origin, means, covariance, priors and
// sizes; the rest is there for people and other tools.
#pragma once

#include <string>
#include <vector>

#include "engines/rule/linear_rule.h"
#include "predsel/commands/rule_analysis.h"
#include "predsel/input/text_source.h"

namespace predsel {

// The name of the format and the version this predsel writes and reads.
extern const char* const ruleModelFormat;
inline constexpr int ruleModelVersion = 1;

// The most predictors a stored rule may have: as many as rule fits.
inline constexpr std::size_t largestStoredRule = largestRule;

std::string ruleModelDocument(const RuleAnalysis& a);

struct StoredRule {
  std::string source;  // the model file, as messages name it
  std::string dataFile;
  std::size_t records = 0;
  std::string checksum;
  std::string groupColumn;
  std::vector<std::string> groups;
  std::vector<std::string> variables;
  // The rule, its columns 0 to p - 1 (the caller points them at its own
  // records), completed: ready to classify.
  engines::rule::LinearRule rule;
};

// Reads and checks a model file ("-" for standard input): a file that is
// not such a model, or whose numbers do not make a rule, is a CommandError
// (failed) that says what is wrong.
StoredRule readRuleModel(const std::string& path);

// The same of a model's text, named as `text.name` says.
StoredRule ruleModelOf(const SourceText& text);

}  // namespace predsel
