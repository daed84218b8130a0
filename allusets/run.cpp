#include "allusets/run.h"

#include "allusets/enumeration.h"
#include "allusets/input.h"
#include "allusets/report.h"
#include "fmtio/fmtio.h"

namespace allusets {
namespace {

// Fixed in size and alive for the whole run.
GroupedInput input;
EnumerationResult enumeration;

}  // namespace

void run() {
  // A run starts from nothing.
  input = GroupedInput{};
  enumeration = EnumerationResult{};

  readGroupedInput(input);
  writeListsPageEject();
  enumerateAllSubsets(input, enumeration);
  writeUratioReport(input.variableCount, enumeration);
  fmtio::stopProgram();
}

}  // namespace allusets
