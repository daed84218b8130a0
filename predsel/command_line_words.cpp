/*
 * Checks option values while CLI11 parses the command line, and puts CLI11's own failures into
 * plainer sentences. Each validator captures its limits by value and returns an empty string to
 * accept a text, or the message that refuses it. The forms of folds and page sizes are read by
 * functions of their own, which the validators call before they test the ranges. parseFailure
 * picks a rewriter by the name of the error's class, and the rewriters search for English phrases
 * in CLI11's messages, so they depend on that wording.
 */
#include "predsel/command_line_words.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "predsel/command_error.h"

namespace predsel {
namespace {

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// is not scanned.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// "a, b or c".
std::string alternatives(const std::vector<std::string>& choices) {
  // The first test is for k == 0, so a single choice stands bare; with three, the second gets ", "
  // and the last " or ".
  std::string text;
  for (std::size_t k = 0; k < choices.size(); ++k)
    text += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + choices[k];
  return text;
}

// The option a parser's message is about: the text before its first ": ".
std::string optionOf(const std::string& message) { return message.substr(0, message.find(": ")); }

std::string requiredFailure(const std::string& message) {
  if (startsWith(message, "A subcommand is required") || startsWith(message, "Requires at least"))
    return "give a subcommand: hitrate, exchange or allsubsets";
  // When the phrase is absent, find gives npos and substr keeps the whole message, which the last
  // return then uses as the name.
  const std::string what = message.substr(0, message.find(" is required"));
  if (what == "file") return "no data file: name it after the subcommand, or give - for standard input";
  if (what == "--group") return "--group is required: the column that holds each record's group";
  return what + " is required";
}

std::string mismatchFailure(const std::string& message) {
  const std::string option = optionOf(message);
  // The word "required" also occurs in the message for an option given twice, so "missing" must be
  // there too before this is called a lack of a value.
  if (message.find(" required ") != std::string::npos && message.find(" missing") != std::string::npos)
    return option + " needs a value";
  if (message.find("At Most 1 required") != std::string::npos) return option + " is given more than once";
  return option + ": not the number of values it takes";
}

std::string conversionFailure(const std::string& message) {
  if (message.find("for a flag") != std::string::npos || message.find("true/false") != std::string::npos)
    return optionOf(message) + " takes no value";
  return "a value cannot be read: " + message;
}

}  // namespace

// Both limits are allowed. The last argument is the description that help shows beside the option.
CLI::Validator wholeNumberIn(long least, long most) {
  const std::string range = std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [least, most, range](std::string& text) -> std::string {
        long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        // from_chars takes no leading space or plus sign and reports a number too large for long
        // as an error. It stops quietly at the first character it cannot use, so "12x" is refused
        // only by the test of stop against end.
        if (error != std::errc() || stop != end || text.empty() || value < least || value > most)
          return predsel::quoted(text) + " is not a whole number from " + range;
        return "";
      },
      "INT in [" + std::to_string(least) + " - " + std::to_string(most) + "]");
}

// Splits at the first lower-case x: "10x5" gives 10 and 5, "10" gives 10 and one repeat. "10x"
// fails on its empty second part and "10x5x2" on the x left in it. Ranges are not checked here, so
// "0" is read as 0, and after a false return the two numbers may already have changed.
bool readValidation(const std::string& text, int& folds, int& repeats) {
  const std::size_t x = text.find('x');
  const auto whole = [](std::string_view part, int& value) {
    const char* end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    // The empty test comes first because front() needs a character. from_chars would accept a
    // minus sign, hence the test of the first character.
    return !part.empty() && error == std::errc() && stop == end && part.front() != '-' && part.front() != '+';
  };
  const std::string_view all(text);
  repeats = 1;
  if (x == std::string::npos) return whole(all, folds);
  return whole(all.substr(0, x), folds) && whole(all.substr(x + 1), repeats);
}

// Tests the form, then the folds, then the repeats, so the message names the first thing wrong. A
// number too large for int counts as a wrong form.
CLI::Validator foldsAndRepeats(int mostFolds, int mostRepeats) {
  return CLI::Validator(
      [mostFolds, mostRepeats](std::string& text) -> std::string {
        int folds = 0, repeats = 0;
        if (!readValidation(text, folds, repeats))
          return predsel::quoted(text) + " is not K or KxR, K folds and R repeats, such as 10 or 10x5";
        if (folds < 2 || folds > mostFolds)
          return predsel::quoted(text) + ": the folds are from 2 to " + std::to_string(mostFolds);
        if (repeats < 1 || repeats > mostRepeats)
          return predsel::quoted(text) + ": the repeats are from 1 to " + std::to_string(mostRepeats);
        return "";
      },
      "");
}

