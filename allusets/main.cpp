// allusets: the U ratio det(W_S)/det(T_S) of every non-empty subset of up to
// 20 variables observed in up to 20 groups, and the ten smallest of each
// subset size.
#include "allusets/input.h"
#include "allusets/usets.h"
#include "fmtio/fmtio.h"

namespace {

// Fixed in size and alive for the whole run.
allusets::GroupedInput input;
allusets::EnumerationResult enumeration;

}  // namespace

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  allusets::readGroupedInput(input);
  allusets::enumerateAllSubsets(input, enumeration);
  allusets::writeUratioReport(input.variableCount, enumeration);
  fmtio::stopProgram();
}
