// How many subsets a run may list: the bound every search's tables share.
#pragma once

#include <cstdint>
#include <string>

namespace predsel {

// The most subsets one run lists in all its tables together: the lists
// cost memory and time in proportion to what they hold (a listed subset
// takes a few hundred bytes while the search runs and a line of each
// report), and beyond this a run's reports alone would take gigabytes.
inline constexpr std::uint64_t mostListedSubsets = 1'000'000;

// n choose k, or `cap` when it is larger.
std::uint64_t subsetsOfSize(int n, int k, std::uint64_t cap);

// A usage error when a run would list more than mostListedSubsets;
// `asked` names the options that ask for them ("--best 1000000").
void checkListedSubsets(std::uint64_t listed, const std::string& asked);

}  // namespace predsel
