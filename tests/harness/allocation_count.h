// Every allocation of the allusets test program is counted, so that a test
// can show that a search allocates nothing per subset it visits (not under
// AddressSanitizer, which keeps allocation to itself).
#pragma once

namespace allocation_count {

// Allocations through operator new so far (0 under AddressSanitizer).
long sinceStart();

}  // namespace allocation_count