// The comparison is exact, case included. The choices are copied into the check because it runs
// after this function has returned.
CLI::Validator oneOf(const std::vector<std::string>& choices) {
  std::string set;
  for (const std::string& choice : choices) set += (set.empty() ? "{" : ",") + choice;
  return CLI::Validator(
      [choices](std::string& text) -> std::string {
        for (const std::string& choice : choices)
          if (text == choice) return "";
        return predsel::quoted(text) + " is not " + alternatives(choices);
      },
      set + "}");
}

namespace {

// A number of inches: digits with at most one decimal point among or
// before them ("8", "4.5", ".5"), nothing else.
bool readInches(std::string_view text, double& value) {
  if (text.empty() || text.size() > 16) return false;
  int points = 0, digits = 0;
  for (char c : text) {
    // from_chars alone would also take "-2", "1e3" and "inf"; admitting only digits and points
    // keeps these out.
    if (c == '.')
      ++points;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  // Refuses "1.2.3" for its two points and "." for having no digit.
  if (points > 1 || digits == 0) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string decimalText(double value) {
  // to_string writes six decimals: 4.5 becomes "4.500000" and is cut to "4.5", and 100 becomes
  // "100.000000", then "100." and "100". The point stops the cut before the zeros of the whole
  // part.
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

bool readPageSize(const std::string& text, double& width, double& height) {
  // Either case of x separates the sides. A second one, as in "8x4x2", stays in the height and
  // makes readInches refuse it. The width may be set even when the height fails.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  const std::string_view all(text);
  return readInches(all.substr(0, x), width) && readInches(all.substr(x + 1), height);
}

CLI::Validator pageSizeIn(double least, double most, double ratio) {
  const std::string range = decimalText(least) + " to " + decimalText(most);
  return CLI::Validator(
      [least, most, ratio, range](std::string& text) -> std::string {
        double width = 0, height = 0;
        if (!readPageSize(text, width, height))
          return predsel::quoted(text) + " is not a size in inches, width x height, such as 8x4.5";
        if (width < least || width > most || height < least || height > most)
          return predsel::quoted(text) + ": each side is from " + range + " inches";
        // With a ratio of 4, 8x2 passes, since 8 is not above 4 times 2, and 9x2 is refused. The
        // order of the sides does not matter.
        if (std::max(width, height) > ratio * std::min(width, height))
          return predsel::quoted(text) + ": the longer side is at most " + decimalText(ratio) + " times the shorter";
        return "";
      },
      "");
}

CLI::Validator oneLineText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (text.empty()) return "the text is empty";
        // Where char is signed, the bytes of accented letters in UTF-8 are negative and would
        // count as below 0x20; the cast lets them through.
        for (char c : text)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "a text of one line, without control characters such as a line break or a tab";
        return "";
      },
      "");
}

// Kinds without a rewriter, such as a failed validator, keep their message unchanged, because the
// checks in this file already word it for the user.
std::string parseFailure(const CLI::ParseError& error) {
  const std::string message = error.what();
  const std::string kind = error.get_name();
  if (kind == "RequiredError") return requiredFailure(message);
  if (kind == "ArgumentMismatch") return mismatchFailure(message);
  if (kind == "ConversionError") return conversionFailure(message);
  if (message.empty()) return "the command line is not complete";
  return message;  // the checks above give their own
}

std::string leftOverWords(const std::vector<std::string>& words, const std::string& file) {
  // There must be at least one word; only the first is reported.
  const std::string& word = words.front();
  // A lone "-", "-5" and "-.5" are treated as words, since they can stand for standard input or a
  // negative number; "-q" and "--vars" are options. The size is tested first so that word[1]
  // exists.
  if (word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.')
    return "unknown option " + predsel::quoted(word);
  std::string message = predsel::quoted(word) + " is one word too many";
  if (!file.empty()) message += " (the data file is " + predsel::quoted(file) + ")";
  return message + ": an option takes one word, a list its items joined by commas, as in --vars 'a,b'";
}

}  // namespace predsel
