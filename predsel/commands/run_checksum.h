// Checksums of what a run searches: the options that shape the search and
// the data as read, so that processes sharing one search can tell that they
// agree before they start.  The same on every machine: 64-bit, of the bytes
// themselves, independent of the standard library's hashing.
#pragma once

#include <cstdint>
#include <string_view>

#include "predsel/input/grouped_data.h"
#include "predsel/requests.h"

namespace predsel {

class Checksum {
 public:
  void add(std::string_view bytes);  // its length first, so that fields never run together
  void add(std::uint64_t number);
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325ull;
};

// The data as the search sees it: the predictors' names, the groups'
// labels in order, each record's group and values.
std::uint64_t dataChecksum(const GroupedData& data);

// Every option of a hit-rate request that changes what is searched: the
// columns, groups, predictors, delimiter and missing marks, the forced
// variables, the priors, the table lengths and the largest size.  The data
// file's name is not among them (each machine may keep it elsewhere: its
// content counts, through dataChecksum), nor are the outputs and threads,
// which are each process's own.
std::uint64_t searchChecksum(const HitRateRequest& request);

}  // namespace predsel
