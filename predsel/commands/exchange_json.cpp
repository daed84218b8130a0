/*
 * Turns a finished exchange search into the result part of a JSON document: the degrees of
 * freedom, the sizes and the way the search ended come first, then the subsets in the order they
 * were recorded, then the exact best ones if they were computed. Variables are held as numbers
 * counted from 1 and written as names.
 */
#include "predsel/commands/exchange_json.h"

#include <cmath>

#include "predsel/commands/command_support.h"

namespace predsel {

nlohmann::ordered_json exchangeResultJson(const ExchangeResult& r) {
  nlohmann::ordered_json doc;
  doc["error_df"] = r.problem.errorDf;
  doc["hypothesis_df"] = r.problem.hypothesisDf;
  doc["min_size"] = r.minSize;
  doc["max_size"] = r.maxSize;
  // A stop at the error matrix and one at the total matrix give the same words here;
  // exchangeEndNote tells them apart.
  doc["end"] = r.end == engines::exchange::SearchEnd::normal      ? "normal"
               : r.end == engines::exchange::SearchEnd::redundant ? "redundant"
                                                                  : "not positive definite";
  doc["left_out"] = namesJson(r.problem.names, r.leftOut);
  doc["subsets"] = nlohmann::ordered_json::array();
  int rank = 0, lastSize = 0;
  for (const ExchangeSubset& b : r.blocks) {
    // The rank restarts when the size changes, so subsets of one size must be adjacent: sizes 3,
    // 3, 4 give ranks 1, 2, 1.
    rank = b.size == lastSize ? rank + 1 : 1;
    lastSize = b.size;
    nlohmann::ordered_json e;
    e["table"] = "size";
    e["rank"] = rank;
    e["size"] = b.size;
    e["variables"] = namesJson(r.problem.names, b.sortedMembers());
    e["search_order"] = namesJson(r.problem.names, b.members);
    e["lambda"] = b.lambda;
    const nlohmann::ordered_json none;
    // Null stands both for no variable left to enter and for an infinite F; p_value separates the
    // two, as it is set to null only in the first case.
    e["f_ratio"] = b.candidateLeft && std::isfinite(b.f) ? nlohmann::ordered_json(b.f) : none;
    e["df1"] = b.df1;
    e["df2"] = b.df2;
    e["p_value"] = b.candidateLeft ? nlohmann::ordered_json(b.pExact) : none;
    e["p_approximation"] = b.candidateLeft ? nlohmann::ordered_json(b.pApproximation) : none;
    if (b.without > 0) e["without"] = r.problem.names[static_cast<std::size_t>(b.without - 1)];
    e["next_variable"] =
        b.next > 0 ? nlohmann::ordered_json(r.problem.names[static_cast<std::size_t>(b.next - 1)]) : none;
    e["f_to_enter"] = b.toEnter && std::isfinite(b.fToEnter) ? nlohmann::ordered_json(b.fToEnter) : none;
    e["f_to_enter_df1"] = b.toEnter ? nlohmann::ordered_json(b.df1) : none;
    e["f_to_enter_df2"] = b.toEnter ? nlohmann::ordered_json(b.df2ToEnter) : none;
    e["f_to_enter_p"] = b.toEnter ? nlohmann::ordered_json(b.pToEnter) : none;
    e["settled_by_cycle"] = b.settledByCycle;
    doc["subsets"].push_back(e);
  }
  if (!r.exact.empty()) {
    doc["exact"] = nlohmann::ordered_json::array();
    for (const ExactBest& b : r.exact) {
      // A size for which the exact search has no subset gets no entry.
      if (b.members.empty()) continue;
      doc["exact"].push_back({{"size", b.size},
                              {"variables", namesJson(r.problem.names, b.members)},
                              {"lambda", b.lambda},
                              {"found_by_exchange", b.foundByExchange}});
    }
  }
  return doc;
}

}  // namespace predsel
