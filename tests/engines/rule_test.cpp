// The linear discriminant rule against numbers computed beforehand with R
// (tests/engines/fixtures/rule_reference.R: MASS::lda, its predict and its
// leave-one-out), against a refit without each record, and on data that
// make it singular, rescaled or offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engines/rule/canonical.h"
#include "engines/rule/classification_functions.h"
#include "engines/rule/linear_rule.h"
#include "engines/rule/posteriors.h"

namespace engines::rule {
namespace {

// A data set of the tree: numeric columns, then the group label last;
// groups numbered in order of first appearance.
struct Table {
  std::vector<std::string> names;
  std::vector<double> values;  // row by row
  // Zero-based index into labels, one entry per row, so its size is the number of records.
  std::vector<int> group;
  std::vector<std::string> labels;
  std::size_t columns() const { return names.size(); }
  std::size_t rows() const { return group.size(); }
  // Passes pointers into this table's own vectors, so the table has to outlive the Records and
  // must not grow meanwhile. The closing null means no selection of rows; tests that fit a subset
  // set rows and count on the returned object.
  Records records() const { return {values.data(), columns(), group.data(), rows(), nullptr}; }
  // The result follows the order of `wanted`, not that of the header, and this order becomes the
  // variable index j in the fitted rule. A name that the table lacks adds nothing to the result.
  std::vector<int> columnsNamed(const std::vector<std::string>& wanted) const {
    std::vector<int> chosen;
    for (const std::string& w : wanted)
      for (std::size_t c = 0; c < names.size(); ++c)
        if (names[c] == w) chosen.push_back(static_cast<int>(c));
    return chosen;
  }
};

// The header fixes how many numeric fields are read from each record, and whatever follows them is
// the label. Labels x, y, x in successive records give groups 0, 1, 0, so the numbering depends on
// the order of the records in the file.
Table readTable(const std::string& name) {
  std::ifstream in(std::string(PREDSEL_SOURCE_DIR) + "/examples/data/" + name);
  Table t;
  std::string line, field;
  std::getline(in, line);
  std::stringstream header(line);
  while (std::getline(header, field, ',')) t.names.push_back(field);
  // The last header field names the label column. Dropping it makes names.size() the count of
  // numeric fields, which the record loop below relies on.
  t.names.pop_back();
  while (std::getline(in, line)) {
    std::stringstream record(line);
    for (std::size_t c = 0; c < t.names.size(); ++c) {
      std::getline(record, field, ',');
      t.values.push_back(std::stod(field));
    }
    // Without a delimiter this takes the rest of the line as the label.
    std::getline(record, field);
    std::size_t g = 0;
    while (g < t.labels.size() && t.labels[g] != field) ++g;
    // When the search finds nothing, g equals labels.size(), which is exactly the index the new
    // label gets from push_back.
    if (g == t.labels.size()) t.labels.push_back(field);
    t.group.push_back(static_cast<int>(g));
  }
  return t;
}

// The fixture's numbers by key and indices (from 1).
using Numbers = std::map<std::string, std::map<std::vector<int>, double>>;

// Each line is split at white space into a key, any number of indices and a value. A line "mean 2
// 3 1.5" is stored as numbers["mean"][{2, 3}] = 1.5, and a line with a single index gets a key
// vector of length one. Should a key and its indices occur twice, the later line wins.
Numbers readNumbers(const std::string& name) {
  std::ifstream in(std::string(PREDSEL_SOURCE_DIR) + "/tests/engines/fixtures/" + name);
  Numbers numbers;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    std::string key, word;
    s >> key;
    std::vector<std::string> words;
    while (s >> word) words.push_back(word);
    std::vector<int> index;
    // Stops before the last word, which is the value and not an index.
    for (std::size_t k = 0; k + 1 < words.size(); ++k) index.push_back(std::stoi(words[k]));
    numbers[key][index] = std::stod(words.back());
  }
  return numbers;
}

// Within 1e-10 of the reference, relative; values that underflow in one
// computation are below 1e-290 in both.
void expectNear(double actual, double expected, const std::string& what) {
  // A relative bound is useless here: for an expected 0 it would demand exact equality. Just above
  // the limit the tolerance is about 1e-300, still within the normal range of doubles.
  if (std::fabs(expected) < 1e-290) {
    EXPECT_LT(std::fabs(actual), 1e-280) << what;
    return;
  }
  // An undefined number on either side makes the comparison false, so it fails the test rather
  // than slipping through.
  EXPECT_LE(std::fabs(actual - expected), 1e-10 * std::fabs(expected))
      << what << ": " << actual << " against " << expected;
}

// Spells the place as the fixture does, "mean 2 3", so that a failure can be looked up there.
// Indices count from 1, which leaves j = 0 free to mean that there is no second index.
std::string where(const std::string& key, int i, int j = 0) {
  return key + " " + std::to_string(i) + (j ? " " + std::to_string(j) : "");
}

struct ReferenceCase {
  const char* fixture;
  const char* data;
  std::vector<std::string> variables;
  PriorKind priors;
  // One prior per group in order of first appearance, for PriorKind::given; the cases with other
  // kinds leave it empty.
  std::vector<double> given;
  const char* test;  // classified by the rule, or nothing
};

// GoogleTest finds this by argument-dependent lookup and names the fixture in its messages;
// without it the parameter would be printed as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.fixture; }

class AgainstR : public ::testing::TestWithParam<ReferenceCase> {};

// One fitted rule feeds the classification functions, the canonical functions and the classifier,
// and the results of each are compared with the fixture. Code indices start at 0 and fixture
// indices at 1, hence the + 1 in each lookup.
TEST_P(AgainstR, RuleCanonicalFunctionsPosteriorsAndTables) {
  const ReferenceCase& c = GetParam();
  const Table t = readTable(c.data);
  // Lookups go through at(), which throws for a missing key or index, so an incomplete fixture
  // fails the test instead of supplying zeros.
  const Numbers r = readNumbers(c.fixture);
  const int g = static_cast<int>(t.labels.size());
  const Fit fit = fitRule(t.records(), {t.columnsNamed(c.variables), g, c.priors, c.given});
  ASSERT_EQ(fit.status, FitStatus::ok);
  const LinearRule& rule = fit.rule;
  const int p = rule.variables;
  for (int h = 0; h < g; ++h)
    for (int j = 0; j < p; ++j)
      expectNear(rule.mean(h, j), r.at("mean").at({h + 1, j + 1}), where("mean", h + 1, j + 1));
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j)
      expectNear(rule.covariance[i * p + j], r.at("covariance").at({i + 1, j + 1}), where("covariance", i + 1, j + 1));

