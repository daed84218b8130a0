// What `allusets --help` says of this program alone: what it computes and
// what its input file holds (classic::usage sets them among the paragraphs
// lambdsel shares).
#pragma once

#include <string_view>

namespace allusets {

inline constexpr std::string_view purpose =
    R"(Computes Wilks' U ratio det(W_S)/det(T_S) of every non-empty subset S of up
to 20 variables observed in up to 20 groups, from the within-groups (W) and
total (T) SSCP matrices of the observations, and lists the ten subsets with
the smallest U for each subset size.
)";

inline constexpr std::string_view inputRecords =
    R"(Reads the input file, record by record: the report file name; P and G (1 to
20 each) under (2I5); the sizes of groups 1 to 16 under (16I5); when G is 16
or more, the sizes of groups 17 to 20 under (4I5) (for G = 16 a record that
must be there and is passed over); the FORMAT of one observation; the
observations, group 1 first, then group 2, and so on.
)";

}  // namespace allusets
