// predsel exchange: best subsets by Wilks' lambda for each size, by forward
// addition and one-for-one exchanges.
#pragma once

#include "predsel/requests.h"

namespace predsel {

int runExchange(const ExchangeRequest& request);

}  // namespace predsel
