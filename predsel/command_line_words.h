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

// A picture's size in inches, WxH ("8x4.5"), each side from `least` to
// `most`, the longer at most `ratio` times the shorter; readPageSize reads
// one, false when the text is not one.
CLI::Validator pageSizeIn(double least, double most, double ratio);
bool readPageSize(const std::string& text, double& width, double& height);

// The folds and repeats of a validation, K or KxR ("10", "10x5"): K from
// 2 to `mostFolds`, R from 1 to `mostRepeats`.  readValidation reads
// one, false when the text is not one.
CLI::Validator foldsAndRepeats(int mostFolds, int mostRepeats);
bool readValidation(const std::string& text, int& folds, int& repeats);

// A text of one line: not empty, no control characters.
CLI::Validator oneLineText();

// What is wrong with a command line the parser refused, in one sentence.
std::string parseFailure(const CLI::ParseError& error);

// What is wrong with the words left over once every option has taken its
// own: the first of them, an unknown option or a word too many.  `file` is
// the data file the command line names, if any.
std::string leftOverWords(const std::vector<std::string>& words, const std::string& file);

}  // namespace predsel