  // Coefficients are stored group by group, p to a group: with p = 4, variable 2 of group 1 is at
  // 1 * 4 + 2 = 6.
  const ClassificationFunctions f = classificationFunctions(rule);
  for (int h = 0; h < g; ++h) {
    for (int j = 0; j < p; ++j)
      expectNear(f.coefficients[h * p + j], r.at("coefficient").at({h + 1, j + 1}), where("coefficient", h + 1, j + 1));
    expectNear(f.constants[h], r.at("constant").at({h + 1}), where("constant", h + 1));
  }

  // These arrays have one row per variable (centroids one per group) and one column per function,
  // so the stride is k.count. Values are compared with their signs: a function pointing the
  // opposite way would separate the groups equally well but fail here.
  const CanonicalFunctions k = canonicalFunctions(rule);
  // Has to hold before the loop, since a different count would shift the positions read from the
  // flattened arrays.
  ASSERT_EQ(k.count, static_cast<int>(r.at("eigenvalue").size()));
  for (int m = 0; m < k.count; ++m) {
    expectNear(k.eigenvalues[m], r.at("eigenvalue").at({m + 1}), where("eigenvalue", m + 1));
    for (int j = 0; j < p; ++j) {
      expectNear(k.raw[j * k.count + m], r.at("raw").at({j + 1, m + 1}), where("raw", j + 1, m + 1));
      expectNear(k.standardized[j * k.count + m], r.at("standardized").at({j + 1, m + 1}),
                 where("standardized", j + 1, m + 1));
      expectNear(k.structure[j * k.count + m], r.at("structure").at({j + 1, m + 1}), where("structure", j + 1, m + 1));
    }
    for (int h = 0; h < g; ++h)
      expectNear(k.centroids[h * k.count + m], r.at("centroid").at({h + 1, m + 1}), where("centroid", h + 1, m + 1));
  }

