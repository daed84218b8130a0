// predsel's pictures, checked as far as a program can check a picture: an
// SVG parses (xmllint) and is of the stated size, its left panel holds one
// filled marker for every subset the JSON document lists by size (and one
// in each marked legend entry), its right panel one filled cell for every
// variable of each grid row, and every variable's name is written once; a
// PNG has the signature and the stated width and height; the scores picture
// counts the same hits as the --subjects file of the same run.  What they
// look like is judged by eye (docs/images).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

using nlohmann::json;

std::string data(const std::string& name) { return harness::example("data/" + name); }

// A run's arguments with more after them.
std::vector<std::string> plus(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// xmllint's answer to an XPath expression on an SVG; the test fails when
// the file does not parse.
std::string xpath(const std::string& svg, const std::string& expression) {
  harness::RunSpec spec;
  spec.program = "/usr/bin/xmllint";
  spec.arguments = {"--xpath", expression, "picture.svg"};
  spec.files = {{"picture.svg", svg}};
  const harness::RunResult r = harness::runProgram(spec);
  EXPECT_EQ(r.exitStatus, 0) << expression << "\n" << r.error;
  return r.output;
}

bool parses(const std::string& svg) {
  harness::RunSpec spec;
  spec.program = "/usr/bin/xmllint";
  spec.arguments = {"--noout", "picture.svg"};
  spec.files = {{"picture.svg", svg}};
  const harness::RunResult r = harness::runProgram(spec);
  return r.exitStatus == 0 && r.error.empty();
}

// Every text of the picture, without the blanks that space it from a line.
std::vector<std::string> texts(const std::string& svg) {
  std::vector<std::string> all = harness::lines(xpath(svg, "//*[local-name()='text']/*/text()"));
  for (std::string& text : all) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
  }
  return all;
}

int occurrences(const std::vector<std::string>& all, const std::string& text) {
  return static_cast<int>(std::count(all.begin(), all.end(), text));
}

// The filled shapes (markers, cells, bars) left and right of `middle`, by
// their first point.
std::pair<int, int> filledShapes(const std::string& svg, double middle) {
  int left = 0, right = 0;
  for (const std::string& line : harness::lines(xpath(svg, "//*[local-name()='polyline'][@fill!='none']/@points"))) {
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos) continue;
    (std::stod(line.substr(quote + 1)) < middle ? left : right) += 1;
  }
  return {left, right};
}

struct PngSize {
  bool signature = false;
  std::uint32_t width = 0, height = 0;
};

PngSize pngSize(const std::string& bytes) {
  PngSize size;
  if (bytes.size() < 24) return size;
  size.signature = bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0;
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
  };
  size.width = word(16);
  size.height = word(20);
  return size;
}

std::size_t namesIn(const json& entry) { return entry["variables"].size(); }

std::string fourDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%#.4g", value);
  return text;
}

// What the JSON document of a search says the picture must hold: the
// subsets listed by size (one marker each) and the misses ringed on the
// left; the grid's rows (a filled cell for each member, a marker beside a
// row that is a point of a line, a ring beside a miss) and their labels on
// the right.
struct Expected {
  int markers = 0, rings = 0;
  int cells = 0, rowMarks = 0;
  std::vector<std::string> labels;
  std::vector<std::pair<int, bool>> rows;  // each row's cells, and whether it has a marker
};

Expected expectedOf(const std::string& command, const json& doc) {
  Expected e;
  const auto row = [&](const json& entry, bool marked, const std::string& value) {
    e.cells += static_cast<int>(namesIn(entry));
    e.rowMarks += marked ? 1 : 0;
    e.rows.push_back({static_cast<int>(namesIn(entry)), marked});
    e.labels.push_back("k=" + std::to_string(entry["size"].get<int>()) + ": " + value);
  };
  if (command == "hitrate") {
    e.markers = static_cast<int>(doc["by_size"].size());
    // For more than two groups each group's line has a marker at each
    // size's best, and one in the legend.
    const int groups = static_cast<int>(doc["priors"].size());
    int sizes = 0;
    for (const json& entry : doc["by_size"]) sizes += entry["rank"] == 1 ? 1 : 0;
    if (groups > 2) e.markers += groups * (sizes + 1);
    const std::string subjects = "/" + std::to_string(doc["data"]["records_used"].get<int>());
    std::vector<json> bests;
    for (const json& entry : doc["by_size"])
      if (entry["rank"] == 1) bests.push_back(entry);
    // The overall table, then each size's best not in it, by hits.
    for (const json& entry : doc["overall"]) {
      const auto best =
          std::find_if(bests.begin(), bests.end(), [&](const json& b) { return b["variables"] == entry["variables"]; });
      const bool marked = best != bests.end();
      if (marked) bests.erase(best);
      row(entry, marked, std::to_string(entry["total"].get<int>()) + subjects);
    }
    std::stable_sort(bests.begin(), bests.end(),
                     [](const json& a, const json& b) { return a["total"].get<int>() > b["total"].get<int>(); });
    for (const json& b : bests) row(b, true, std::to_string(b["total"].get<int>()) + subjects);
    return e;
  }
  // The best of each size in order of lambda, the exact best below one that
  // is not it.
  const std::string symbol = command == "exchange" ? "\u03bb " : "U ";
  const char* criterion = command == "exchange" ? "lambda" : "u_ratio";
  std::vector<json> bests;
  for (const json& entry : doc["subsets"]) {
    ++e.markers;
    if (entry["rank"] == 1 && !entry.contains("without")) bests.push_back(entry);
  }
  std::stable_sort(bests.begin(), bests.end(), [&](const json& a, const json& b) {
    return a[criterion].get<double>() < b[criterion].get<double>();
  });
  for (const json& entry : bests) {
    row(entry, true, symbol + fourDigits(entry[criterion].get<double>()));
    if (!doc.contains("exact")) continue;
    for (const json& exact : doc["exact"])
      if (exact["size"] == entry["size"] &&
          exact["lambda"].get<double>() < entry["lambda"].get<double>() * (1 - 1e-10)) {
        ++e.rings;
        row(exact, true, symbol + fourDigits(exact["lambda"].get<double>()));
      }
  }
  if (doc.contains("exact")) e.markers += static_cast<int>(doc["exact"].size());
  return e;
}

struct SearchCase {
  std::string name;
  std::string file;
  std::vector<std::string> arguments;  // after the command and the file
  std::string criterion;               // the axis words
  std::string titleLine;               // the first line of the title
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name << " " << c.file; }

class SearchPicture : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchPicture, HoldsAMarkerPerListedSubsetACellPerMemberARowPerBestAndEachNameOnce) {
  const SearchCase& c = GetParam();
  const std::vector<std::string> arguments = plus({c.name, c.file}, c.arguments);
  const std::vector<std::string> svgRun = plus(arguments, {"--quiet", "--json", "out.json", "--plot", "search.svg"});
  const std::vector<std::string> pngRun = plus(arguments, {"--quiet", "--plot", "search.png"});
  const harness::RunResult svg = harness::runWithFiles("predsel", svgRun, {{c.file, data(c.file)}});
  ASSERT_EQ(svg.exitStatus, 0) << svg.error;
  EXPECT_EQ(svg.error, "");
  const std::string picture = harness::fileLeft(svg, "search.svg");
  ASSERT_TRUE(parses(picture));
  EXPECT_EQ(xpath(picture, "string(/*/@width)"), "1200\n");
  EXPECT_EQ(xpath(picture, "string(/*/@height)"), "700\n");

