// Every record of allusets' report file: the banner, the page eject before
// the lists, the lists of each subset size, and the notice of the subsets
// that have no U ratio (with its line on the console).
#pragma once

#include "allusets/enumeration.h"

namespace allusets {

// The fifteen records that open the report.
void writeUratioBanner();

// The page-eject record ('1') that starts the lists, written before the
// enumeration begins.
void writeListsPageEject();

// The lists, size by size, on the report; then, when some subsets have no U
// ratio, the sets of dependent variables that explain why (and a line on the
// console pointing there).
void writeUratioReport(int p, const EnumerationResult& result);

}  // namespace allusets