  // The same classifier serves both kinds of call in turn for each record, so a leave-one-out that
  // disturbed its state would show in the posteriors of the next record.
  Classifier classifier(rule);
  Confusion resubstitution(g), leaveOneOut(g);
  std::vector<double> posterior(g);
  for (std::size_t i = 0; i < t.rows(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // classify returns the assigned group and also fills `posterior`, which the loop below checks.
    // The next call overwrites the buffer, so the check cannot be moved behind it.
    resubstitution.add(t.group[i], classifier.classify(t.records().record(i), posterior.data()));
    for (int h = 0; h < g; ++h)
      expectNear(posterior[h], r.at("posterior").at({n, h + 1}), where("posterior", n, h + 1));
    int assigned = -1;
    ASSERT_EQ(classifier.classifyWithout(t.records().record(i), t.group[i], posterior.data(), assigned),
              LeaveOneOut::ok);
    leaveOneOut.add(t.group[i], assigned);
    for (int h = 0; h < g; ++h)
      expectNear(posterior[h], r.at("loo_posterior").at({n, h + 1}), where("loo_posterior", n, h + 1));
  }
  for (int h = 0; h < g; ++h)
    for (int m = 0; m < g; ++m) {
      // Counts are whole numbers that a double holds exactly, so they are compared without a
      // tolerance. The first index is the actual group, the second the assigned one.
      EXPECT_EQ(resubstitution.count(h, m), r.at("resubstitution").at({h + 1, m + 1})) << h << " " << m;
      EXPECT_EQ(leaveOneOut.count(h, m), r.at("leave_one_out").at({h + 1, m + 1})) << h << " " << m;
    }

  if (c.test == nullptr) return;
  // The rule's columns were looked up in the training table, so this file must have its columns in
  // the same order. Its labels are numbered by their own first appearance and may differ from the
  // rule's groups, which is why posteriors alone are compared here.
  const Table test = readTable(c.test);
  for (std::size_t i = 0; i < test.rows(); ++i) {
    classifier.classify(test.records().record(i), posterior.data());
    const int n = static_cast<int>(i) + 1;
    for (int h = 0; h < g; ++h)
      expectNear(posterior[h], r.at("test_posterior").at({n, h + 1}), where("test_posterior", n, h + 1));
  }
}

// A further case needs a fixture holding each key the test reads, including posteriors for each
// record, and test_posterior as well if a test table is named. The second case takes two columns
// from the middle of the table, so it also covers the selection of variables.
INSTANTIATE_TEST_SUITE_P(Rule, AgainstR,
                         ::testing::Values(ReferenceCase{"rule_iris.txt",
                                                         "iris.csv",
                                                         {"sepal_length", "sepal_width", "petal_length", "petal_width"},
                                                         PriorKind::equal,
                                                         {},
                                                         nullptr},
                                           ReferenceCase{"rule_iris_priors.txt",
                                                         "iris.csv",
                                                         {"sepal_width", "petal_length"},
                                                         PriorKind::given,
                                                         {0.5, 0.3, 0.2},
                                                         nullptr},
                                           ReferenceCase{"rule_pima.txt",
                                                         "pima_train.csv",
                                                         {"npreg", "glu", "bp", "skin", "bmi", "ped", "age"},
                                                         PriorKind::proportional,
                                                         {},
                                                         "pima_test.csv"}));

// Three groups of random records (fixed seed), four variables.
Table randomTable(unsigned seed, const std::vector<int>& sizes) {
  // The standard fixes the output of mt19937 for a seed but not the algorithm of
  // normal_distribution, so the values can differ between standard libraries. Tests must not
  // depend on particular numbers from this table.
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Table t;
  t.names = {"a", "b", "c", "d"};
  for (std::size_t h = 0; h < sizes.size(); ++h) {
    t.labels.push_back("g" + std::to_string(h));
    for (int i = 0; i < sizes[h]; ++i) {
      // Drawn once per record and added to its four variables, which correlates them: each has
      // variance 0.25 + 1 = 1.25 within a group and each pair covariance 0.25, a correlation of
      // 0.2.
      const double shared = normal(random);
      // Moves the group means apart in opposite directions: group 2 is shifted by 0.8 * 2 * -0.5 =
      // -0.8 in a and c and by 1.6 in b and d.
      for (int j = 0; j < 4; ++j) t.values.push_back(0.5 * shared + normal(random) + 0.8 * h * (j % 2 ? 1 : -0.5));
      t.group.push_back(static_cast<int>(h));
    }
  }
  return t;
}

// Builds a new classifier on each call, so nothing carries over from one record to the next.
// `record` is a whole row of the table, from which the rule picks its columns.
std::vector<double> posteriorsOf(const LinearRule& rule, const double* record) {
  Classifier classifier(rule);
  std::vector<double> posterior(static_cast<std::size_t>(rule.groups));
  classifier.classify(record, posterior.data());
  return posterior;
}

TEST(Rule, LeaveOneOutIsTheRuleRefittedWithoutTheRecord) {
  const Table t = randomTable(5, {9, 12, 7});
  // Proportional priors make the refit sensitive to the group sizes: without a record of group 0
  // they would become 8/27, 12/27 and 7/27 instead of 9/28, 12/28 and 7/28.
  const RuleRequest request{{0, 1, 2, 3}, 3, PriorKind::proportional, {}};
  const Fit fit = fitRule(t.records(), request);
  ASSERT_EQ(fit.status, FitStatus::ok);
  Classifier classifier(fit.rule);
  for (std::size_t i = 0; i < t.rows(); ++i) {
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < t.rows(); ++k)
      if (k != i) others.push_back(k);
    // Shares the values and groups of t and replaces just the selection, so `others` has to live
    // until the refit is done.
    Records without = t.records();
    without.rows = others.data();
    without.count = others.size();
    // The priors of the whole training set are kept.
    const Fit refit = fitRule(without, {request.columns, 3, PriorKind::given, fit.rule.priors});
    ASSERT_EQ(refit.status, FitStatus::ok);
    const std::vector<double> expected = posteriorsOf(refit.rule, t.records().record(i));
    std::vector<double> posterior(3);
    int assigned = -1;
    ASSERT_EQ(classifier.classifyWithout(t.records().record(i), t.group[i], posterior.data(), assigned),
              LeaveOneOut::ok);
    for (int h = 0; h < 3; ++h) EXPECT_NEAR(posterior[h], expected[h], 1e-12) << i << " " << h;
    // max_element returns the first of equal values whereas classify assigns the later group; the
    // comparison relies on random records not producing an exact tie.
    EXPECT_EQ(assigned, static_cast<int>(std::max_element(expected.begin(), expected.end()) - expected.begin()));
  }
}

