// What predsel rule writes about a rule: the text report, every number of
// it as a CSV table and as a JSON document, and each record's
// classification as CSV (--subjects).
#pragma once

#include <string>

#include "predsel/commands/rule_analysis.h"

namespace predsel {

std::string ruleTextReport(const RuleAnalysis& a);
std::string ruleCsvTable(const RuleAnalysis& a);
std::string ruleJsonDocument(const RuleAnalysis& a);
std::string ruleSubjectsCsv(const RuleAnalysis& a);

// A number of a text report: seven significant digits, as R prints, and
// never "-0".
std::string reportNumber(double value);

// A confusion table's rows as the text reports show them: each group's
// records, how many went to each group, and the percent assigned to their
// own group, then the total.  `labels` names the groups.
std::string confusionTable(const engines::rule::Confusion& table, const std::vector<std::string>& labels);

// "96.00 % (144 of 150)", or "no records" when there are none.
std::string hitRateText(std::size_t hits, std::size_t total);

}  // namespace predsel
