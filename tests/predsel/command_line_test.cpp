// The command line: list options take one word each, and what the options
// parser refuses is said in predsel's own words.
#include "predsel/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace predsel {
namespace {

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
  const Request request = parseCommandLine(11, words);
  const auto& r = std::get<AllSubsetsRequest>(request);
  EXPECT_EQ(r.data.file, "data.csv");
  EXPECT_EQ(r.data.variables, (std::vector<std::string>{"mean radius", "worst area", "x"}));
  EXPECT_EQ(r.data.excluded, (std::vector<std::string>{"id"}));
}

TEST(CommandLine, RefusalsInPredselsOwnWords) {
  struct Case {
    std::vector<const char*> words;
    std::string message;
  };
  const std::string help = " (see 'predsel allsubsets --help')";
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

TEST(CommandLine, ValidationTakesFoldsRepeatsAndASeed) {
  struct Case {
    std::vector<const char*> words;
    int folds, repeats;
    std::uint64_t seed;
  };
  for (const Case& c : std::vector<Case>{{{}, 0, 1, 1},
                                         {{"--validate", "10"}, 10, 1, 1},
                                         {{"--validate", "10x5", "--seed", "4294967295"}, 10, 5, 4294967295u},
                                         {{"--validate", "2x1000", "--seed", "0"}, 2, 1000, 0}}) {
    std::vector<const char*> words = {"predsel", "allsubsets", "d.csv", "--group", "g"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const auto r = std::get<AllSubsetsRequest>(parseCommandLine(static_cast<int>(words.size()), words.data()));
    EXPECT_EQ(r.validation.folds, c.folds);
    EXPECT_EQ(r.validation.repeats, c.repeats);
    EXPECT_EQ(r.validation.seed, c.seed);
  }
}

TEST(CommandLine, ValidationRefusals) {
  const std::string help = " (see 'predsel allsubsets --help')";
  const std::string form = " is not K or KxR, K folds and R repeats, such as 10 or 10x5";
  struct Case {
    std::vector<const char*> words;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--validate", "1"}, "--validate: '1': the folds are from 2 to 1000000"},
           {{"--validate", "0x3"}, "--validate: '0x3': the folds are from 2 to 1000000"},
           {{"--validate", "10x0"}, "--validate: '10x0': the repeats are from 1 to 1000"},
           {{"--validate", "10x1001"}, "--validate: '10x1001': the repeats are from 1 to 1000"},
           {{"--validate", "ten"}, "--validate: 'ten'" + form},
           {{"--validate", "10x"}, "--validate: '10x'" + form},
           {{"--validate", "x5"}, "--validate: 'x5'" + form},
           {{"--validate", "10x5x2"}, "--validate: '10x5x2'" + form},
           {{"--validate", "-3"}, "--validate: '-3'" + form},
           {{"--validate", "+3"}, "--validate: '+3'" + form},
           {{"--validate", "2.5"}, "--validate: '2.5'" + form},
           {{"--validate", "99999999999"}, "--validate: '99999999999'" + form},
           {{"--validate", "10", "--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 4294967295"},
           {{"--seed", "3"}, "--seed deals the folds of --validate, which is not given"},
           {{"--priors", "proportional"}, "--priors are those of the rule --validate fits, which is not given"},
       }) {
    std::vector<const char*> words = {"allsubsets", "d.csv", "--group", "g"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(refusal(words), "predsel allsubsets: " + c.message + help);
  }
  // hitrate takes the same two options (its priors are its own).
  EXPECT_EQ(refusal({"hitrate", "d.csv", "--group", "g", "--validate", "10x"}),
            "predsel hitrate: --validate: '10x'" + form + " (see 'predsel hitrate --help')");
  EXPECT_EQ(refusal({"hitrate", "d.csv", "--group", "g", "--seed", "3"}),
            "predsel hitrate: --seed deals the folds of --validate, which is not given (see 'predsel hitrate --help')");
  const char* words[] = {"predsel", "hitrate", "d.csv", "--group", "g", "--validate", "4x3", "--seed", "9"};
  const auto r = std::get<HitRateRequest>(parseCommandLine(9, words));
  EXPECT_EQ(r.validation.folds, 4);
  EXPECT_EQ(r.validation.repeats, 3);
  EXPECT_EQ(r.validation.seed, 9u);
}

}  // namespace
}  // namespace predsel