  const json doc = json::parse(harness::fileLeft(svg, "out.json"));
  const Expected expected = expectedOf(c.name, doc);
  ASSERT_GT(expected.markers, 0);
  // Each marked legend entry shows its marker once more: the best of each
  // size, and the other subsets or the exact best; a miss is a ring on the
  // left, and in the legend a ring and a circle.
  const auto [left, right] = filledShapes(picture, 600);
  EXPECT_EQ(left, expected.markers + 2 + expected.rings + (expected.rings > 0 ? 2 : 0));
  EXPECT_EQ(right, expected.cells + expected.rowMarks + expected.rings);

  const std::vector<std::string> all = texts(picture);
  for (const json& name : doc["data"]["variables"]) EXPECT_EQ(occurrences(all, name.get<std::string>()), 1) << name;
  EXPECT_EQ(occurrences(all, c.criterion), 1);
  EXPECT_EQ(occurrences(all, c.titleLine), 1);
  // The rows' labels, in their order from the top.
  std::vector<std::string> labels;
  for (const std::string& text : all)
    if (text.starts_with("k=")) labels.push_back(text);
  EXPECT_EQ(labels, expected.labels);

  const harness::RunResult png = harness::runWithFiles("predsel", pngRun, {{c.file, data(c.file)}});
  ASSERT_EQ(png.exitStatus, 0) << png.error;
  const PngSize size = pngSize(harness::fileLeft(png, "search.png"));
  EXPECT_TRUE(size.signature);
  EXPECT_EQ(size.width, 1200u);
  EXPECT_EQ(size.height, 700u);
  // The pictures are extra files: the report is the one without them.
  EXPECT_EQ(svg.output, png.output);
}

INSTANTIATE_TEST_SUITE_P(Predsel, SearchPicture,
                         testing::Values(SearchCase{"hitrate",
                                                    "wdbc.csv",
                                                    {"--group", "diagnosis", "--vars",
                                                     "worst_radius:worst_fractal_dimension"},
                                                    "Hit rate (percent)",
                                                    "wdbc.csv: diagnosis malignant (212) against benign (357)"},
                                         SearchCase{"hitrate",
                                                    "wine.csv",
                                                    {"--group", "cultivar", "--max-size", "6"},
                                                    "Hit rate (percent)",
                                                    "wine.csv: cultivar 1 (59), 2 (71), 3 (48)"},
                                         SearchCase{"exchange",
                                                    "wine.csv",
                                                    {"--group", "cultivar", "--exact"},
                                                    "Wilks' lambda",
                                                    "wine.csv: cultivar 1 (59), 2 (71), 3 (48)"},
                                         SearchCase{"allsubsets",
                                                    "iris.csv",
                                                    {"--group", "species", "--best", "3"},
                                                    "U ratio (Wilks' lambda)",
                                                    "iris.csv: species setosa (50), versicolor (50), virginica (50)"}),
                         [](const testing::TestParamInfo<SearchCase>& info) {
                           return info.param.name + (info.index > 0 && info.param.name == "hitrate" ? "_groups" : "");
                         });

// Subjects of a group, and those the rule assigns to it, from the
// --subjects file.
struct GroupCount {
  int subjects = 0, hits = 0;
};

GroupCount countOf(const std::string& subjectsCsv, const std::string& label) {
  GroupCount count;
  for (const std::string& line : harness::lines(subjectsCsv)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() < 5 || fields[1] != label) continue;
    ++count.subjects;
    if (fields[4] == "true") ++count.hits;
  }
  return count;
}

