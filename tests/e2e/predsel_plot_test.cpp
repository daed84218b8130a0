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

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

using nlohmann::json;

std::string data(const std::string& name) { return harness::example("data/" + name); }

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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every text of the picture, without the blanks that space it from a line.
std::vector<std::string> texts(const std::string& svg) {
  std::vector<std::string> all = linesOf(xpath(svg, "//*[local-name()='text']/*/text()"));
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
  for (const std::string& line : linesOf(xpath(svg, "//*[local-name()='polyline'][@fill!='none']/@points"))) {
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

// What the JSON document of a search says the picture must hold: the
// subsets listed by size (one marker each) and the grid's filled cells.
struct Expected {
  int markers = 0;
  int cells = 0;
};

Expected expectedOf(const std::string& command, const json& doc) {
  Expected e;
  if (command == "hitrate") {
    e.markers = static_cast<int>(doc["by_size"].size());
    for (const json& entry : doc["overall"]) e.cells += static_cast<int>(namesIn(entry));
  } else {
    for (const json& entry : doc["subsets"]) {
      ++e.markers;
      // The grid's rows: the best subset of each size.
      if (entry["rank"] == 1 && !entry.contains("without")) e.cells += static_cast<int>(namesIn(entry));
    }
    if (doc.contains("exact")) e.markers += static_cast<int>(doc["exact"].size());
  }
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

TEST_P(SearchPicture, HoldsAMarkerPerListedSubsetACellPerMemberAndEachNameOnce) {
  const SearchCase& c = GetParam();
  std::vector<std::string> arguments = {c.name, c.file};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  std::vector<std::string> svgRun = arguments, pngRun = arguments;
  for (const char* a : {"--quiet", "--json", "out.json", "--plot", "search.svg"}) svgRun.push_back(a);
  for (const char* a : {"--quiet", "--plot", "search.png"}) pngRun.push_back(a);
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
  // size, and the other subsets or the exact best.
  const auto [left, right] = filledShapes(picture, 600);
  EXPECT_EQ(left, expected.markers + 2);
  EXPECT_EQ(right, expected.cells);

  const std::vector<std::string> all = texts(picture);
  for (const json& name : doc["data"]["variables"]) EXPECT_EQ(occurrences(all, name.get<std::string>()), 1) << name;
  EXPECT_EQ(occurrences(all, c.criterion), 1);
  EXPECT_EQ(occurrences(all, c.titleLine), 1);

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
                         [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// Subjects of a group, and those the rule assigns to it, from the
// --subjects file.
struct GroupCount {
  int subjects = 0, hits = 0;
};

GroupCount countOf(const std::string& subjectsCsv, const std::string& label) {
  GroupCount count;
  for (const std::string& line : linesOf(subjectsCsv)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() != 5 || fields[1] != label) continue;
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
  std::vector<std::string> svgRun = arguments, pngRun = arguments;
  for (const char* a : {"--plot-scores", "scores.svg"}) svgRun.push_back(a);
  for (const char* a : {"--plot-scores", "scores.png"}) pngRun.push_back(a);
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
       {"allsubsets", iris, "--group", "species", "--plot", "out.pdf"},
       "predsel: --plot: 'out.pdf' does not end in .svg or .png, the two kinds of picture predsel draws\n"},
      {"a picture on standard output",
       {"hitrate", "two.csv", "--group", "g", "--plot-scores", "-"},
       "predsel: --plot-scores: a picture is written to a file, not to standard output\n"},
      {"a picture that exists",
       {"allsubsets", iris, "--group", "species", "--plot", "old.svg"},
       "predsel: 'old.svg' exists; give --force to replace it\n"},
      {"one file for two outputs",
       {"hitrate", "two.csv", "--group", "g", "--plot", "a.svg", "--plot-scores", "a.svg"},
       "predsel: 'a.svg' is named for two outputs\n"},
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
    EXPECT_LT(names[v].size(), 45u);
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
      const std::vector<std::string> transform = linesOf(xpath(picture, "string(" + where + "/@transform)"));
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
  std::vector<std::string> svgRun = arguments, pngRun = arguments;
  for (const char* a : {"--plot", "rule.svg"}) svgRun.push_back(a);
  for (const char* a : {"--plot", "rule.png"}) pngRun.push_back(a);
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

}  // namespace
