// The exchange search's result as the JSON document gives it, after the
// program, the command and the data: the same for predsel exchange --json
// and for the bindings.
#pragma once

#include <nlohmann/json.hpp>

#include "predsel/commands/exchange_search.h"

namespace predsel {

nlohmann::ordered_json exchangeResultJson(const ExchangeResult& r);

}  // namespace predsel
