/*
 * Flattens a process's search tables into 64-bit integers and merges such a message into other
 * tables. The order is the number counted, the number left out, the first left-out subset with its
 * length in front, the overall rows, then the rows by size. The values carry no tags, so
 * tableMessage and mergeTableMessage must change together.
 */
#include "predsel/mpi/table_message.h"

#include <stdexcept>

namespace predsel::mpi {

namespace {

using engines::hitrate_groups::SubsetHits;

// A row: its size and groups, the variables, the hits.
void putRows(std::vector<std::int64_t>& message, const std::vector<SubsetHits>& rows) {
  message.push_back(static_cast<std::int64_t>(rows.size()));
  for (const SubsetHits& r : rows) {
    // Both lengths precede the values so that the reader can split them: variables 2, 5 with hits
    // 30, 28, 41 become 2, 3, 2, 5, 30, 28, 41.
    message.push_back(static_cast<std::int64_t>(r.variables.size()));
    message.push_back(static_cast<std::int64_t>(r.hits.size()));
    message.insert(message.end(), r.variables.begin(), r.variables.end());
    message.insert(message.end(), r.hits.begin(), r.hits.end());
  }
}

class Reader {
 public:
  Reader(const std::int64_t* message, std::size_t length) : at_(message), end_(message + length) {}
  std::int64_t next() {
    // Every read goes through this check, so a message that ends early, or a count larger than
    // what follows it, throws instead of reading past the end.
    if (at_ == end_) throw std::runtime_error("a process's tables arrived cut short");
    return *at_++;
  }
  std::vector<int> ints(std::int64_t count) {
    std::vector<int> values;
    for (std::int64_t k = 0; k < count; ++k) values.push_back(static_cast<int>(next()));
    return values;
  }
  template <class Offer>
  void rows(Offer offer) {
    const std::int64_t count = next();
    for (std::int64_t k = 0; k < count; ++k) {
      SubsetHits row;
      // Declarators are initialized from left to right, so the size is read before the groups, as
      // putRows wrote them.
      const std::int64_t size = next(), groups = next();
      row.variables = ints(size);
      row.hits = ints(groups);
      // The total is not sent but added up again from the hits.
      for (int h : row.hits) row.total += h;
      offer(row);
    }
  }

 private:
  const std::int64_t* at_;
  const std::int64_t* end_;
};

}  // namespace

std::vector<std::int64_t> tableMessage(const engines::hitrate_groups::SearchTables& tables) {
  std::vector<std::int64_t> message;
  message.push_back(static_cast<std::int64_t>(tables.counted()));
  const engines::hitrate_groups::LeftOutSubsets& left = tables.leftOut();
  message.push_back(static_cast<std::int64_t>(left.count));
  message.push_back(static_cast<std::int64_t>(left.first.size()));
  message.insert(message.end(), left.first.begin(), left.first.end());
  putRows(message, tables.overall());
  std::vector<SubsetHits> bySize;
  // The rows of all sizes share one block; a row's size can be told from its number of variables.
  for (const std::vector<SubsetHits>& rows : tables.bySize()) bySize.insert(bySize.end(), rows.begin(), rows.end());
  putRows(message, bySize);
  return message;
}

void mergeTableMessage(engines::hitrate_groups::SearchTables& tables, const std::int64_t* message, std::size_t length) {
  Reader reader(message, length);
  tables.addCounted(static_cast<std::uint64_t>(reader.next()));
  const auto leftOut = static_cast<std::uint64_t>(reader.next());
  // Read even when nothing was left out, because its length is in the message regardless and the
  // rows start after it.
  const std::vector<int> first = reader.ints(reader.next());
  if (leftOut > 0) tables.leaveOut(leftOut, first.data(), static_cast<int>(first.size()));
  reader.rows([&](const SubsetHits& row) { tables.offerOverall(row); });
  reader.rows([&](const SubsetHits& row) { tables.offerBySize(row); });
}

}  // namespace predsel::mpi