TEST(Rule, ATrainingSetPickedByRowsIsFittedAsItsCopy) {
  const Table t = randomTable(9, {10, 10, 10});
  std::vector<std::size_t> rows;
  Table copy = t;
  copy.values.clear();
  copy.group.clear();
  // Takes rows 0, 3, ..., 27: four records of the first group and three of each of the others, so
  // no group is left empty.
  for (std::size_t i = 0; i < t.rows(); i += 3) {
    rows.push_back(i);
    copy.values.insert(copy.values.end(), t.values.begin() + 4 * i, t.values.begin() + 4 * i + 4);
    copy.group.push_back(t.group[i]);
  }
  Records picked = t.records();
  picked.rows = rows.data();
  picked.count = rows.size();
  // Columns out of their table order, so that picking rows and picking variables are tested
  // together.
  const RuleRequest request{{3, 1}, 3, PriorKind::equal, {}};
  const Fit a = fitRule(picked, request), b = fitRule(copy.records(), request);
  ASSERT_EQ(a.status, FitStatus::ok);
  ASSERT_EQ(b.status, FitStatus::ok);
  // Compared to the bit, which requires both fits to go through the records in the same order with
  // the same arithmetic.
  EXPECT_EQ(a.rule.factor, b.rule.factor);
  EXPECT_EQ(a.rule.centredMeans, b.rule.centredMeans);
  // Covers the whole table, including the records that neither fit has seen.
  for (std::size_t i = 0; i < t.rows(); ++i)
    EXPECT_EQ(posteriorsOf(a.rule, t.records().record(i)), posteriorsOf(b.rule, t.records().record(i)));
}

