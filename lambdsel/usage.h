// What `lambdsel --help` says of this program alone: what it computes and
// what its input file holds (classic::usage sets them among the paragraphs
// allusets shares).
#pragma once

#include <string_view>

namespace lambdsel {

inline constexpr std::string_view purpose =
    R"(Finds, for each subset size in a range, a subset of up to 20 variables with
a small Wilks' lambda, det(E_S)/det((E+H)_S), from the error (E) and
hypothesis (H) SSCP matrices: variables are added one at a time, then
exchanged one for one until no exchange lowers lambda.  For each subset it
reports lambda and the adjusted F ratio of the best variable still out, with
the probability of a greater F ratio.
)";

inline constexpr std::string_view inputRecords =
    R"(Reads the input file, record by record: the report file name; n (1 to 20),
the error and hypothesis degrees of freedom, the smallest and the largest
subset size, under (I2,2I3,2I2); the starting order of the variables under
(40I2), blank for 1 to n; a comment; the FORMAT of one matrix row; the n rows
of E, then the n rows of H.
)";

}  // namespace lambdsel
