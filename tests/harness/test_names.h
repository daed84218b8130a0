// Names for the rows of a table of cases, as the test runner and ctest list
// them: made of what the row holds, so that a name stays the same from build
// to build and says which row failed.
#pragma once

#include <string>
#include <string_view>

namespace harness {

// `description` as a test name: letters and digits kept, a sign spelt as the
// word "minus" or "plus", every other run of characters one underscore
// ("(SP,F6.3) -0.0004" is "SP_F6_3_minus_0_0004").
std::string testName(std::string_view description);

// The shortest decimal that reads back as `value` ("0.1", "1e+100", "inf").
std::string shortest(double value);

}  // namespace harness
