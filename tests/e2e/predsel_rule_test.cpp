// predsel rule and classify end to end: classify applies a stored rule as
// its classification functions say, a model reads back to the posteriors
// of the run that wrote it and names its data by a checksum anyone can
// make again, and what cannot be a rule or a model is a clear error that
// writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace {

using nlohmann::json;

std::string data(const std::string& name) { return harness::example("data/" + name); }

// Splits on every comma and knows nothing of quotes, so it suits only files whose fields hold no
// comma. An empty line gives no fields at all.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // getline stops at the end of the text without yielding the empty field after a last comma:
  // "a,b," would give two fields, and this adds the third.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// Fits a rule on part of the data, then recomputes from the stored model alone what classify
// should report for the rest: posteriors, assigned group, table and hits.
TEST(PredselRule, ClassifyOnAHeldOutPartIsTheModelAppliedByHand) {
  // Every third iris is held out.
  const std::vector<std::string> iris = harness::lines(data("iris.csv"));
  std::string train = iris[0] + "\n", test = iris[0] + "\n";
  // Record numbers divisible by 3 go to the test part, the others to training; 150 records give
  // 100 and 50. Both parts start with the header, as each is read as a file of its own.
  for (std::size_t k = 1; k < iris.size(); ++k) (k % 3 == 0 ? test : train) += iris[k] + "\n";
  const harness::RunResult fit = harness::runWithFiles(
      "predsel",
      {"rule", "train.csv", "--group", "species", "--priors", "proportional", "--model", "model.json", "-o", "r.txt"},
      {{"train.csv", train}});
  ASSERT_EQ(fit.exitStatus, 0) << fit.error;
  // The model is taken from what the first run left and handed to the second as an input file, so
  // classify gets the stored text and nothing else from the fit.
  const std::string model = harness::fileLeft(fit, "model.json");
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"classify", "model.json", "test.csv", "--format", "json"},
                            {{"model.json", model}, {"test.csv", test}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  EXPECT_EQ(r.error, "");
  const json m = json::parse(model), out = json::parse(r.output);
  const json& coefficients = m["classification_functions"]["coefficients"];
  const json& constants = m["classification_functions"]["constants"];
  const std::vector<std::string> groups = m["groups"];
  ASSERT_EQ(out["records"].size(), 50u);
  // Rows are the true group and columns the assigned one, both in the order of the model's
  // "groups".
  std::vector<std::vector<int>> table(3, std::vector<int>(3, 0));
  std::size_t k = 0;
  for (const std::string& line : harness::lines(test)) {
    const std::vector<std::string> fields = fieldsOf(line);
    // The header is skipped before k moves on, which keeps k in step with the records in the
    // output.
    if (fields[0] == "sepal_length") continue;
    // f_h(x) = c_h' x + k_h, and the posteriors proportional to exp(f_h).
    std::vector<double> f(3);
    // Coefficients are indexed by group, then predictor, and fields by column, so this relies on
    // the model keeping the four measurements in the file's column order.
    for (std::size_t h = 0; h < 3; ++h) {
      f[h] = constants[h].get<double>();
      for (std::size_t j = 0; j < 4; ++j) f[h] += coefficients[h][j].get<double>() * std::stod(fields[j]);
    }
    // Taking the largest f away leaves the ratios as they are and keeps exp from overflowing. With
    // f = 800, 798, 790, exp(800) is beyond a double, but the shifted terms are 1, 0.135 and
    // 0.00005, and the first posterior is 1 / 1.135 = 0.88.
    const double largest = *std::max_element(f.begin(), f.end());
    double sum = 0;
    for (double v : f) sum += std::exp(v - largest);
    const json& record = out["records"][k++];
    EXPECT_EQ(record["group"], fields[4]);
    for (std::size_t h = 0; h < 3; ++h)
      EXPECT_NEAR(record["posteriors"][h].get<double>(), std::exp(f[h] - largest) / sum, 1e-12) << line;
    // The largest f has the largest posterior, so the group can be read from f directly; on a tie
    // max_element gives the first.
    const std::size_t assigned = static_cast<std::size_t>(std::max_element(f.begin(), f.end()) - f.begin());
    EXPECT_EQ(record["assigned"], groups[assigned]) << line;
    // The label has to be one of the model's groups: for one that is not, find gives 3, past the
    // last row of the table.
    ++table[static_cast<std::size_t>(std::find(groups.begin(), groups.end(), fields[4]) - groups.begin())][assigned];
  }
  EXPECT_EQ(out["test"]["table"], json(table));
  // Hits are the diagonal, where the true and the assigned group agree.
  int hits = table[0][0] + table[1][1] + table[2][2];
  EXPECT_EQ(out["test"]["hits"], hits);
  EXPECT_EQ(out["test"]["records"], 50);
}