TEST(Rule, AStoredRuleCompletedGivesTheFittedPosteriors) {
  const Table t = readTable("iris.csv");
  const Fit fit = fitRule(t.records(), {{0, 1, 2, 3}, 3, PriorKind::equal, {}});
  ASSERT_EQ(fit.status, FitStatus::ok);
  // Receives the stored quantities alone. The factor is left unset, so the equality below shows
  // that completeRule derives it from the covariance, with the same result as the fit.
  LinearRule parts;
  parts.variables = 4;
  parts.groups = 3;
  parts.columns = fit.rule.columns;
  parts.records = fit.rule.records;
  parts.groupSizes = fit.rule.groupSizes;
  parts.priors = fit.rule.priors;
  parts.origin = fit.rule.origin;
  parts.centredMeans = fit.rule.centredMeans;
  parts.covariance = fit.rule.covariance;
  const Fit completed = completeRule(parts);
  ASSERT_EQ(completed.status, FitStatus::ok);
  EXPECT_EQ(completed.rule.factor, fit.rule.factor);
  for (std::size_t i = 0; i < t.rows(); ++i)
    EXPECT_EQ(posteriorsOf(completed.rule, t.records().record(i)), posteriorsOf(fit.rule, t.records().record(i)));
}

// A variable in units 2^k times larger changes nothing, to the bit; in
// any other units, or offset by 1e8 standard deviations, nothing a report
// prints.
TEST(Rule, UnitsAndOffsetsDoNotChangeThePosteriors) {
  const Table t = readTable("iris.csv");
  const RuleRequest request{{0, 1, 2, 3}, 3, PriorKind::equal, {}};
  const Fit fit = fitRule(t.records(), request);
  ASSERT_EQ(fit.status, FitStatus::ok);
  // Works on a copy, so t stays the common reference. The 4 is the number of columns in a row.
  const auto changed = [&](int column, double factor, double offset) {
    Table u = t;
    for (std::size_t i = 0; i < u.rows(); ++i) u.values[i * 4 + column] = u.values[i * 4 + column] * factor + offset;
    return u;
  };
  // Multiplying by 2^10 changes just the exponent of a double and is exact, while 1e3 rounds. Near
  // 5e7 doubles are 2^-27, about 7.5e-9, apart, so the offset loses digits of the data itself;
  // this is why its tolerance below is 1e-6 and not 1e-12.
  const Table powers = changed(2, 0x1p10, 0), thousand = changed(1, 1e3, 0), offset = changed(0, 1, 5e7);
  const Fit byPowers = fitRule(powers.records(), request), byThousand = fitRule(thousand.records(), request),
            byOffset = fitRule(offset.records(), request);
  ASSERT_EQ(byPowers.status, FitStatus::ok);
  ASSERT_EQ(byThousand.status, FitStatus::ok);
  ASSERT_EQ(byOffset.status, FitStatus::ok);
  EXPECT_EQ(byPowers.rule.conditioning, fit.rule.conditioning);
  for (std::size_t i = 0; i < t.rows(); ++i) {
    const std::vector<double> expected = posteriorsOf(fit.rule, t.records().record(i));
    EXPECT_EQ(posteriorsOf(byPowers.rule, powers.records().record(i)), expected);
    const std::vector<double> a = posteriorsOf(byThousand.rule, thousand.records().record(i)),
                              b = posteriorsOf(byOffset.rule, offset.records().record(i));
    for (int h = 0; h < 3; ++h) {
      EXPECT_NEAR(a[h], expected[h], 1e-12);
      EXPECT_NEAR(b[h], expected[h], 1e-6);
    }
  }
  // Three groups and four variables give min(3 - 1, 4) = 2 functions. The ratio makes the
  // tolerance relative, whatever the size of each eigenvalue.
  const CanonicalFunctions k = canonicalFunctions(fit.rule), kOffset = canonicalFunctions(byOffset.rule);
  for (int m = 0; m < 2; ++m) EXPECT_NEAR(kOffset.eigenvalues[m] / k.eigenvalues[m], 1.0, 1e-6);
}

