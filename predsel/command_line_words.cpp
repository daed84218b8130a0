#include "predsel/command_line_words.h"

#include <charconv>

#include "predsel/command_error.h"

namespace predsel {
namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// "a, b or c".
std::string alternatives(const std::vector<std::string>& choices) {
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
  const std::string what = message.substr(0, message.find(" is required"));
  if (what == "file") return "no data file: name it after the subcommand, or give - for standard input";
  if (what == "--group") return "--group is required: the column that holds each record's group";
  return what + " is required";
}

std::string mismatchFailure(const std::string& message) {
  const std::string option = optionOf(message);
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

CLI::Validator wholeNumberIn(long least, long most) {
  const std::string range = std::to_string(least) + " to " + std::to_string(most);
  return CLI::Validator(
      [least, most, range](std::string& text) -> std::string {
        long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || stop != end || text.empty() || value < least || value > most)
          return predsel::quoted(text) + " is not a whole number from " + range;
        return "";
      },
      "INT in [" + std::to_string(least) + " - " + std::to_string(most) + "]");
}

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
  const std::string& word = words.front();
  if (word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.')
    return "unknown option " + predsel::quoted(word);
  std::string message = predsel::quoted(word) + " is one word too many";
  if (!file.empty()) message += " (the data file is " + predsel::quoted(file) + ")";
  return message + ": an option takes one word, a list its items joined by commas, as in --vars 'a,b'";
}

}  // namespace predsel