TEST(PredselRule, ClassifyFindsNumberedGroupsByValueAndReadsDecimalCommas) {
  // The rule of groups 1 and 2; the test file writes them 1.0 and 2,0 in a
  // semicolon-separated file with decimal commas, as R's write.csv2 does.
  const std::string train = "x,y,g\n1,2,1\n2,3,1\n3,3,1\n2,2,1\n6,7,2\n7,6,2\n8,8,2\n7,8,2\n";
  // The third record is labelled 2 but sits at (2, 2.5), exactly the mean of group 1 in the
  // training data, so it has to be assigned to 1 and count as a miss.
  const std::string test = "x;y;g\n1,5;2,5;1,0\n7,5;7,0;2,0\n2,0;2,5;2\n";
  const harness::RunResult fit = harness::runWithFiles(
      "predsel", {"rule", "train.csv", "--group", "g", "--model", "model.json", "-o", "r.txt"}, {{"train.csv", train}});
  ASSERT_EQ(fit.exitStatus, 0) << fit.error;
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"classify", "model.json", "test.csv", "--format", "json"},
                            {{"model.json", harness::fileLeft(fit, "model.json")}, {"test.csv", test}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  const json out = json::parse(r.output);
  ASSERT_EQ(out["records"].size(), 3u);
  EXPECT_EQ(out["records"][0]["assigned"], "1");
  EXPECT_EQ(out["records"][1]["assigned"], "2");
  EXPECT_EQ(out["records"][2]["assigned"], "1");
  // Every record's group is one of the rule's: none is counted apart.
  EXPECT_EQ(out["test"]["records"], 3);
  // Two hits of three: the first two records match their labels, which needs 1,0 and 2,0 to be
  // read as the groups "1" and "2".
  EXPECT_EQ(out["test"]["hits"], 2);
  EXPECT_EQ(out["test"]["other_groups"], json::object());
}

TEST(PredselRule, AModelReadsBackToThePosteriorsOfItsRunAndNamesItsDataByAChecksum) {
  const harness::RunResult fit = harness::runWithFiles(
      "predsel",
      {"rule", "pima.csv", "--group", "type", "--model", "model.json", "--subjects", "subjects.csv", "-o", "r.txt"},
      {{"pima.csv", data("pima_train.csv")}});
  ASSERT_EQ(fit.exitStatus, 0) << fit.error;
  const std::string model = harness::fileLeft(fit, "model.json");
  const harness::RunResult r = harness::runWithFiles("predsel", {"classify", "model.json", "pima.csv"},
                                                     {{"model.json", model}, {"pima.csv", data("pima_train.csv")}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  // The same records by the same rule: the same digits, to the last.
  const std::vector<std::string> subjects = harness::lines(harness::fileLeft(fit, "subjects.csv")),
                                 classified = harness::lines(r.output);
  // One header line and 200 records.
  ASSERT_EQ(subjects.size(), 201u);
  ASSERT_EQ(classified.size(), 201u);
  for (std::size_t k = 0; k < subjects.size(); ++k) {
    const std::vector<std::string> a = fieldsOf(subjects[k]), b = fieldsOf(classified[k]);
    // Fields are compared as text, so a difference in the last printed digit fails. Classify's
    // lines must have exactly five fields, and the subjects file at least five, with the same five
    // first; the header line is held to this too.
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 5), b);
  }
  // The checksum is the SHA-256 of the records used as CSV, the group
  // first: here each record of the file with its last field moved to the
  // front.
  std::string text;
  for (const std::string& line : harness::lines(data("pima_train.csv"))) {
    // Cuts at the last comma: "a,b,g" becomes "g,a,b". The header is turned round the same way,
    // and each line ends in a newline, since the checksum depends on every byte.
    const std::size_t comma = line.rfind(',');
    text += line.substr(comma + 1) + "," + line.substr(0, comma) + "\n";
  }
  harness::RunSpec sum;
  // The expected digest comes from the system's own tool, so it does not rest on predsel's code.
  sum.program = "/usr/bin/sha256sum";
  sum.arguments = {"records.csv"};
  sum.files = {{"records.csv", text}};
  const harness::RunResult digest = harness::runProgram(sum);
  ASSERT_EQ(digest.exitStatus, 0);
  const json m = json::parse(model);
  // sha256sum prints the digest as 64 hexadecimal digits, followed by the file name, which is cut
  // off here.
  EXPECT_EQ(m["data"]["checksum"]["sha256"], digest.output.substr(0, 64));
  EXPECT_EQ(m["format"], "predsel linear discriminant rule");
  EXPECT_EQ(m["format_version"], 1);
  // The name is the one given on the command line, not that of the example the data came from.
  EXPECT_EQ(m["data"]["file"], "pima.csv");
  EXPECT_EQ(m["data"]["records"], 200);
}

