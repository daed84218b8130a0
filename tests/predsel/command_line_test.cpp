// The command line: list options take one word each, and what the options
// parser refuses is said in predsel's own words.
#include "predsel/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace predsel {
namespace {

// Puts the program name in front, as argv has it, and returns the message of the CommandLineError.
// A command line that is accepted gives "", which matches no expected message, so the comparison
// fails. Any other exception passes through and fails the test.
std::string refusal(std::vector<const char*> words) {
  words.insert(words.begin(), "predsel");
  try {
    parseCommandLine(static_cast<int>(words.size()), words.data());
  } catch (const CommandLineError& e) {
    return e.what();
  }
  return "";
}

TEST(CommandLine, AListOptionTakesOneWordSoTheFileAfterItStaysTheFile) {
  const char* words[] = {"predsel", "allsubsets", "--group",   "g",  "--vars",  "mean radius, worst area",
                         "--vars",  "x",          "--exclude", "id", "data.csv"};
  // The count must equal the number of words in the array above; a word added there needs 12 here.
  const Request request = parseCommandLine(11, words);
  // std::get throws when the variant holds another subcommand's request, so this line also checks
  // which subcommand was recognised.
  const auto& r = std::get<AllSubsetsRequest>(request);
  EXPECT_EQ(r.data.file, "data.csv");
  // The two --vars add up in order. The blank after the comma is dropped, while the one inside
  // "mean radius" belongs to the name.
  EXPECT_EQ(r.data.variables, (std::vector<std::string>{"mean radius", "worst area", "x"}));
  EXPECT_EQ(r.data.excluded, (std::vector<std::string>{"id"}));
}

TEST(CommandLine, RefusalsInPredselsOwnWords) {
  struct Case {
    std::vector<const char*> words;
    std::string message;
  };
  const std::string help = " (see 'predsel allsubsets --help')";
  // In the first case --vars takes only 'a', so 'b' becomes the data file and 'd.csv' is the word
  // left over. The last case is about hitrate and spells out its own help hint, because `help`
  // names allsubsets.
  const Case cases[] = {
      {{"allsubsets", "--group", "g", "--vars", "a", "b", "d.csv"},
       "predsel allsubsets: 'd.csv' is one word too many (the data file is 'b'): an option takes one word, a list its "
       "items joined by commas, as in --vars 'a,b'" +
           help},
      {{"allsubsets", "d.csv", "--group", "g", "--bogus"}, "predsel allsubsets: unknown option '--bogus'" + help},
      {{"allsubsets", "--group", "g"},
       "predsel allsubsets: no data file: name it after the subcommand, or give - for standard input" + help},
      {{"allsubsets", "d.csv"},
       "predsel allsubsets: --group is required: the column that holds each record's group" + help},
      {{"allsubsets", "d.csv", "--group"}, "predsel allsubsets: --group needs a value" + help},
      {{"allsubsets", "d.csv", "--group", "g", "--group", "h"},
       "predsel allsubsets: --group is given more than once" + help},
      {{"allsubsets", "d.csv", "--group", "g", "--best", "1.5"},
       "predsel allsubsets: --best: '1.5' is not a whole number from 1 to 1000000" + help},
      {{"allsubsets", "d.csv", "--group", "g", "--method", "all"},
       "predsel allsubsets: --method: 'all' is not auto, exhaustive or bound" + help},
      {{"hitrate", "d.csv", "--group", "g", "--groups", "a"},
       "predsel hitrate: --groups names one group; the hit rate compares two or more, LABEL1,LABEL2,... (see "
       "'predsel hitrate --help')"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.words), c.message);
}

}  // namespace
}  // namespace predsel
