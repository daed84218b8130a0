// Grouped data of the kinds real studies contain, generated with fixed
// seeds, and the programs run on them: predsel's three searches through
// their CSV tables, hitrankr through its listing.  Shared by the tests of
// exact answers and of invariance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/exact_refit.h"
#include "tests/harness/run_program.h"

namespace awkward {

using exact::Record;
using exact::Records;

// Every digit of a double.
inline std::string digits(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// Records of `groups` groups (sizes[g] each), variable j with group g's mean
// mean[g][j] and spread sd[j], sharing a component of weight `shared`.
inline Records normalGroups(unsigned seed, const std::vector<int>& sizes, const std::vector<std::vector<double>>& mean,
                            const std::vector<double>& sd, double shared = 0.4) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  Records records;
  for (std::size_t g = 0; g < sizes.size(); ++g)
    for (int n = 0; n < sizes[g]; ++n) {
      Record r;
      r.group = static_cast<int>(g);
      const double common = normal(random);
      for (std::size_t j = 0; j < sd.size(); ++j)
        r.x.push_back(mean[g][j] + sd[j] * (shared * common + normal(random)));
      records.push_back(r);
    }
  // Groups interleaved, as records come in a study.
  std::shuffle(records.begin(), records.end(), random);
  return records;
}

inline std::vector<std::string> namesOf(std::size_t p) {
  std::vector<std::string> names;
  for (std::size_t j = 1; j <= p; ++j) names.push_back("v" + std::to_string(j));
  return names;
}

// A CSV file with a header of names and the group column last.
inline std::string csvOf(const Records& records, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + ",";
  text += "group\n";
  for (const Record& r : records) {
    for (double x : r.x) text += digits(x) + ",";
    text += "g" + std::to_string(r.group + 1) + "\n";
  }
  return text;
}

inline std::vector<std::string> fields(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) out.push_back(field);
  if (!line.empty() && line.back() == separator) out.emplace_back();
  return out;
}

using harness::lines;

// Variable numbers (1-based, increasing) of names joined by ';'.
inline std::vector<int> numbersOf(const std::string& joined, const std::vector<std::string>& names) {
  std::vector<int> numbers;
  for (const std::string& name : fields(joined, ';'))
    for (std::size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) numbers.push_back(static_cast<int>(k) + 1);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// Hits of each group by subset (variable numbers, increasing).
using HitTable = std::map<std::vector<int>, std::pair<int, int>>;

// predsel hitrate listing every subset of p variables that has hit counts.
inline HitTable predselHits(const Records& records, const std::vector<std::string>& names,
                            std::vector<std::string> extra = {}) {
  const int subsets = (1 << names.size()) - 1;
  std::vector<std::string> arguments = {"hitrate",         "data.csv", "--group", "group",
                                        "--groups",        "g1,g2",    "--best",  std::to_string(subsets),
                                        "--best-per-size", "1",        "--csv",   "out.csv"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  const harness::RunResult r = harness::runWithFiles("predsel", arguments, {{"data.csv", csvOf(records, names)}});
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  HitTable table;
  for (const std::string& line : lines(harness::fileLeft(r, "out.csv"))) {
    const std::vector<std::string> f = fields(line, ',');
    if (f.size() < 8 || f[0] != "overall") continue;
    table[numbersOf(f[3], names)] = {std::stoi(f[4]), std::stoi(f[5])};
  }
  return table;
}

// hitrankr's answers and data file for the records (two groups, codes 1
// and 2, every subset in the overall table); the console it writes.
inline harness::RunResult runHitrankr(const Records& records) {
  const std::size_t p = records.front().x.size();
  std::string data;
  for (const Record& r : records) {
    for (double x : r.x) data += digits(x) + ",";
    data += std::to_string(r.group + 1) + "\n";
  }
  harness::RunSpec spec;
  spec.program = "hitrankr";
  spec.input = std::to_string(p) + "\n0\n1\n2\n" + std::to_string((1 << p) - 1) + "\n1\n-99999999\nDATA.DAT\n(" +
               std::to_string(p + 1) + "F30.0)\n0\n";
  spec.files = {{"DATA.DAT", data}};
  return harness::runProgram(spec);
}

// The overall table of hitrankr's console: hits by subset.
inline HitTable hitrankrHits(const harness::RunResult& r) {
  HitTable table;
  bool overall = false;
  for (const std::string& line : lines(r.output)) {
    if (line.find("subsets with the highest total hit rate") != std::string::npos) overall = true;
    if (overall && line.find("best subsets of each size") != std::string::npos) break;
    if (!overall || line.size() < 22 || line.find_first_not_of(" 0123456789") != std::string::npos) continue;
    std::istringstream in(line);
    int one = 0, two = 0, total = 0, v = 0;
    in >> one >> two >> total;
    std::vector<int> subset;
    while (in >> v) subset.push_back(v);
    table[subset] = {one, two};
  }
  return table;
}

// Calls visit(subset, numbers) for every non-empty subset of p variables:
// their indices from 0, and their numbers from 1 as predsel lists them.
template <typename Visit>
void forEverySubset(int p, Visit visit) {
  for (int code = 1; code < (1 << p); ++code) {
    std::vector<int> subset, numbers;
    for (int j = 0; j < p; ++j)
      if (code >> j & 1) {
        subset.push_back(j);
        numbers.push_back(j + 1);
      }
    visit(subset, numbers);
  }
}

// The exact hits of every subset of p variables that has them.
inline HitTable exactHits(const Records& records) {
  HitTable table;
  forEverySubset(static_cast<int>(records.front().x.size()),
                 [&](const std::vector<int>& subset, const std::vector<int>& numbers) {
                   if (const std::optional<exact::Hits> hits = exact::leaveOneOutHits(records, subset))
                     table[numbers] = {hits->group[0], hits->group[1]};
                 });
  return table;
}

// A CSV table of predsel's: its rows of `table` (the first field), fields
// split.
inline std::vector<std::vector<std::string>> csvRows(const std::string& csv, const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines(csv)) {
    std::vector<std::string> f = fields(line, ',');
    if (!f.empty() && f[0] == table) rows.push_back(std::move(f));
  }
  return rows;
}

}  // namespace awkward