// Whatever a record's values, its distances to the group means have a
// range to be squared in: posteriors, never an undefined number.
TEST(Rule, ARecordFarOutsideTheDataStillHasPosteriors) {
  const Table t = readTable("iris.csv");
  const Fit fit = fitRule(t.records(), {{0, 1, 2, 3}, 3, PriorKind::equal, {}});
  ASSERT_EQ(fit.status, FitStatus::ok);
  // The square of 1e200 already exceeds the largest double, about 1.8e308, and the difference of
  // 1.7e308 and -1.7e308 overflows even before squaring. The last record is extreme in one
  // variable alone.
  for (const std::vector<double>& record :
       {std::vector<double>{1e300, 1e300, 1e300, 1e300}, {-1.7e308, 1.7e308, -1.7e308, 1.7e308}, {5, 3, 1e200, 0.2}}) {
    const std::vector<double> posterior = posteriorsOf(fit.rule, record.data());
    double sum = 0;
    for (double v : posterior) {
      EXPECT_TRUE(std::isfinite(v));
      sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(Rule, EqualPosteriorsAssignTheLaterGroup) {
  // One variable, three groups of means 1, 5 and 9 and a pooled variance
  // of 1, so that every step is exact: a record at 3 is as far from the
  // first two means, one at 7 from the last two, to the bit.  The later
  // group takes the tie, as in the hit-rate search, where a score exactly
  // at the cut counts for group two.
  const std::vector<double> values = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  // Each group's squared deviations sum to 1 + 0 + 1 = 2, together 6, and 9 records less 3 groups
  // leave a divisor of 6, hence the variance of 1. A record at 3 has squared distances 4, 4 and
  // 36.
  const std::vector<int> group = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  const Records records{values.data(), 1, group.data(), values.size(), nullptr};
  const Fit fit = fitRule(records, {{0}, 3, PriorKind::equal, {}});
  ASSERT_EQ(fit.status, FitStatus::ok);
  Classifier classifier(fit.rule);
  std::vector<double> posterior(3);
  for (const auto& [x, later] : {std::pair{3.0, 1}, std::pair{7.0, 2}}) {
    EXPECT_EQ(classifier.classify(&x, posterior.data()), later) << x;
    // Without this check a rounding error in favour of the later group would pass for the tie
    // rule.
    EXPECT_EQ(posterior[static_cast<std::size_t>(later - 1)], posterior[static_cast<std::size_t>(later)]) << x;
  }
}

TEST(Rule, ASingularSubsetIsRefusedWhateverTheOrderOfItsVariables) {
  Table t = randomTable(3, {8, 9, 10});
  // Makes 2a - c - d = 0 in each record up to rounding, so the singularity has to be recognised by
  // a threshold and not by an exact zero.
  for (std::size_t i = 0; i < t.rows(); ++i) t.values[i * 4 + 2] = 2 * t.values[i * 4 + 0] - t.values[i * 4 + 3];
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}}) {
    const Fit fit = fitRule(t.records(), {order, 3, PriorKind::equal, {}});
    ASSERT_EQ(fit.status, FitStatus::singular);
    // `dependence` is indexed by position in the request, so order[j] leads back to the column.
    // The test works both ways: a, c and d must exceed 0.1 and b must not.
    EXPECT_LE(fit.conditioning, singularRatio);
    // The dependence is among a, c and d, not b.
    for (std::size_t j = 0; j < order.size(); ++j)
      EXPECT_EQ(std::fabs(fit.dependence[j]) > 0.1, order[j] != 1) << order[j];
  }
  // Leaving out c removes the dependence, and the same records can be fitted.
  EXPECT_EQ(fitRule(t.records(), {{0, 1, 3}, 3, PriorKind::equal, {}}).status, FitStatus::ok);
  // A variable with one value in each group.
  for (std::size_t i = 0; i < t.rows(); ++i) t.values[i * 4 + 1] = 0.1 * t.group[i];
  // 0.1 has no exact binary form, so a group mean may differ from its equal values by a rounding
  // error; the variable must still be reported as constant. The 1 expected below is both its
  // column and its position in the request.
  const Fit constant = fitRule(t.records(), {{0, 1}, 3, PriorKind::equal, {}});
  EXPECT_EQ(constant.status, FitStatus::constantVariable);
  EXPECT_EQ(constant.variable, 1);
}

