#include "predsel/commands/rule_command.h"

#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/group_priors.h"
#include "predsel/commands/rule_analysis.h"
#include "predsel/commands/rule_model.h"
#include "predsel/commands/rule_picture.h"
#include "predsel/commands/rule_report.h"
#include "predsel/input/data_loading.h"
#include "predsel/output/output_file.h"

namespace predsel {

namespace {

// The most predictors a rule is fitted to: the eigenvalues of a matrix of
// this order take a fraction of a second, and far larger ones would take
// minutes and gigabytes.
constexpr std::size_t largestRule = largestStoredRule;

}  // namespace

int runRule(const RuleRequest& request) {
  checkOutputs(request.output, {request.subjects, request.model}, {request.data.file});
  checkPictureOptions(request.output.picture, {{request.output.plot, "--plot", canonicalPage}});
  const PictureFormat plotFormat =
      request.output.plot.empty() ? PictureFormat::svg : pictureFormatOf(request.output.plot, "--plot");
  const LoadedData loaded = loadData(request.data);
  const GroupedData& d = loaded.data;
  if (d.groupCount() < 2)
    throw CommandError::usage("the rule needs two groups or more, and " + predsel::quoted(d.groupColumn) + " has " +
                              std::to_string(d.groupCount()));
  if (d.variableCount() == 0) throw CommandError::usage("the rule needs at least one predictor");
  if (d.variableCount() > largestRule)
    throw CommandError::usage("the rule takes at most " + std::to_string(largestRule) + " predictors, and " +
                              std::to_string(d.variableCount()) + " are chosen; choose fewer with --vars");
  const GroupPriors priors = groupPriorsOf(request.priors, d.groupCount());
  const RuleAnalysis analysis = analyseRule(loaded, priors);

  const OutputOptions& output = request.output;
  std::vector<OutputTarget> targets = {{output.report, ruleTextReport(analysis)}};
  if (!output.csv.empty()) targets.push_back({output.csv, ruleCsvTable(analysis)});
  if (!output.json.empty()) targets.push_back({output.json, ruleJsonDocument(analysis)});
  if (!request.subjects.empty()) targets.push_back({request.subjects, ruleSubjectsCsv(analysis)});
  if (!request.model.empty()) targets.push_back({request.model, ruleModelDocument(analysis)});
  if (!output.plot.empty())
    targets.push_back({output.plot, renderCanonicalPicture(canonicalPicture(analysis), plotFormat, output.picture)});
  writeOutputs(targets, output.force);
  return 0;
}

}  // namespace predsel