// A model of the small training set of tests/e2e/predsel/classify_test_set,
// changed by `edit`.
std::string editedModel(const std::function<void(json&)>& edit) {
  // The file is parsed anew on each call, so one case's edit never carries over into the next.
  json m = json::parse(harness::readFile(harness::sourcePath("tests/e2e/predsel/classify_test_set/input/model.json")));
  edit(m);
  return m.dump(2);
}

TEST(PredselRule, AFileThatIsNotSuchAModelIsAClearErrorAndWritesNothing) {
  struct Case {
    const char* what;
    std::string model;
    std::string error;  // after "predsel: model.json: "
  };
  // Each edit starts from the same stored model and aims at one check, so the expected message
  // shows which check refused it.
  const std::vector<Case> cases = {
      {"not JSON", "g,x,y\na,1,2\n", "not a rule written by predsel rule --model (it is not JSON)"},
      {"JSON of another kind", "[1, 2, 3]\n", "not a rule written by predsel rule --model"},
      {"another format", editedModel([](json& m) { m["format"] = "some other rule"; }),
       "not a rule written by predsel rule --model (its \"format\" is not \"predsel linear discriminant rule\")"},
      {"a later version", editedModel([](json& m) { m["format_version"] = 2; }),
       "a rule of format version 2; this predsel reads version 1"},
      {"a key missing", editedModel([](json& m) { m.erase("covariance"); }), "no \"covariance\""},
      {"a matrix of the wrong size", editedModel([](json& m) { m["covariance"][1].erase(1); }),
       "a row of \"covariance\" is not a list of 2 numbers"},
      {"a number that is text", editedModel([](json& m) { m["origin"][0] = "1"; }),
       "an item of \"origin\" is not a finite number"},
      {"a covariance that is not symmetric", editedModel([](json& m) { m["covariance"][0][1] = 0.5; }),
       "\"covariance\" is not symmetric"},
      {"a covariance that is not positive definite", editedModel([](json& m) {
         // Both off-diagonal entries change so that the matrix stays symmetric; changing one alone
         // would end in the symmetry error of the case before. The determinant is then the product
         // of the two variances less 25, which must be above 0 for a positive definite matrix.
         m["covariance"][0][1] = 5.0;
         m["covariance"][1][0] = 5.0;
       }),
       "\"covariance\" is not positive definite: singular to working precision, or a variable without variance"},
      {"priors that do not sum to 1", editedModel([](json& m) { m["priors"]["values"][0] = 0.7; }),
       "the priors do not sum to 1"},
      {"sizes that are not the records", editedModel([](json& m) { m["group_sizes"][0] = 5; }),
       "the group sizes do not add up to the data's records"},
      {"a group named twice", editedModel([](json& m) { m["groups"][1] = "a"; }), "\"groups\" names 'a' twice"},
      {"one group", editedModel([](json& m) { m["groups"].erase(1); }), "a rule needs two groups or more"},
      {"more predictors than a rule has", editedModel([](json& m) {
         // 201 is one past the limit. The matrices still have the size for two predictors, so the
         // expected message also requires the count to be checked before their sizes.
         m["variables"] = json::array();
         for (int j = 0; j < 201; ++j) m["variables"].push_back("v" + std::to_string(j));
       }),
       "a rule of 201 predictors; predsel's rules have at most 200"},
      {"no more records than groups", editedModel([](json& m) {
         // Sizes and record count change together: 1 + 1 = 2 passes the check that the sizes add
         // up, and 2 records for 2 groups then fail this one.
         m["group_sizes"] = {1, 1};
         m["data"]["records"] = 2;
       }),
       "a rule needs more records than groups"},
  };
  for (const Case& c : cases) {
    // All cases share the expectations below, so a failure needs the case's name to be traced to
    // its row.
    SCOPED_TRACE(c.what);
    const harness::RunResult r =
        harness::runWithFiles("predsel", {"classify", "model.json", "test.csv", "-o", "out.csv"},
                              {{"model.json", c.model}, {"test.csv", "x,y,g\n1,2,a\n"}});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.error, "predsel: model.json: " + c.error + "\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(harness::fileLeft(r, "out.csv"), "");
  }
}