TEST(Rule, ARecordWhoseRemovalLeavesNoRuleHasNoLeaveOneOutPosteriors) {
  // The second variable varies only through the fourth record; the third
  // group has a single record.
  Table t;
  t.names = {"x", "y"};
  t.labels = {"a", "b", "c"};
  // Pairs (x, y). Without (0.5, 1) y is 0 throughout the first two groups, and the lone record
  // (20, 3) is its own group mean, so y has no variation left within groups.
  t.values = {0, 0, 1, 0, 2, 0, 0.5, 1, 5, 0, 6, 0, 8, 0, 9, 0, 20, 3};
  t.group = {0, 0, 0, 0, 1, 1, 1, 1, 2};
  const Fit fit = fitRule(t.records(), {{0, 1}, 3, PriorKind::equal, {}});
  ASSERT_EQ(fit.status, FitStatus::ok);
  Classifier classifier(fit.rule);
  // The -1 values are markers: the checks below show that a refused call writes neither the
  // posteriors nor the assigned group.
  std::vector<double> posterior(3, -1.0);
  int assigned = -1;
  EXPECT_EQ(classifier.classifyWithout(t.records().record(3), 0, posterior.data(), assigned),
            LeaveOneOut::singularWithout);
  EXPECT_EQ(classifier.classifyWithout(t.records().record(8), 2, posterior.data(), assigned),
            LeaveOneOut::onlyRecordOfGroup);
  EXPECT_EQ(posterior, std::vector<double>(3, -1.0));
  EXPECT_EQ(assigned, -1);
  // Works after two refusals on the same classifier, since without the first record y still varies
  // in its group through (0.5, 1).
  EXPECT_EQ(classifier.classifyWithout(t.records().record(0), 0, posterior.data(), assigned), LeaveOneOut::ok);
}

}  // namespace
}  // namespace engines::rule