TEST(PredselPlot, TheScoresPictureShowsTheScoresOfTheSubjectsFileForTheSubsetNamed) {
  const std::vector<std::string> arguments = {"hitrate",
                                              "wdbc.csv",
                                              "--group",
                                              "diagnosis",
                                              "--vars",
                                              "worst_radius:worst_area",
                                              "--quiet",
                                              "--subjects",
                                              "subjects.csv",
                                              "--subjects-subset",
                                              "worst_texture,worst_radius"};
  const std::vector<std::string> svgRun = plus(arguments, {"--plot-scores", "scores.svg"});
  const std::vector<std::string> pngRun = plus(arguments, {"--plot-scores", "scores.png"});
  const harness::RunResult r = harness::runWithFiles("predsel", svgRun, {{"wdbc.csv", data("wdbc.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::string picture = harness::fileLeft(r, "scores.svg");
  ASSERT_TRUE(parses(picture));
  EXPECT_EQ(xpath(picture, "string(/*/@width)"), "800\n");
  EXPECT_EQ(xpath(picture, "string(/*/@height)"), "600\n");
  const std::vector<std::string> all = texts(picture);
  EXPECT_EQ(occurrences(all, "Scores of 2 variables: worst_radius, worst_texture"), 1);
  EXPECT_EQ(occurrences(all, "cut-off 0"), 1);
  const std::string subjects = harness::fileLeft(r, "subjects.csv");
  for (const char* label : {"malignant", "benign"}) {
    const GroupCount count = countOf(subjects, label);
    ASSERT_GT(count.subjects, 0);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.1f", 100.0 * count.hits / count.subjects);
    const std::string line = std::string(label) + ": " + std::to_string(count.subjects) + " subjects, " +
                             std::to_string(count.hits) + " assigned to " + label + " (" + percent + " %)";
    EXPECT_EQ(occurrences(all, line), 1) << line;
  }
  const harness::RunResult png = harness::runWithFiles("predsel", pngRun, {{"wdbc.csv", data("wdbc.csv")}});
  ASSERT_EQ(png.exitStatus, 0) << png.error;
  const PngSize size = pngSize(harness::fileLeft(png, "scores.png"));
  EXPECT_TRUE(size.signature);
  EXPECT_EQ(size.width, 800u);
  EXPECT_EQ(size.height, 600u);
  // The picture's kind changes nothing else the run writes.
  EXPECT_EQ(png.output, r.output);
  EXPECT_EQ(harness::fileLeft(png, "subjects.csv"), subjects);
}

struct UsageCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string error;
};

TEST(PredselPlot, PictureOptionsThatCannotBeMetAreUsageErrorsBeforeAnyWork) {
  const std::string iris = "iris.csv";
  const std::vector<UsageCase> cases = {
      {"no scores in an exchange search",
       {"exchange", iris, "--group", "species", "--plot-scores", "x.svg"},
       "predsel exchange: unknown option '--plot-scores' (see 'predsel exchange --help')\n"},
      {"a kind of picture not drawn",
       {"allsubsets", iris, "--group", "species", "--plot", "out.eps"},
       "predsel: --plot: 'out.eps' does not end in .svg, .png or .pdf, the three kinds of picture predsel draws\n"},
      {"a picture on standard output",
       {"hitrate", "two.csv", "--group", "g", "--plot-scores", "-"},
       "predsel: --plot-scores: a picture is written to a file, not to standard output\n"},
      {"a picture that exists",
       {"allsubsets", iris, "--group", "species", "--plot", "old.svg"},
       "predsel: 'old.svg' exists; give --force to replace it\n"},
      {"one file for two outputs",
       {"hitrate", "two.csv", "--group", "g", "--plot", "a.svg", "--plot-scores", "a.svg"},
       "predsel: 'a.svg' is named for two outputs\n"},
      {"a size of nothing",
       {"allsubsets", iris, "--group", "species", "--plot", "p.svg", "--size", "0x0"},
       "predsel allsubsets: --size: '0x0': each side is from 3 to 50 inches (see 'predsel allsubsets --help')\n"},
      {"a negative size",
       {"rule", iris, "--group", "species", "--plot", "p.svg", "--size", "-8x4.5"},
       "predsel rule: --size: '-8x4.5' is not a size in inches, width x height, such as 8x4.5 (see 'predsel rule "
       "--help')\n"},
      {"a size with a decimal comma",
       {"allsubsets", iris, "--group", "species", "--plot", "p.svg", "--size", "8,5x4"},
       "predsel allsubsets: --size: '8,5x4' is not a size in inches, width x height, such as 8x4.5 (see 'predsel "
       "allsubsets --help')\n"},
      {"a size of one side",
       {"allsubsets", iris, "--group", "species", "--plot", "p.svg", "--size", "8"},
       "predsel allsubsets: --size: '8' is not a size in inches, width x height, such as 8x4.5 (see 'predsel "
       "allsubsets --help')\n"},
      {"a page too large",
       {"exchange", iris, "--group", "species", "--plot", "p.pdf", "--size", "51x20"},
       "predsel exchange: --size: '51x20': each side is from 3 to 50 inches (see 'predsel exchange --help')\n"},
      {"a page too narrow for its height",
       {"exchange", iris, "--group", "species", "--plot", "p.pdf", "--size", "3x12.5"},
       "predsel exchange: --size: '3x12.5': the longer side is at most 4 times the shorter (see 'predsel exchange "
       "--help')\n"},
      {"no resolution",
       {"hitrate", "two.csv", "--group", "g", "--plot", "p.png", "--dpi", "0"},
       "predsel hitrate: --dpi: '0' is not a whole number from 50 to 1200 (see 'predsel hitrate --help')\n"},
      {"an absurd resolution",
       {"hitrate", "two.csv", "--group", "g", "--plot", "p.png", "--dpi", "100000"},
       "predsel hitrate: --dpi: '100000' is not a whole number from 50 to 1200 (see 'predsel hitrate --help')\n"},
      {"a PNG of too many pixels",
       {"allsubsets", iris, "--group", "species", "--plot", "p.png", "--dpi", "1200"},
       "predsel: --plot: a PNG of 12 by 7 inches at 1200 pixels an inch would be 14400 by 8400 pixels, more than "
       "10000 a side; ask a smaller --size or --dpi\n"},
      {"a scores PNG of too many pixels",
       {"hitrate", "two.csv", "--group", "g", "--plot", "p.svg", "--plot-scores", "s.png", "--size", "8.5x6", "--dpi",
        "1200"},
       "predsel: --plot-scores: a PNG of 8.5 by 6 inches at 1200 pixels an inch would be 10200 by 7200 pixels, "
       "more than 10000 a side; ask a smaller --size or --dpi\n"},
      {"a resolution without a PNG",
       {"rule", iris, "--group", "species", "--plot", "p.svg", "--dpi", "300"},
       "predsel: --dpi is the resolution of a PNG picture, and none is asked (--plot with a name ending in .png)\n"},
      {"a size without a picture",
       {"hitrate", "two.csv", "--group", "g", "--size", "8x4.5"},
       "predsel: --size is for a picture, and none is asked (--plot or --plot-scores)\n"},
      {"a title without a picture",
       {"exchange", iris, "--group", "species", "--title", "Wine"},
       "predsel: --title is for a picture, and none is asked (--plot)\n"},
      {"an empty title",
       {"exchange", iris, "--group", "species", "--plot", "p.svg", "--title", ""},
       "predsel exchange: --title: the text is empty (see 'predsel exchange --help')\n"},
      {"a title of two lines",
       {"exchange", iris, "--group", "species", "--plot", "p.svg", "--title", "one\ntwo"},
       "predsel exchange: --title: a text of one line, without control characters such as a line break or a tab "
       "(see 'predsel exchange --help')\n"},
  };
  const std::string two = "g,x,y\na,1,2\na,2,1\na,3,3\nb,5,6\nb,6,4\nb,7,7\n";
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.what);
    const harness::RunResult r =
        harness::runWithFiles("predsel", c.arguments, {{iris, data(iris)}, {"two.csv", two}, {"old.svg", "old\n"}});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.files.size(), 3u);  // the inputs alone
    EXPECT_EQ(harness::fileLeft(r, "old.svg"), "old\n");
  }
}