TEST(PredselRule, WhatCannotBeARuleIsAClearError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // after "rule data.csv --group g"
    std::string data;
    // In these cases 2 goes with what the command line asks for or selects, and 1 with values in
    // the data that allow no rule.
    int status;
    std::string error;
  };
  // Only the header is built here; the loop below adds the records. 201 predictors are one more
  // than the limit.
  std::string wide = "g";
  for (int j = 0; j < 201; ++j) wide += ",v" + std::to_string(j);
  wide += "\n";
  const std::string two = "g,x,y\na,1,2\na,2,1\na,3,3\nb,5,6\nb,6,4\nb,7,7\n";
  // In the constant case y is 2 throughout a and 6 throughout b: it separates the groups, yet has
  // no variance within them. In the singular case 4 records in 2 groups leave 2 degrees of freedom
  // within the groups, too few for 3 independent predictors.
  const std::vector<Case> cases = {
      {"one group", {"--groups", "a"}, two, 2, "the rule needs two groups or more, and 'g' has 1"},
      {"priors of the wrong number",
       {"--priors", "0.5,0.3,0.2"},
       two,
       2,
       "--priors: '0.5,0.3,0.2' is not 'equal', 'proportional' or 2 priors between 0 and 1, one per group"},
      {"priors that do not sum to 1", {"--priors", "0.5,0.4"}, two, 2, "--priors: '0.5,0.4' must sum to 1"},
      {"a variable constant within the groups",
       {},
       "g,x,y\na,1,2\na,2,2\na,3,2\nb,5,6\nb,6,6\nb,7,6\n",
       1,
       "'y' takes a single value within each group: its pooled within-group variance is 0 and the rule cannot use "
       "it; leave it out of --vars"},
      {"more predictors than records can carry",
       {},
       "g,x,y,z\na,1,2,4\na,2,1,3\nb,5,6,1\nb,6,4,2\n",
       1,
       "the subset is singular: within the groups, 'x', 'y' and 'z' are linear combinations of each other to "
       "working precision (one of them keeps at most 1e-13 of its within-group variance given the others); leave "
       "one of them out of --vars"},
      {"too many predictors",
       {},
       wide,
       2,
       "the rule takes at most 200 predictors, and 201 are chosen; choose fewer with --vars"},
      {"a picture of another kind",
       {"--plot", "p.eps"},
       two,
       2,
       "--plot: 'p.eps' does not end in .svg, .png or .pdf, the three kinds of picture predsel draws"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case asks for a model, so the count of files at the end also shows that a refused rule
    // leaves no m.json.
    std::vector<std::string> arguments = {"rule", "data.csv", "--group", "g", "--model", "m.json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string file = c.data;
    if (c.data == wide)
      for (int r = 0; r < 3; ++r) {
        // The three records are labelled b, a, b, so that two groups are present and the number of
        // predictors is what gets refused.
        file += r % 2 ? "a" : "b";
        for (int j = 0; j < 201; ++j) file += "," + std::to_string((r * 7 + j * 3) % 11);
        file += "\n";
      }
    const harness::RunResult r = harness::runWithFiles("predsel", arguments, {{"data.csv", file}});
    EXPECT_EQ(r.exitStatus, c.status);
    EXPECT_EQ(r.error, "predsel: " + c.error + "\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.files.size(), 1u);  // the data alone
  }
}

// A stored rule holds names as text: a name or label that is not UTF-8
// (Latin-1 here) is stored with U+FFFD for its bad bytes, and the file's
// names and labels are matched in that form, so that the rule classifies
// the file it was fitted to.
TEST(PredselRule, NamesThatAreNotUtf8ReadBackAsTheRuleStoredThem) {
  // A \x escape takes in every hexadecimal digit that follows, so the byte after each E9 must be
  // something else, as the comma, the t and the newline are here.
  const std::string latin = "caf\xE9,ok,g\n1,2,\xE9t\xE9\n2,1,\xE9t\xE9\n3,3,\xE9t\xE9\n5,6,b\n6,4,b\n7,7,b\n";
  const harness::RunResult fit = harness::runWithFiles(
      "predsel", {"rule", "latin.csv", "--group", "g", "--model", "m.json", "-o", "r.txt"}, {{"latin.csv", latin}});
  ASSERT_EQ(fit.exitStatus, 0) << fit.error;
  const json m = json::parse(harness::fileLeft(fit, "m.json"));
  // EF BF BD is U+FFFD in UTF-8; the single byte E9 is replaced by these three.
  EXPECT_EQ(m["variables"], json::array({"caf\xEF\xBF\xBD", "ok"}));
  EXPECT_EQ(m["groups"], json::array({"\xEF\xBF\xBDt\xEF\xBF\xBD", "b"}));
  const harness::RunResult r =
      harness::runWithFiles("predsel", {"classify", "m.json", "latin.csv", "--format", "json"},
                            {{"m.json", harness::fileLeft(fit, "m.json")}, {"latin.csv", latin}});
  ASSERT_EQ(r.exitStatus, 0) << r.error;
  // All six records are hits only if the raw labels in the file are matched to the replaced ones
  // in the rule.
  EXPECT_EQ(json::parse(r.output)["test"]["hits"], 6);
  // Two names that are one text could not be told apart.
  const harness::RunResult twins =
      harness::runWithFiles("predsel", {"rule", "twins.csv", "--group", "g", "--model", "m.json", "-o", "r.txt"},
                            {{"twins.csv", "caf\xE9,caf\xE8,g\n1,2,a\n2,1,a\n3,3,a\n5,6,b\n6,4,b\n7,7,b\n"}});
  EXPECT_EQ(twins.exitStatus, 1);
  // The message quotes both names with their raw bytes, which still differ, and gives the shared
  // replaced form in brackets.
  EXPECT_EQ(twins.error,
            "predsel: --model: the columns 'caf\xE9' and 'caf\xE8' are the same text ('caf\xEF\xBF\xBD') once their "
            "bytes that are not UTF-8 are replaced; rename one of them\n");
  // Only the input remains: the refusal leaves neither the model nor the report behind.
  EXPECT_EQ(twins.files.size(), 1u);
}

TEST(PredselRule, TheRuleAndTheDataCannotBothComeFromStandardInput) {
  harness::RunSpec spec;
  spec.program = "predsel";
  spec.arguments = {"classify", "-", "-"};
  // This is valid JSON but no model, so the error expected below also shows that the clash is
  // reported ahead of any complaint about the rule's content.
  spec.input = "{}";
  const harness::RunResult r = harness::runProgram(spec);
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.error, "predsel: the rule and the data cannot both be read from standard input\n");
}

}  // namespace
