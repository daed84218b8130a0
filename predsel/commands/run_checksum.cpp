/*
 * Folds fields byte by byte into one 64-bit FNV-1a state, so that two runs can compare a single
 * number. Each step builds on the state before it, so the order of the add calls is part of the
 * result.
 */
#include "predsel/commands/run_checksum.h"

#include <cstring>
#include <vector>

namespace predsel {

namespace {

constexpr std::uint64_t prime = 0x100000001b3ull;

// The count goes in first: the lists {a, b}, {c} and {a}, {b, c} hold the same words but give
// different sums.
void addAll(Checksum& sum, const std::vector<std::string>& words) {
  sum.add(static_cast<std::uint64_t>(words.size()));
  for (const std::string& word : words) sum.add(word);
}

}  // namespace

void Checksum::add(std::string_view bytes) {
  add(static_cast<std::uint64_t>(bytes.size()));
  for (const char c : bytes) state_ = (state_ ^ static_cast<unsigned char>(c)) * prime;
}

void Checksum::add(std::uint64_t number) {
  // Shifting takes the lowest byte first whatever the machine's own byte order.
  for (int k = 0; k < 8; ++k) state_ = (state_ ^ ((number >> (8 * k)) & 0xff)) * prime;
}

std::uint64_t dataChecksum(const GroupedData& data) {
  Checksum sum;
  sum.add(data.groupColumn);
  addAll(sum, data.variables);
  addAll(sum, data.groupLabels);
  sum.add(static_cast<std::uint64_t>(data.recordCount()));
  for (const int g : data.group) sum.add(static_cast<std::uint64_t>(g));
  for (const double v : data.values) {
    std::uint64_t bits;
    // The bit pattern counts, not the value: 0.0 and -0.0 compare equal yet sum differently.
    std::memcpy(&bits, &v, sizeof bits);
    sum.add(bits);
  }
  return sum.value();
}

std::uint64_t searchChecksum(const HitRateRequest& request) {
  Checksum sum;
  sum.add("hitrate");
  sum.add(request.data.groupColumn);
  addAll(sum, request.data.groups);
  addAll(sum, request.data.variables);
  sum.add(request.data.delimiter);
  addAll(sum, request.data.missing);
  addAll(sum, request.forced);
  sum.add(request.priors);
  sum.add(static_cast<std::uint64_t>(request.best));
  sum.add(static_cast<std::uint64_t>(request.bestPerSize));
  sum.add(static_cast<std::uint64_t>(request.maxSize));
  return sum.value();
}

}  // namespace predsel
