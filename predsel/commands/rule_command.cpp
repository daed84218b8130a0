/*
 * Runs predsel rule from request to files. Output paths and picture options are checked before the
 * data are loaded, so that a wrong option is reported before any fitting. The requested documents
 * are rendered in memory from one RuleAnalysis, and writeOutputs gets them together at the end, so
 * an error while analysing or rendering comes before that call.
 */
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

int runRule(const RuleRequest& request) {
  checkOutputs(request.output, {request.subjects, request.model}, {request.data.file});
  checkPictureOptions(request.output.picture, {{request.output.plot, "--plot", canonicalPage}});
  // Without --plot the svg is a filler: plotFormat is read just where output.plot is not empty.
  const PictureFormat plotFormat =
      request.output.plot.empty() ? PictureFormat::svg : pictureFormatOf(request.output.plot, "--plot");
  const LoadedData loaded = loadData(request.data);
  const RuleAnalysis analysis = analyseRule(loaded, request.priors);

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
