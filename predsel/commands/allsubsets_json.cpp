/*
 * Turns an all-subsets result into an ordered JSON object, whose keys appear in the order they are
 * set here. Variable names come from the plan, so the result suffices without the loaded data.
 */
#include "predsel/commands/allsubsets_json.h"

#include "predsel/commands/command_support.h"

namespace predsel {

nlohmann::ordered_json allSubsetsResultJson(const AllSubsetsResult& r) {
  const AllSubsetsPlan& plan = r.plan;
  const std::vector<std::string>& variables = plan.variables;
  nlohmann::ordered_json doc;
  doc["forced"] = namesJson(variables, plan.forced);
  doc["min_size"] = plan.minSize;
  doc["max_size"] = plan.maxSize;
  doc["best"] = plan.best;
  doc["method"] = plan.bound ? "branch and bound" : "exhaustive";
  // The bound computes no such counts, and evaluated stays 0 under it; the keys are left out so
  // that no one reads a zero as a result.
  if (!plan.bound) doc["subsets_evaluated"] = r.evaluated;
  if (!plan.bound) doc["subsets_without_ratio"] = r.ranking.withoutRatio;
  nlohmann::ordered_json sets = nlohmann::ordered_json::array();
  for (const engines::allsubsets::DependentSet& set : r.ranking.dependentSets)
    sets.push_back({{"variables", namesJson(variables, membersOf(set.code))},
                    {"dependent", set.inTotalToo ? "in total too" : "within groups"}});
  doc["dependent_sets"] = sets;
  // Set before the loop, so that the key holds an empty array when no size has a subset.
  doc["subsets"] = nlohmann::ordered_json::array();
  for (int s = plan.minSize; s <= plan.maxSize; ++s) {
    int rank = 0;
    for (const auto& e : r.ranking.bySize[static_cast<std::size_t>(s - 1)])
      doc["subsets"].push_back({{"table", "size"},
                                {"rank", ++rank},
                                {"size", s},
                                {"variables", namesJson(variables, membersOf(e.code))},
                                {"u_ratio", e.u}});
  }
  return doc;
}

}  // namespace predsel
