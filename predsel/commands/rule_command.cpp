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
constexpr std::size_t largestRule = 200;

}  // namespace

int runRule(const RuleRequest& request) {
  std::vector<std::string> paths = {request.report};
  for (const std::string& path : {request.csv, request.json, request.subjects, request.model, request.plot})
    if (!path.empty()) paths.push_back(path);
  std::optional<PictureFormat> plotFormat;
  if (!request.plot.empty()) plotFormat = checkPicture(request.plot, "--plot");
  checkOutputPaths(paths, request.force);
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

  std::vector<OutputTarget> targets = {{request.report, ruleTextReport(analysis)}};
  if (!request.csv.empty()) targets.push_back({request.csv, ruleCsvTable(analysis)});
  if (!request.json.empty()) targets.push_back({request.json, ruleJsonDocument(analysis)});
  if (!request.subjects.empty()) targets.push_back({request.subjects, ruleSubjectsCsv(analysis)});
  if (!request.model.empty()) targets.push_back({request.model, ruleModelDocument(analysis)});
  if (plotFormat) targets.push_back({request.plot, renderCanonicalPicture(canonicalPicture(analysis), *plotFormat)});
  writeOutputs(targets, request.force);
  return 0;
}

}  // namespace predsel
