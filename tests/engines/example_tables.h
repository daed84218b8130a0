// The example data sets kept in the repository (examples/data), read with a
// few lines of code: numeric columns, the group label in the last column.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engines/sscp/sscp.h"

namespace example {

struct Table {
  std::vector<std::string> names;         // the numeric columns
  std::vector<std::vector<double>> rows;  // their values
  std::vector<int> group;                 // 1-based, labels in order of first appearance
  int groups = 0;
};

inline Table read(const std::string& name) {
  std::ifstream in(std::string(PREDSEL_SOURCE_DIR) + "/examples/data/" + name);
  Table table;
  std::string line;
  std::getline(in, line);
  std::stringstream header(line);
  for (std::string field; std::getline(header, field, ',');) table.names.push_back(field);
  table.names.pop_back();
  std::map<std::string, int> labels;
  while (std::getline(in, line)) {
    std::stringstream record(line);
    std::vector<double> row;
    std::string field;
    for (std::size_t c = 0; c < table.names.size() && std::getline(record, field, ','); ++c)
      row.push_back(std::stod(field));
    std::getline(record, field);
    const auto known = labels.emplace(field, static_cast<int>(labels.size()) + 1);
    table.rows.push_back(row);
    table.group.push_back(known.first->second);
  }
  table.groups = static_cast<int>(labels.size());
  return table;
}

// W and T of the columns `columns` (0-based), in that order.
inline engines::sscp::SscpMatrices matrices(const Table& table, const std::vector<int>& columns) {
  engines::sscp::SscpAccumulator sums(static_cast<int>(columns.size()), table.groups);
  std::vector<double> x(columns.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    for (std::size_t j = 0; j < columns.size(); ++j) x[j] = table.rows[i][static_cast<std::size_t>(columns[j])];
    sums.add(table.group[i], x.data());
  }
  return sums.matrices();
}

inline std::vector<int> firstColumns(int p) {
  std::vector<int> columns;
  for (int j = 0; j < p; ++j) columns.push_back(j);
  return columns;
}

}  // namespace example
