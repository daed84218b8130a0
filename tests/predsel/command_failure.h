// The CommandError a call throws, for tests that check its exact message and
// its kind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "predsel/command_error.h"

namespace predsel::testing {

struct Failure {
  std::string message;  // empty when nothing was thrown
  int exitStatus = 0;
};

template <class Call>
Failure failureOf(Call&& call) {
  try {
    call();
  } catch (const CommandError& error) {
    return {error.what(), error.exitStatus()};
  }
  return {};
}

}  // namespace predsel::testing
