// The all-subsets result as the JSON document gives it, after the program,
// the command and the data: the same for predsel allsubsets --json and for
// the bindings.
#pragma once

#include <nlohmann/json.hpp>

#include "predsel/commands/allsubsets_search.h"

namespace predsel {

nlohmann::ordered_json allSubsetsResultJson(const AllSubsetsResult& r);

}  // namespace predsel
