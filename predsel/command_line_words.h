// The command line's checks and failures in predsel's own words: the
// checks of numbers and choices that options make, and the messages of a
// command line the options parser cannot take.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace predsel {

// A whole number from `least` to `most`.
CLI::Validator wholeNumberIn(long least, long most);

// One of `choices`.
CLI::Validator oneOf(const std::vector<std::string>& choices);

// What is wrong with a command line the parser refused, in one sentence.
std::string parseFailure(const CLI::ParseError& error);

// What is wrong with the words left over once every option has taken its
// own: the first of them, an unknown option or a word too many.  `file` is
// the data file the command line names, if any.
std::string leftOverWords(const std::vector<std::string>& words, const std::string& file);

}  // namespace predsel
