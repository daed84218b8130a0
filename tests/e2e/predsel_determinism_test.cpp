// The same answer on any number of threads: 200 random configurations
// (data, command, options, sizes), each run on 1, 2, 7 and 15 threads,
// write byte-identical reports, CSV tables, JSON documents and scores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // 0 .. n - 1
  int below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }
  int between(int low, int high) { return low + below(high - low + 1); }

 private:
  std::uint64_t state_;
};

struct Configuration {
  std::string data;
  std::vector<std::string> arguments;  // without --threads
};

// p predictors in g groups of small whole numbers (ties in the tables) or
// of decimals, and sometimes a predictor that is the sum of two others.
std::string randomData(Random& random, int p, int groups, int records) {
  std::string text = "group";
  for (int v = 1; v <= p; ++v) text += ",v" + std::to_string(v);
  text += "\n";
  const bool whole = random.below(2) == 0;
  const bool dependent = p >= 3 && random.below(4) == 0;
  for (int i = 0; i < records; ++i) {
    const int g = i % groups;
    text += "g" + std::to_string(g);
    std::vector<double> values;
    for (int v = 0; v < p; ++v) {
      const double shift = v % (g + 1) == 0 ? g : 0;
      values.push_back(whole ? random.below(4) + shift : random.below(100000) / 1000.0 + shift * 7.5);
    }
    if (dependent) values[static_cast<std::size_t>(p - 1)] = values[0] + values[1];
    for (const double x : values) {
      char field[32];
      std::snprintf(field, sizeof field, whole ? ",%.0f" : ",%.3f", x);
      text += field;
    }
    text += "\n";
  }
  return text;
}

Configuration randomConfiguration(Random& random) {
  Configuration c;
  const int command = random.below(3);
  const int p = random.between(2, command == 0 ? 8 : 10);
  const int groups = random.between(2, 4);
  const int records = random.between(6 * groups, 60);
  c.data = randomData(random, p, groups, records);
  const auto names = [&](int count) {
    std::string list;
    for (int k = 0; k < count; ++k) list += (k ? "," : "") + std::string("v") + std::to_string(random.between(1, p));
    return list;
  };
  const std::vector<std::string> outputs = {"-o", "report.txt", "--csv", "out.csv", "--json", "out.json", "--quiet"};
  if (command == 0) {
    c.arguments = {"hitrate",         "data.csv",
                   "--group",         "group",
                   "--best",          std::to_string(random.between(0, 40)),
                   "--best-per-size", std::to_string(random.between(0, 8))};
    if (random.below(3) == 0)
      c.arguments.insert(c.arguments.end(), {"--max-size", std::to_string(random.between(1, p))});
    if (random.below(4) == 0) c.arguments.insert(c.arguments.end(), {"--forced", "v1"});
    const int priors = random.below(3);
    if (priors == 1) c.arguments.insert(c.arguments.end(), {"--priors", "proportional"});
    const char* given[] = {"0.25,0.75", "0.2,0.3,0.5", "0.1,0.2,0.3,0.4"};
    if (priors == 2) c.arguments.insert(c.arguments.end(), {"--priors", given[groups - 2]});
    c.arguments.insert(c.arguments.end(), {"--subjects", "scores.csv"});
    if (random.below(2) == 0) {
      // Distinct names: a repeated one is a usage error, the same on any
      // number of threads but of no interest here.
      std::string subset = "v1";
      for (int v = 2; v <= p; ++v)
        if (random.below(2) == 0) subset += ",v" + std::to_string(v);
      c.arguments.insert(c.arguments.end(), {"--subjects-subset", subset});
    }
  } else if (command == 1) {
    c.arguments = {"allsubsets", "data.csv",
                   "--group",    "group",
                   "--best",     std::to_string(random.between(1, 30)),
                   "--method",   random.below(2) == 0 ? "exhaustive" : "bound"};
    if (random.below(3) == 0)
      c.arguments.insert(c.arguments.end(), {"--max-size", std::to_string(random.between(1, p))});
    if (random.below(3) == 0)
      c.arguments.insert(c.arguments.end(), {"--min-size", std::to_string(random.between(1, p))});
    if (random.below(4) == 0) c.arguments.insert(c.arguments.end(), {"--forced", names(1)});
  } else {
    c.arguments = {"exchange", "data.csv", "--group", "group"};
    if (random.below(2) == 0) c.arguments.push_back("--exact");
    if (random.below(3) == 0)
      c.arguments.insert(c.arguments.end(), {"--max-size", std::to_string(random.between(1, p))});
  }
  c.arguments.insert(c.arguments.end(), outputs.begin(), outputs.end());
  return c;
}

// Every configuration in the plain build; under AddressSanitizer, whose
// checks are of memory and whose start costs every run, the first quarter
// of them, so that the whole run of the tests stays short.
#ifdef __SANITIZE_ADDRESS__
constexpr int configurations = 50;
#else
constexpr int configurations = 200;
#endif

std::string described(const Configuration& c) {
  std::string line = "predsel";
  for (const std::string& word : c.arguments) line += " " + word;
  return line;
}

TEST(PredselDeterminism, TwoHundredConfigurationsWriteTheSameBytesOnAnyNumberOfThreads) {
  Random random(23);
  int searched = 0;
  for (int k = 0; k < configurations; ++k) {
    const Configuration c = randomConfiguration(random);
    SCOPED_TRACE("configuration " + std::to_string(k) + ": " + described(c));
    harness::RunResult first;
    for (const int threads : {1, 2, 7, 15}) {
      harness::RunSpec spec;
      spec.program = "predsel";
      spec.arguments = c.arguments;
      spec.arguments.insert(spec.arguments.end(), {"--threads", std::to_string(threads)});
      spec.files = {{"data.csv", c.data}};
      harness::RunResult r = harness::runProgram(spec);
      ASSERT_FALSE(r.timedOut);
      if (threads == 1) {
        first = std::move(r);
        searched += first.exitStatus == 0 ? 1 : 0;
        continue;
      }
      SCOPED_TRACE(std::to_string(threads) + " threads");
      EXPECT_EQ(r.exitStatus, first.exitStatus);
      EXPECT_EQ(r.output, first.output);
      EXPECT_EQ(r.error, first.error);
      ASSERT_EQ(r.files.size(), first.files.size());
      for (const auto& [name, bytes] : first.files) EXPECT_EQ(r.files.at(name), bytes) << name;
    }
  }
  // Most configurations search and write their files: the comparison is
  // of results, not of refusals.
  EXPECT_GT(searched, configurations * 3 / 4);
}

}  // namespace