TEST(PredselPlot, ForMoreThanTwoGroupsEachGroupHasItsLineAndTheScoresPictureIsRefused) {
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"hitrate", "iris.csv", "--group", "species", "--quiet", "--plot", "search.svg"},
                            {{"iris.csv", data("iris.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<std::string> all = texts(harness::fileLeft(r, "search.svg"));
  for (const char* line : {"setosa alone", "versicolor alone", "virginica alone", "best of each size"})
    EXPECT_EQ(occurrences(all, line), 1) << line;
  const harness::RunResult refused = harness::runWithFiles(
      "predsel", {"hitrate", "iris.csv", "--group", "species", "--plot-scores", "scores.svg", "--plot", "search.svg"},
      {{"iris.csv", data("iris.csv")}});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.error,
            "predsel: --plot-scores draws the two-group discriminant score, and 'species' has 3 groups; --subjects "
            "writes each subject's distances and posteriors for any number, or choose two with --groups\n");
  EXPECT_EQ(refused.files.size(), 1u);  // the data alone
}

// Unfilled two-point polylines that go straight up: the ticks of the
// horizontal axes, and error bars.
int verticalSegments(const std::string& svg) {
  int count = 0;
  for (const std::string& line : harness::lines(xpath(svg, "//*[local-name()='polyline'][@fill='none']/@points"))) {
    std::istringstream points(line.substr(line.find('"') + 1));
    std::vector<std::pair<double, double>> xy;
    for (std::string point; points >> point && xy.size() < 3;) {
      const std::size_t comma = point.find(',');
      if (comma == std::string::npos) break;
      xy.push_back({std::atof(point.substr(0, comma).c_str()), std::atof(point.substr(comma + 1).c_str())});
    }
    if (xy.size() == 2 && xy[0].first == xy[1].first && xy[0].second != xy[1].second) ++count;
  }
  return count;
}

TEST(PredselPlot, TheValidatedRatesAreALineWithAnErrorBarAtEachSize) {
  const auto picture = [](const std::vector<std::string>& more) {
    const harness::RunResult r = harness::runWithFiles(
        "predsel", plus({"hitrate", "iris.csv", "--group", "species", "--quiet", "--plot", "p.svg"}, more),
        {{"iris.csv", data("iris.csv")}});
    EXPECT_EQ(r.exitStatus, 0) << r.error;
    return harness::fileLeft(r, "p.svg");
  };
  const std::string plain = picture({}), validated = picture({"--validate", "5x2"});
  ASSERT_TRUE(parses(validated));
  EXPECT_EQ(occurrences(texts(validated), "validated, 5 folds x 2 (+/- 1 s.e.)"), 1);
  EXPECT_EQ(occurrences(texts(plain), "validated, 5 folds x 2 (+/- 1 s.e.)"), 0);
  EXPECT_EQ(verticalSegments(validated) - verticalSegments(plain), 4);  // the four sizes' bars
}

TEST(PredselPlot, ForceReplacesAPicture) {
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"allsubsets", "iris.csv", "--group", "species", "--plot", "P.SVG", "--force"},
                            {{"iris.csv", data("iris.csv")}, {"P.SVG", "old\n"}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_TRUE(parses(harness::fileLeft(r, "P.SVG")));
}

TEST(PredselPlot, NamesThatAreNotUtf8ShowAReplacementCharacterInPicturesAndJsonAndStayBytesElsewhere) {
  // A Latin-1 header: the report and the CSV table keep the byte as given,
  // the pictures and the JSON document show U+FFFD in its place.
  const std::string latin = "caf\xE9,ok,g\n1,2,a\n2,1,a\n3,3,a\n5,6,b\n6,4,b\n7,7,b\n";
  const std::string shown = "caf\xEF\xBF\xBD";
  struct Case {
    std::string command, option, picture, title;
  };
  const std::vector<Case> cases = {
      {"allsubsets", "--plot", "p.svg", ""},
      {"hitrate", "--plot", "p.svg", ""},
      {"hitrate", "--plot-scores", "p.svg", "Scores of 1 variable: " + shown},
      {"allsubsets", "--plot", "p.png", ""},
      {"hitrate", "--plot-scores", "p.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.option + " " + c.picture);
    const harness::RunResult r = harness::runWithFiles("predsel",
                                                       {c.command, "latin.csv", "--group", "g", "--quiet", "--json",
                                                        "out.json", "--csv", "out.csv", c.option, c.picture},
                                                       {{"latin.csv", latin}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    EXPECT_EQ(r.error, "");  // the library has nothing to say about the text
    EXPECT_NE(r.output.find("caf\xE9 (1)"), std::string::npos);
    EXPECT_NE(harness::fileLeft(r, "out.csv").find("caf\xE9"), std::string::npos);
    const json doc = json::parse(harness::fileLeft(r, "out.json"));
    EXPECT_EQ(doc["data"]["variables"], json::array({shown, "ok"}));
    const std::string picture = harness::fileLeft(r, c.picture);
    if (c.picture.ends_with(".png")) {
      EXPECT_TRUE(pngSize(picture).signature);
      continue;
    }
    ASSERT_TRUE(parses(picture));
    const std::vector<std::string> all = texts(picture);
    if (c.title.empty())
      EXPECT_EQ(occurrences(all, shown), 1);
    else
      EXPECT_EQ(occurrences(all, c.title), 1);
  }
}

// Eight variables of 70-character names that differ only at their end, in
// two groups whose labels make the first title line far too long.
std::string longNames() {
  std::string text;
  for (int v = 0; v < 8; ++v)
    text += "measurement_of_the_" + std::string(v < 4 ? "first" : "second") +
            "_kind_taken_in_the_morning_at_the_station_no_000000" + std::to_string(v) + ",";
  const std::string a(150, 'a'), b(150, 'b');
  text += "g\n";
  for (int r = 0; r < 30; ++r) {
    for (int v = 0; v < 8; ++v) text += std::to_string((r * 7 + v * 13) % 11 + (r % 2) * v) + ",";
    text += (r % 2 ? a : b) + "\n";
  }
  return text;
}

TEST(PredselPlot, NamesAndTitlesTooLongForThePageAreShortenedAndStayApart) {
  const harness::RunResult r = harness::runWithFiles(
      "predsel", {"hitrate", "long.csv", "--group", "g", "--quiet", "--plot", "p.svg", "--plot-scores", "s.svg"},
      {{"long.csv", longNames()}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<std::string> all = texts(harness::fileLeft(r, "p.svg"));
  std::vector<std::string> names;
  for (const std::string& text : all)
    if (text.starts_with("measurement_of")) names.push_back(text);
  ASSERT_EQ(names.size(), 8u);
  for (std::size_t v = 0; v < 8; ++v) {
    SCOPED_TRACE(names[v]);
    EXPECT_NE(names[v].find("..."), std::string::npos);
    EXPECT_LT(names[v].size(), 70u);
    EXPECT_TRUE(names[v].ends_with(std::to_string(v))) << "names that differ at their end stay apart";
  }
  // The first title line, too long even at the smallest size, is shortened
  // in its middle.
  const std::string groups = "g " + std::string(150, 'b') + " (15) against " + std::string(150, 'a') + " (15)";
  const auto title =
      std::find_if(all.begin(), all.end(), [](const std::string& t) { return t.starts_with("long.csv"); });
  ASSERT_NE(title, all.end());
  EXPECT_NE(title->find("..."), std::string::npos);
  EXPECT_LT(title->size(), ("long.csv: " + groups).size());
  EXPECT_TRUE(title->ends_with("aaaa (15)")) << *title;
  // So are the legend's entries of the groups.
  for (const std::string& text : all)
    if (text.find("aaaaaaaa") != std::string::npos && text != *title) {
      EXPECT_TRUE(text.find("...") != std::string::npos && text.ends_with(", same subset")) << text;
    }
  // The scores picture's names are wrapped with their prefix: no line of
  // them is longer than the others' limit.
  const std::vector<std::string> scores = texts(harness::fileLeft(r, "s.svg"));
  const auto first =
      std::find_if(scores.begin(), scores.end(), [](const std::string& t) { return t.starts_with("Scores of "); });
  ASSERT_NE(first, scores.end());
  for (auto line = first; line != scores.end() && line->starts_with(first == line ? "Scores" : "measurement"); ++line)
    EXPECT_LE(line->size(), 95u) << *line;
}

TEST(PredselPlot, TheCutOffIsWrittenToFourDigitsAndItsWordsStayInsideThePanel) {
  struct Case {
    const char* priors;
    std::string cut;           // the label, as drawn
    std::string below, above;  // the words for each side, as drawn
  };
  const std::vector<Case> cases = {
      {"equal", "  cut-off 0", "assigned to benign <  ", "  > assigned to malignant"},
      {"0.999999,0.000001", "  cut-off -13.82", "  < assigned to benign", "  > assigned to malignant"},
      {"0.000001,0.999999", "cut-off 13.82  ", "assigned to benign <  ", "assigned to malignant >  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priors);
    const harness::RunResult r =
        harness::runWithFiles("predsel",
                              {"hitrate", "wdbc.csv", "--group", "diagnosis", "--vars", "worst_radius:worst_area",
                               "--priors", c.priors, "--quiet", "--plot-scores", "s.svg"},
                              {{"wdbc.csv", data("wdbc.csv")}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const std::string picture = harness::fileLeft(r, "s.svg");
    for (const std::string& text : {c.cut, c.below, c.above}) {
      SCOPED_TRACE(text);
      const std::string where = "//*[local-name()='text'][*/text()='" + text + "']";
      const std::vector<std::string> transform = harness::lines(xpath(picture, "string(" + where + "/@transform)"));
      ASSERT_EQ(transform.size(), 1u);
      // matrix(a b c d x y): the anchor's x, the text running right of it
      // (start) or left of it (end); the panel is 80 to 768 pixels across.
      std::istringstream numbers(transform[0].substr(transform[0].find('(') + 1));
      double a, b, cc, d, x;
      numbers >> a >> b >> cc >> d >> x;
      const bool end = xpath(picture, "string(" + where + "/@text-anchor)") == "end\n";
      const double reach = 0.5 * 17 * static_cast<double>(text.size());  // about, at 17 pixels a letter
      EXPECT_GE(end ? x - reach : x, 80.0);
      EXPECT_LE(end ? x : x + reach, 768.0);
    }
  }
}

TEST(PredselPlot, AnExchangeSearchThatEndedEarlySaysSoInItsTitle) {
  const std::string dependent =
      harness::readFile(harness::sourcePath("tests/e2e/predsel/exchange_redundant/input/dependent.csv"));
  const harness::RunResult r = harness::runWithFiles(
      "predsel", {"exchange", "dependent.csv", "--group", "group", "--plot", "p.svg"}, {{"dependent.csv", dependent}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<std::string> all = texts(harness::fileLeft(r, "p.svg"));
  EXPECT_EQ(occurrences(all, "The remaining variables are redundant: none lowers lambda by 0.01 % or more."), 1);
}

TEST(PredselPlot, TinyLambdasAreNumberedOnTheirAxisWithoutAPowerOfTenApart) {
  // Lambdas of 1e-12, 1e-22 and 1e-30: the axis from 0 to 1e-12.
  const std::string names = ",a,b,c,d\n";
  std::string e = names, h = names;
  for (int i = 0; i < 4; ++i) {
    e += std::string(1, char('a' + i)) + "," +
         (i == 0   ? "1,0,0,0"
          : i == 1 ? "0,1,0,0"
          : i == 2 ? "0,0,1,0"
                   : "0,0,0,1") +
         "\n";
    const std::string big = "1e" + std::to_string(6 + 2 * i);
    h += std::string(1, char('a' + i)) + "," +
         (i == 0   ? big + ",0,0,0"
          : i == 1 ? "0," + big + ",0,0"
          : i == 2 ? "0,0," + big + ",0"
                   : "0,0,0," + big) +
         "\n";
  }
  const harness::RunResult r =
      harness::runWithFiles("predsel",
                            {"exchange", "--error-matrix", "E.csv", "--hypothesis-matrix", "H.csv", "--error-df", "100",
                             "--hypothesis-df", "2", "--plot", "p.svg"},
                            {{"E.csv", e}, {"H.csv", h}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::vector<std::string> all = texts(harness::fileLeft(r, "p.svg"));
  for (const char* number : {"0", "2e-13", "8e-13", "1e-12"}) EXPECT_EQ(occurrences(all, number), 1) << number;
  for (const std::string& text : all) EXPECT_FALSE(text.starts_with("(x10")) << text;
}

// The pixels of a PNG of 8-bit RGB rows, as the cairo driver writes them:
// the IDAT chunks inflated and each row's filter undone.
std::vector<unsigned char> pngPixels(const std::string& bytes, const PngSize& size) {
  std::string compressed;
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    std::uint32_t length = 0;
    for (std::size_t k = 0; k < 4; ++k) length = length << 8 | static_cast<unsigned char>(bytes[at + k]);
    if (bytes.compare(at + 4, 4, "IDAT") == 0) compressed += bytes.substr(at + 8, length);
    at += 12 + length;
  }
  const std::size_t stride = 3 * size.width;
  std::vector<unsigned char> raw((stride + 1) * size.height);
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  std::vector<unsigned char> pixels(stride * size.height);
  for (std::size_t y = 0; y < size.height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    for (std::size_t x = 0; x < stride; ++x) {
      const int left = x >= 3 ? pixels[y * stride + x - 3] : 0, up = y > 0 ? pixels[(y - 1) * stride + x] : 0,
                corner = x >= 3 && y > 0 ? pixels[(y - 1) * stride + x - 3] : 0;
      int predicted = 0;
      if (filter == 1) predicted = left;
      if (filter == 2) predicted = up;
      if (filter == 3) predicted = (left + up) / 2;
      if (filter == 4) {
        const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      pixels[y * stride + x] = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + x] + predicted);
    }
  }
  return pixels;
}

// Pixels of exactly this colour.
int pixelsOf(const std::vector<unsigned char>& pixels, int r, int g, int b) {
  int count = 0;
  for (std::size_t k = 0; k + 2 < pixels.size(); k += 3)
    if (pixels[k] == r && pixels[k + 1] == g && pixels[k + 2] == b) ++count;
  return count;
}

TEST(PredselPlot, TheRulePictureShowsEveryRecordByGroupAndTheGroupMeans) {
  const std::vector<std::string> arguments = {"rule", "iris.csv", "--group", "species", "-o", "r.txt"};
  const std::vector<std::string> svgRun = plus(arguments, {"--plot", "rule.svg"});
  const std::vector<std::string> pngRun = plus(arguments, {"--plot", "rule.png"});
  const harness::RunResult r = harness::runWithFiles("predsel", svgRun, {{"iris.csv", data("iris.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::string picture = harness::fileLeft(r, "rule.svg");
  ASSERT_TRUE(parses(picture));
  EXPECT_EQ(xpath(picture, "string(/*/@width)"), "1000\n");
  EXPECT_EQ(xpath(picture, "string(/*/@height)"), "750\n");
  const std::vector<std::string> all = texts(picture);
  for (const char* text :
       {"iris.csv: species setosa (50), versicolor (50), virginica (50)", "setosa (50)", "versicolor (50)",
        "virginica (50)", "group means", "Canonical function 1 (99.12 % of the eigenvalues)",
        "Canonical function 2 (0.88 % of the eigenvalues)"})
    EXPECT_EQ(occurrences(all, text), 1) << text;
  // A marker for each record; each group's mean in three rings, and the
  // legend's markers: three for the groups, three rings for the means.
  const auto [left, right] = filledShapes(picture, 1000);
  EXPECT_EQ(left, 150 + 3 * 3 + 3 + 3);
  EXPECT_EQ(right, 0);

  const harness::RunResult png = harness::runWithFiles("predsel", pngRun, {{"iris.csv", data("iris.csv")}});
  ASSERT_EQ(png.exitStatus, 0) << png.error;
  const std::string bytes = harness::fileLeft(png, "rule.png");
  const PngSize size = pngSize(bytes);
  ASSERT_TRUE(size.signature);
  EXPECT_EQ(size.width, 1000u);
  EXPECT_EQ(size.height, 750u);
  // Not blank: the first two groups' inks (dark blue, orange) are there.
  const std::vector<unsigned char> pixels = pngPixels(bytes, size);
  EXPECT_GT(pixelsOf(pixels, 0, 90, 160), 500);
  EXPECT_GT(pixelsOf(pixels, 230, 159, 0), 500);
  EXPECT_EQ(png.output, r.output);
}

TEST(PredselPlot, WithOneCanonicalFunctionTheRulePictureIsAHistogramOfEachGroup) {
  const harness::RunResult r = harness::runWithFiles(
      "predsel", {"rule", "pima.csv", "--group", "type", "--priors", "proportional", "-o", "r.txt", "--plot", "p.svg"},
      {{"pima.csv", data("pima_train.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const std::string picture = harness::fileLeft(r, "p.svg");
  ASSERT_TRUE(parses(picture));
  const std::vector<std::string> all = texts(picture);
  for (const char* text : {"pima.csv: type No (132) against Yes (68)", "No: 132 records, mean score -0.5165",
                           "Yes: 68 records, mean score 1.003", "Canonical discriminant score"})
    EXPECT_EQ(occurrences(all, text), 1) << text;
}

// A text of an SVG and where it is: its anchor in the library's page
// coordinates (y upwards), the offset of its baseline from the anchor, its
// font size, and whether it runs upwards (an axis's words on the left).
struct PlacedText {
  std::string text, anchor;
  double x = 0, y = 0, offset = 0, size = 0;
  bool upwards = false;
};

std::string attributeOf(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size() + 3;
  return tag.substr(from, tag.find('"', from) - from);
}

// The characters of the library's numeric references ("&#x41;"), as UTF-8.
std::string decoded(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, 3, "&#x") != 0) {
      out += text[at++];
      continue;
    }
    const std::size_t end = text.find(';', at);
    const unsigned long c = std::stoul(text.substr(at + 3, end - at - 3), nullptr, 16);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    at = end + 1;
  }
  return out;
}

std::vector<PlacedText> placedTexts(const std::string& svg) {
  std::vector<PlacedText> all;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    const std::size_t open = svg.find("<tspan", at), close = svg.find("</tspan>", at);
    const std::size_t content = svg.find('>', open) + 1;
    PlacedText t;
    t.text = decoded(svg.substr(content, close - content));
    t.anchor = attributeOf(tag, "text-anchor");
    t.size = std::stod(attributeOf(tag, "font-size"));
    t.offset = std::stod(attributeOf(tag, "y"));
    std::istringstream matrix(attributeOf(tag, "transform").substr(7));
    double a, b, c, d;
    matrix >> a >> b >> c >> d >> t.x >> t.y;
    t.upwards = std::fabs(b - 1) < 1e-6;
    all.push_back(t);
  }
  return all;
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789.-e") == std::string::npos;
}

// Across the page, where a text's letters may reach, in the library's
// sans-serif font at up to one unit larger than the SVG says (it writes the
// size rounded down): a number's digits are at most 0.64 of the size wide;
// the letters of upward words reach 0.76 of it above their baseline and
// 0.24 below.
double numberLeft(const PlacedText& t) { return t.x - 0.64 * (t.size + 1) * static_cast<double>(t.text.size()); }
double wordsRight(const PlacedText& t) { return t.x + t.offset + 0.24 * (t.size + 1); }
double wordsLeft(const PlacedText& t) { return t.x + t.offset - 0.76 * (t.size + 1); }

// Two groups of 2000 records whose scores pile up in few bars, so that the
// count of subjects on the scores picture's axis takes three digits.
std::string manySubjects() {
  std::string text = "g,x,y\n";
  for (int i = 0; i < 2000; ++i)
    text += std::string(i % 2 ? "a" : "b") + "," + std::to_string(i % 2 * 3 + (i % 7) / 6.0) + "," +
            std::to_string((i * 37) % 11 / 10.0) + "\n";
  return text;
}

TEST(PredselPlot, TheWordsOfALeftAxisAreClearOfItsNumbersWhateverTheirWidth) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string picture, words;
  };
  const std::string e = "m,a,b\na,1,0\nb,0,1\n", h = "m,a,b\na,1e6,0\nb,0,1e12\n";
  const std::vector<Case> cases = {
      {"numbers of six characters",
       {"exchange", "wdbc.csv", "--group", "diagnosis", "--min-size", "20", "--max-size", "25", "--plot", "p.svg"},
       "p.svg",
       "Wilks' lambda"},
      {"the same on a smaller page",
       {"exchange", "wdbc.csv", "--group", "diagnosis", "--min-size", "20", "--max-size", "25", "--plot", "p.svg",
        "--size", "6x4"},
       "p.svg",
       "Wilks' lambda"},
      {"numbers written as powers of ten",
       {"exchange", "--error-matrix", "E.csv", "--hypothesis-matrix", "H.csv", "--error-df", "100", "--hypothesis-df",
        "2", "--plot", "p.svg"},
       "p.svg",
       "Wilks' lambda"},
      {"percentages",
       {"hitrate", "wdbc.csv", "--group", "diagnosis", "--vars", "worst_radius:worst_area", "--quiet", "--plot",
        "p.svg"},
       "p.svg",
       "Hit rate (percent)"},
      {"counts of subjects in the hundreds",
       {"hitrate", "many.csv", "--group", "g", "--quiet", "--plot-scores", "p.svg"},
       "p.svg",
       "Subjects"},
      {"the second canonical function",
       {"rule", "iris.csv", "--group", "species", "--plot", "p.svg"},
       "p.svg",
       "Canonical function 2 (0.88 % of the eigenvalues)"},
      {"counts of records under one function",
       {"rule", "pima.csv", "--group", "type", "--plot", "p.svg"},
       "p.svg",
       "Records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const harness::RunResult r = harness::runWithFiles("predsel", plus(c.arguments, {"-o", "report.txt"}),
                                                       {{"wdbc.csv", data("wdbc.csv")},
                                                        {"iris.csv", data("iris.csv")},
                                                        {"pima.csv", data("pima_train.csv")},
                                                        {"many.csv", manySubjects()},
                                                        {"E.csv", e},
                                                        {"H.csv", h}});
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const std::string svg = harness::fileLeft(r, c.picture);
    ASSERT_TRUE(parses(svg));
    const std::vector<PlacedText> all = placedTexts(svg);
    int panels = 0;
    for (const PlacedText& words : all) {
      if (words.text != c.words) continue;
      ASSERT_TRUE(words.upwards);
      ++panels;
      EXPECT_GE(wordsLeft(words), 0.0) << "on the page";
      // The numbers of its axis: beside it, along its length.
      const double half = 0.35 * words.size * static_cast<double>(words.text.size());
      int numbers = 0;
      for (const PlacedText& t : all) {
        if (t.upwards || t.anchor != "end" || !isNumber(t.text) || std::fabs(t.y - words.y) > half || t.x < words.x ||
            t.x > words.x + 20 * words.size)
          continue;
        ++numbers;
        EXPECT_LT(wordsRight(words), numberLeft(t)) << t.text;
      }
      EXPECT_GT(numbers, 0);
    }
    EXPECT_GT(panels, 0);
  }
}

TEST(PredselPlot, TheExchangeSearchsMissIsRingedWithTheExactBestBelowItAndTheAlternativesAreRows) {
  // Two variables a and b that separate the groups on their own, and a pair
  // c, d that does so together far better, correlated 0.9 with their
  // differences of opposite sign: H = h h' with h = (0.85, 0.8, 0.3, -0.3).
  // Lambda is 1 / (1 + h' E^-1 h) on a subset: a 0.5806, b 0.6098, c and d
  // 0.9174; a,b 1/2.3625 = 0.4233, a,c and a,d 0.5517, b,c and b,d 0.5780,
  // c,d 1/2.8 = 0.3571; a,c,d 1/3.5225 = 0.2839.  The search takes a, then
  // b, and no exchange of one lowers lambda: it misses c,d at size 2.
  const std::string names = ",a,b,c,d\n";
  const std::string e = names + "a,1,0,0,0\nb,0,1,0,0\nc,0,0,1,0.9\nd,0,0,0.9,1\n";
  const std::string h = names + "a,0.7225,0.68,0.255,-0.255\nb,0.68,0.64,0.24,-0.24\nc,0.255,0.24,0.09,-0.09\n" +
                        "d,-0.255,-0.24,-0.09,0.09\n";
  const std::vector<std::string> problem = {
      "exchange", "--error-matrix", "E.csv", "--hypothesis-matrix", "H.csv",  "--error-df", "100", "--hypothesis-df",
      "1",        "--exact",        "-o",    "report.txt",          "--plot", "p.svg"};
  const auto run = [&](const std::vector<std::string>& more) {
    const harness::RunResult r = harness::runWithFiles("predsel", plus(problem, more), {{"E.csv", e}, {"H.csv", h}});
    EXPECT_EQ(r.exitStatus, 0) << r.error;
    const std::string svg = harness::fileLeft(r, "p.svg");
    EXPECT_TRUE(parses(svg));
    return svg;
  };
  const auto labels = [](const std::string& svg) {
    std::vector<std::string> rows;
    for (const std::string& text : texts(svg))
      if (text.starts_with("k=")) rows.push_back(text);
    return rows;
  };
  const auto orange = [](const std::string& svg) {
    int left = 0, right = 0;
    for (const std::string& line : harness::lines(xpath(svg, "//*[local-name()='polyline'][@fill='#E69F00']/@points")))
      (std::stod(line.substr(line.find('"') + 1)) < 600 ? left : right) += 1;
    return std::pair{left, right};
  };

  // Every size: the miss at size 2 ringed in the panel, in the legend and
  // beside its row, the exact best c,d in the row below it.
  const std::string sizes = run({});
  EXPECT_EQ(labels(sizes), (std::vector<std::string>{"k=3: \u03bb 0.2839", "k=2: \u03bb 0.4233", "k=2: \u03bb 0.3571",
                                                     "k=1: \u03bb 0.5806"}));
  EXPECT_EQ(orange(sizes), (std::pair{2, 1}));
  EXPECT_EQ(occurrences(texts(sizes), "exchange search missed the exact best"), 1);
  EXPECT_EQ(occurrences(texts(sizes), "The subset of each size"), 1);

  // One size: the best a,b and below it the exact best, then the best
  // without b and the best without a, both c,d, each with the variable it
  // is without outlined.
  const std::string one = run({"--min-size", "2", "--max-size", "2"});
  EXPECT_EQ(labels(one), (std::vector<std::string>{"k=2: \u03bb 0.4233", "k=2: \u03bb 0.3571", "k=2: \u03bb 0.3571",
                                                   "k=2: \u03bb 0.3571"}));
  EXPECT_EQ(occurrences(texts(one), "The best of size 2 and the best without each of its variables (outlined)"), 1);
  // The outlines: closed dark blue lines of five points, in the third row
  // under b and in the fourth under a.
  std::vector<std::pair<double, double>> outlines;  // their middles
  for (const std::string& line :
       harness::lines(xpath(one, "//*[local-name()='polyline'][@fill='none'][@stroke='#005AA0']/@points"))) {
    const std::size_t from = line.find('"') + 1;
    std::istringstream points(line.substr(from, line.rfind('"') - from));
    std::vector<double> x, y;
    for (std::string point; points >> point;) {
      x.push_back(std::stod(point.substr(0, point.find(','))));
      y.push_back(std::stod(point.substr(point.find(',') + 1)));
    }
    if (x.size() == 5 && x.front() == x.back() && y.front() == y.back())
      outlines.push_back({(x[0] + x[1]) / 2, (y[0] + y[2]) / 2});
  }
  ASSERT_EQ(outlines.size(), 2u);
  std::map<std::string, double> column;
  for (const PlacedText& t : placedTexts(one))
    if (t.upwards && t.text.size() == 1) column[t.text] = t.x;
  ASSERT_EQ(column.size(), 4u);
  EXPECT_LT(std::fabs(outlines[0].first - column["b"]), std::fabs(outlines[0].first - column["a"]));
  EXPECT_LT(std::fabs(outlines[1].first - column["a"]), std::fabs(outlines[1].first - column["b"]));
  EXPECT_GT(outlines[0].second, outlines[1].second) << "without b above without a";
}

// The drawn pixels of a PNG that are not white.
int inkedPixels(const std::vector<unsigned char>& pixels) {
  int count = 0;
  for (std::size_t k = 0; k + 2 < pixels.size(); k += 3)
    if (pixels[k] < 250 || pixels[k + 1] < 250 || pixels[k + 2] < 250) ++count;
  return count;
}

// What a PDF's page is: its size in points (pdfinfo) and how many of its
// pixels are inked and dark blue, drawn at 50 pixels an inch (pdftoppm).
struct PdfPage {
  std::string size;
  int inked = 0, darkBlue = 0, pixels = 0;
};

PdfPage pdfPage(const std::string& pdf) {
  PdfPage page;
  harness::RunSpec info;
  info.program = "/usr/bin/pdfinfo";
  info.arguments = {"p.pdf"};
  info.files = {{"p.pdf", pdf}};
  const harness::RunResult r = harness::runProgram(info);
  EXPECT_EQ(r.exitStatus, 0) << r.error;
  for (const std::string& line : harness::lines(r.output))
    if (line.starts_with("Page size:")) page.size = line.substr(line.find_first_not_of(' ', 10));
  harness::RunSpec draw = info;
  draw.program = "/usr/bin/pdftoppm";
  draw.arguments = {"-png", "-r", "50", "-singlefile", "p.pdf", "page"};
  const harness::RunResult d = harness::runProgram(draw);
  EXPECT_EQ(d.exitStatus, 0) << d.error;
  const std::string png = harness::fileLeft(d, "page.png");
  const PngSize size = pngSize(png);
  EXPECT_TRUE(size.signature);
  const std::vector<unsigned char> pixels = pngPixels(png, size);
  page.pixels = static_cast<int>(size.width * size.height);
  page.inked = inkedPixels(pixels);
  page.darkBlue = pixelsOf(pixels, 0, 90, 160);
  return page;
}

struct PageCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string picture;
  std::string points;           // pdfinfo's page size
  std::uint32_t width, height;  // a PNG's pixels
};

const std::vector<PageCase>& pageCases() {
  static const std::vector<PageCase> cases = {
      {"a search at its own size",
       {"allsubsets", "iris.csv", "--group", "species"},
       "--plot",
       "864 x 504 pts",
       1200,
       700},
      {"a search on a page for a paper",
       {"exchange", "wine.csv", "--group", "cultivar", "--exact", "--size", "6.5x4"},
       "--plot",
       "468 x 288 pts",
       650,
       400},
      {"the scores",
       {"hitrate", "wdbc.csv", "--group", "diagnosis", "--vars", "worst_radius:worst_area", "--quiet", "--size",
        "5x3.5", "--title", "Scores"},
       "--plot-scores",
       "360 x 252 pts",
       500,
       350},
      {"a rule", {"rule", "iris.csv", "--group", "species", "--size", "4x4"}, "--plot", "288 x 288 pts", 400, 400},
  };
  return cases;
}

std::map<std::string, std::string> exampleFiles() {
  return {{"iris.csv", data("iris.csv")}, {"wine.csv", data("wine.csv")}, {"wdbc.csv", data("wdbc.csv")}};
}

TEST(PredselPlot, APdfIsOfTheSizeAskedInPointsAndNotBlank) {
  for (const PageCase& c : pageCases()) {
    SCOPED_TRACE(c.what);
    const harness::RunResult r =
        harness::runWithFiles("predsel", plus(c.arguments, {"-o", "report.txt", c.picture, "p.pdf"}), exampleFiles());
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    EXPECT_EQ(r.error, "");
    const std::string pdf = harness::fileLeft(r, "p.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    const PdfPage page = pdfPage(pdf);
    EXPECT_EQ(page.size, c.points);
    // Text, lines, cells or bars: more than a frame.
    EXPECT_GT(page.inked, page.pixels / 50);
    EXPECT_GT(page.darkBlue, 20);
  }
}

TEST(PredselPlot, APngIsOfTheSizeAskedAtTheResolutionAskedAndNotBlank) {
  for (const PageCase& c : pageCases())
    for (const int dpi : {0, 50, 250}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(dpi));
      std::vector<std::string> arguments = plus(c.arguments, {"-o", "report.txt", c.picture, "p.png"});
      if (dpi > 0) arguments = plus(arguments, {"--dpi", std::to_string(dpi)});
      const harness::RunResult r = harness::runWithFiles("predsel", arguments, exampleFiles());
      ASSERT_EQ(r.exitStatus, 0) << r.error;
      const std::string png = harness::fileLeft(r, "p.png");
      const PngSize size = pngSize(png);
      ASSERT_TRUE(size.signature);
      const double scale = dpi == 0 ? 1.0 : dpi / 100.0;
      EXPECT_EQ(size.width, static_cast<std::uint32_t>(std::lround(c.width * scale)));
      EXPECT_EQ(size.height, static_cast<std::uint32_t>(std::lround(c.height * scale)));
      const std::vector<unsigned char> pixels = pngPixels(png, size);
      EXPECT_GT(inkedPixels(pixels), static_cast<int>(size.width * size.height / 50));
      EXPECT_GT(pixelsOf(pixels, 0, 90, 160), 5);
    }
}

TEST(PredselPlot, AnSvgGivesTheSizeAskedInInchesAndATitleGoesAboveTheDataLine) {
  const std::vector<std::string> arguments = {"allsubsets", "iris.csv", "--group", "species", "-o", "report.txt"};
  const auto svgOf = [&](const std::vector<std::string>& more) {
    const harness::RunResult r = harness::runWithFiles("predsel", plus(arguments, more), exampleFiles());
    EXPECT_EQ(r.exitStatus, 0) << r.error;
    return harness::fileLeft(r, "p.svg");
  };
  const std::string small = svgOf({"--plot", "p.svg", "--size", "8x4.5", "--title", "Figure 1. Iris species"});
  ASSERT_TRUE(parses(small));
  EXPECT_EQ(xpath(small, "string(/*/@width)"), "8in\n");
  EXPECT_EQ(xpath(small, "string(/*/@height)"), "4.5in\n");
  EXPECT_EQ(xpath(small, "string(/*/@viewBox)"), "0 0 800 450\n");
  const std::vector<PlacedText> all = placedTexts(small);
  const auto find = [&](const std::string& text) {
    return std::find_if(all.begin(), all.end(), [&](const PlacedText& t) { return t.text == text; });
  };
  const auto title = find("Figure 1. Iris species"),
             dataLine = find("iris.csv: species setosa (50), versicolor (50), virginica (50)");
  ASSERT_NE(title, all.end());
  ASSERT_NE(dataLine, all.end());
  EXPECT_GT(title->y, dataLine->y);
  EXPECT_GT(title->size, dataLine->size);
  // On a page of the picture's own size asked in inches, the picture is
  // the one drawn without --size.
  std::string own = svgOf({"--plot", "p.svg", "--size", "12x7"});
  const std::string usual = svgOf({"--plot", "p.svg"});
  for (const auto& [inches, pixels] :
       {std::pair{"width=\"12in\"", "width=\"1200\""}, {"height=\"7in\"", "height=\"700\""}}) {
    const std::size_t at = own.find(inches);
    ASSERT_NE(at, std::string::npos) << inches;
    own.replace(at, std::strlen(inches), pixels);
  }
  EXPECT_EQ(own, usual);
}

// How far a text reaches along its line, in multiples of its font size:
// the advances of the library's sans-serif font (DejaVu Sans, in 2048ths),
// a character it does not list counted as wide as the widest.
double reach(const std::string& text) {
  static const std::map<char, int> advances = {
      {'a', 1255}, {'b', 1300}, {'c', 1126}, {'d', 1300}, {'e', 1260}, {'f', 721},  {'g', 1300}, {'h', 1298},
      {'i', 569},  {'j', 569},  {'k', 1186}, {'l', 569},  {'m', 1995}, {'n', 1298}, {'o', 1253}, {'p', 1300},
      {'q', 1300}, {'r', 842},  {'s', 1067}, {'t', 803},  {'u', 1298}, {'v', 1212}, {'w', 1675}, {'x', 1212},
      {'y', 1212}, {'z', 1075}, {'_', 1024}, {'.', 651},  {'0', 1303}, {'1', 1303}, {'2', 1303}, {'3', 1303},
      {'4', 1303}, {'5', 1303}, {'6', 1303}, {'7', 1303}, {'8', 1303}, {'9', 1303}};
  double sum = 0;
  for (char c : text) {
    const auto found = advances.find(c);
    sum += found == advances.end() ? 2048 : found->second;
  }
  return sum / 2048;
}

TEST(PredselPlot, TheNamesBelowTheGridStayOnThePage) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"a name of 28 characters", {"exchange", "wine.csv", "--group", "cultivar"}},
      {"thirty names", {"allsubsets", "wdbc.csv", "--group", "diagnosis", "--quiet"}},
      {"names too long for the page", {"hitrate", "long.csv", "--group", "g", "--quiet"}},
      {"a small page",
       {"exchange", "wine.csv", "--group", "cultivar", "--vars",
        "alcohol,malic_acid,flavanoids,color_intensity,od280_od315_of_diluted_wines", "--size", "5x3"}},
  };
  std::map<std::string, std::string> files = exampleFiles();
  files["long.csv"] = longNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const harness::RunResult r =
        harness::runWithFiles("predsel", plus(c.arguments, {"-o", "report.txt", "--plot", "p.svg"}), files);
    ASSERT_EQ(r.exitStatus, 0) << r.error;
    const std::string svg = harness::fileLeft(r, "p.svg");
    std::istringstream box(xpath(svg, "string(/*/@viewBox)"));
    double x = 0, y = 0, width = 0, height = 0;
    box >> x >> y >> width >> height;
    int names = 0;
    for (const PlacedText& t : placedTexts(svg)) {
      if (!t.upwards || t.anchor != "end") continue;
      ++names;
      // Written upwards, ending at the anchor below the grid.
      EXPECT_GE(t.y - reach(t.text) * (t.size + 1), 0.0) << t.text;
      EXPECT_LT(t.y, height);
    }
    EXPECT_GT(names, 0);
  }
}

TEST(PredselPlot, AGridOfMoreRowsThanItShowsKeepsTheBestOfEachSize) {
  const harness::RunResult r = harness::runWithFiles(
      "predsel",
      {"hitrate", "wdbc.csv", "--group", "diagnosis", "--vars", "worst_radius:worst_fractal_dimension", "--best", "60",
       "--quiet", "-o", "report.txt", "--json", "out.json", "--plot", "p.svg"},
      exampleFiles());
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const json doc = json::parse(harness::fileLeft(r, "out.json"));
  const Expected expected = expectedOf("hitrate", doc);
  constexpr std::size_t shown = 40;
  ASSERT_GT(expected.labels.size(), shown);
  const std::string svg = harness::fileLeft(r, "p.svg");
  std::vector<std::string> labels;
  for (const std::string& text : texts(svg))
    if (text.starts_with("k=")) labels.push_back(text);
  EXPECT_EQ(labels.size(), shown);
  // Every size's best is there, wherever it comes in the order of hits.
  std::vector<std::string> bests;
  for (const json& entry : doc["by_size"])
    if (entry["rank"] == 1)
      bests.push_back("k=" + std::to_string(entry["size"].get<int>()) + ": " +
                      std::to_string(entry["total"].get<int>()) + "/569");
  for (const std::string& best : bests) EXPECT_EQ(occurrences(labels, best), 1) << best;
  EXPECT_EQ(occurrences(texts(svg), "The most hits, and the best of each size (40 of " +
                                        std::to_string(expected.labels.size()) + ")"),
            1);
  // The rows shown: every marked one, and the first of the others; a cell
  // for each member and a circle beside each best.
  std::size_t marked = 0;
  for (const auto& [cells, mark] : expected.rows) marked += mark ? 1 : 0;
  std::size_t others = shown - marked;
  int filled = 0;
  for (const auto& [cells, mark] : expected.rows) {
    if (!mark && others == 0) continue;
    if (!mark) --others;
    filled += cells + (mark ? 1 : 0);
  }
  EXPECT_EQ(filledShapes(svg, 600).second, filled);
}

}  // namespace
