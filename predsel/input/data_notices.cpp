#include "predsel/input/data_notices.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "predsel/command_error.h"

namespace predsel {
namespace {

// Whole numbers that are all different say "identifier" when they number
// the records (1 to N in any order) of at least the first count, or are
// different in at least the second count of records: fewer measurements of
// wide range can differ by chance.
constexpr std::size_t fewestNumbered = 10;
constexpr std::size_t fewestDifferent = 30;

std::string valuesCounted(std::size_t count) { return counted(count, "value"); }

std::string decimalCommaNotice(const UnusedColumn& column, const TextColumn& text) {
  return "column " + quoted(column.name) + " is not used: its values are numbers written with a decimal comma (" +
         quoted(text.firstOther) + " on line " + std::to_string(text.firstOtherLine) +
         "); give --decimal , to read them";
}

std::string missingMarkNotice(const UnusedColumn& column, const TextColumn& text) {
  const std::string where = text.others == 1 ? "on line " + std::to_string(text.firstOtherLine)
                                             : "line " + std::to_string(text.firstOtherLine) + " first";
  return "column " + quoted(column.name) + " is not used: it holds numbers but for " + valuesCounted(text.others) +
         " " + quoted(text.firstOther) + " (" + where + "); if " + quoted(text.firstOther) +
         " marks a missing value, give --missing " + shellWord(text.firstOther);
}

std::string mostlyNumbersNotice(const UnusedColumn& column, const TextColumn& text) {
  return "column " + quoted(column.name) + " is not used though " + std::to_string(text.numbers) + " of its " +
         valuesCounted(text.numbers + text.others) + " are numbers: " + quoted(text.firstOther) + " on line " +
         std::to_string(text.firstOtherLine) +
         (text.others == 1 ? " is not" : " is the first of " + std::to_string(text.others) + " that are not") +
         " (a typo, a decimal mark of another kind, or a mark of a missing value?)";
}

bool decimalCommas(const TextColumn& text, DecimalMark mark) {
  return mark == DecimalMark::point && text.decimalCommas == text.others;
}

// One text in place of every number that is not there: repeated, or once
// without a digit (a mistyped number has some).  A mark holding a comma
// could not be given to --missing, which splits at commas.
bool missingMark(const TextColumn& text) {
  const bool digits = text.firstOther.find_first_of("0123456789") != std::string::npos;
  return text.oneOther && text.numbers > 0 && (text.others > 1 || !digits) &&
         text.firstOther.find(',') == std::string::npos;
}

// The notice for a column left out for holding text, when it holds mostly
// numbers or would hold only numbers read otherwise.
std::optional<std::string> textColumnNotice(const UnusedColumn& column, DecimalMark mark) {
  if (!column.text) return std::nullopt;
  const TextColumn& text = *column.text;
  if (decimalCommas(text, mark)) return decimalCommaNotice(column, text);
  if (missingMark(text)) return missingMarkNotice(column, text);
  if (text.numbers > text.others) return mostlyNumbersNotice(column, text);
  return std::nullopt;
}

// The words of a name: runs of letters and digits, split where a lower-case
// letter is followed by a capital (patientId, PatientID).
std::vector<std::string> wordsOf(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  char previous = ' ';
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      if (std::isupper(u) && std::islower(static_cast<unsigned char>(previous)) && !word.empty()) {
        words.push_back(word);
        word.clear();
      }
      word += static_cast<char>(std::tolower(u));
    }
    previous = c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool namedLikeAnIdentifier(std::string_view name) {
  const std::vector<std::string> words = wordsOf(name);
  return std::find(words.begin(), words.end(), "id") != words.end();
}

// Every record holds a whole number of its own.
bool numbersLikeAnIdentifier(const GroupedData& data, std::size_t v) {
  const std::size_t n = data.recordCount();
  if (n < fewestNumbered) return false;
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = data.value(i, v);
    if (values[i] != std::floor(values[i]) || std::fabs(values[i]) > 0x1p53) return false;
  }
  std::sort(values.begin(), values.end());
  if (std::adjacent_find(values.begin(), values.end()) != values.end()) return false;
  return n >= fewestDifferent || values.back() - values.front() == static_cast<double>(n - 1);
}

std::optional<std::string> identifierNotice(const GroupedData& data, std::size_t v) {
  const std::string& name = data.variables[v];
  std::string why;
  if (namedLikeAnIdentifier(name))
    why = "by its name";
  else if (numbersLikeAnIdentifier(data, v))
    why = "a different whole number in every record";
  else
    return std::nullopt;
  return "column " + quoted(name) + " looks like an identifier (" + why + "), yet it is a predictor; " +
         leaveOutHint(name);
}

std::string spellingsNotice(const GroupedData& data) {
  constexpr std::size_t listed = 6;
  std::string list;
  for (std::size_t k = 0; k < std::min(listed, data.otherSpellings.size()); ++k)
    list +=
        (k == 0 ? "" : ", ") + shown(data.otherSpellings[k].text) + " is group " + shown(data.otherSpellings[k].group);
  if (data.otherSpellings.size() > listed)
    list += ", and " + std::to_string(data.otherSpellings.size() - listed) + " more";
  return "the labels of " + quoted(data.groupColumn) + " are numbers, and one number is one group: " + list;
}

}  // namespace

std::vector<std::string> dataNotices(const GroupedData& data) {
  std::vector<std::string> notices;
  for (const UnusedColumn& column : data.unusedColumns)
    if (std::optional<std::string> notice = textColumnNotice(column, data.decimalMark)) notices.push_back(*notice);
  if (data.predictorsByDefault)
    for (std::size_t v = 0; v < data.variableCount(); ++v)
      if (std::optional<std::string> notice = identifierNotice(data, v)) notices.push_back(*notice);
  if (!data.otherSpellings.empty()) notices.push_back(spellingsNotice(data));
  return notices;
}

std::optional<std::string> readingHint(const TextColumn& text, DecimalMark mark) {
  if (decimalCommas(text, mark)) return "give --decimal ,";
  if (missingMark(text))
    return "if " + quoted(text.firstOther) + " marks a missing value, give --missing " + shellWord(text.firstOther);
  return std::nullopt;
}

std::string leaveOutHint(const std::string& name) {
  if (name.find(',') != std::string::npos) return "leave it out by naming the predictors with --vars";
  return "leave it out with --exclude " + shellWord(name);
}

std::string shellWord(const std::string& text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ',' || c == ':' || c == '+' ||
           c == '-';
  });
  if (plain) return text;
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace predsel
