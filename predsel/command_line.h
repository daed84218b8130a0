// predsel's command line: the subcommands, their options and their help.
#pragma once

#include <string>

#include "predsel/requests.h"

namespace predsel {

// The request, or a usage error: CommandLineError with one line saying
// what is wrong.
Request parseCommandLine(int argc, const char* const* argv);

class CommandLineError : public std::exception {
 public:
  explicit CommandLineError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace predsel
