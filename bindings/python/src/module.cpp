// The extension module behind the Python package predsel: the searches
// called on the caller's arrays, each result handed back as the JSON the
// command writes (the package turns it into columns), the notices beside
// it.  Every search runs with the interpreter's lock released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "array_data.h"
#include "predsel/command_error.h"
#include "predsel/commands/allsubsets_json.h"
#include "predsel/commands/allsubsets_search.h"
#include "predsel/commands/classify_search.h"
#include "predsel/commands/exchange_json.h"
#include "predsel/commands/exchange_search.h"
#include "predsel/commands/hitrate_plan.h"
#include "predsel/commands/hitrate_report.h"
#include "predsel/commands/hitrate_search.h"
#include "predsel/commands/hitrate_validation.h"
#include "predsel/commands/rule_analysis.h"
#include "predsel/commands/rule_model.h"
#include "predsel/commands/rule_report.h"
#include "predsel/commands/validation_report.h"

namespace py = pybind11;

namespace predsel::python {

namespace {

using bindings::ArrayData;
using bindings::collectInto;
using bindings::foldsAsked;
using bindings::loadedDataOf;
using bindings::searchDataOf;

using Values = py::array_t<double, 0>;  // float64 in any layout; the package converts other types
using Codes = py::array_t<int, py::array::c_style | py::array::forcecast>;
using Places = py::array_t<std::size_t, py::array::c_style | py::array::forcecast>;

// The arrays and names of a call, read in place.
ArrayData arrayDataOf(const py::array& values, const Codes& group, const std::vector<std::string>& labels,
                      const std::vector<std::string>& variables, const Places& places, const std::string& source,
                      const std::string& groupColumn) {
  // Tests the element type without converting, since `values` is taken as a plain array and so
  // reaches this point uncopied. The cast to const double* below rests on this test, and the calls
  // of shape(1) and strides(1) on there being two dimensions.
  if (values.ndim() != 2 || !py::isinstance<Values>(values))
    throw CommandError::usage("the values must be a 2-D array of float64");
  ArrayData data;
  data.source = source;
  data.groupColumn = groupColumn;
  data.variables = variables;
  data.groupLabels = labels;
  data.records = static_cast<std::size_t>(values.shape(0));
  if (static_cast<std::size_t>(values.shape(1)) != variables.size())
    throw CommandError::usage("the values have " + std::to_string(values.shape(1)) + " columns and " +
                              std::to_string(variables.size()) + " names");
  if (static_cast<std::size_t>(group.size()) != data.records || static_cast<std::size_t>(places.size()) != data.records)
    throw CommandError::usage("the groups are not one per record");
  data.values = static_cast<const double*>(values.data());
  // NumPy counts strides in bytes, ArrayData in doubles. A row-major array of 3 columns has
  // strides 24 and 8, which become 3 and 1; an array viewed with its rows reversed gives a
  // negative record stride.
  data.recordStride = values.strides(0) / static_cast<py::ssize_t>(sizeof(double));
  data.variableStride = values.strides(1) / static_cast<py::ssize_t>(sizeof(double));
  // Codes and places are copied, but the values stay in the caller's array, so the result is good
  // only while that array lives. The binding functions use it within the call, whose arguments
  // hold the array.
  data.group.assign(group.data(), group.data() + data.records);
  data.places.assign(places.data(), places.data() + data.records);
  // The group sizes are later counted by indexing with these codes, without a further check, so a
  // code outside the labels has to be refused here.
  for (int g : data.group)
    if (g < 0 || static_cast<std::size_t>(g) >= labels.size()) throw CommandError::usage("a group code out of range");
  return data;
}

// Writes compact JSON with non-ASCII characters kept as they are. Names come from the caller and
// may hold bytes that are not UTF-8; the replace handler puts a replacement character there, where
// the default handler would throw after the whole search had run.
std::string dumped(const nlohmann::ordered_json& doc) {
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Builds Python objects, so it must run with the interpreter's lock held; the searches call it
// after the block that releases the lock has closed. The JSON has to be valid UTF-8 to become a
// Python string.
py::dict answer(std::string json, const std::vector<std::string>& notices) {
  py::dict out;
  out["json"] = py::str(json);
  out["notices"] = notices;
  return out;
}

py::dict exchange(const py::array& values, const Codes& group, const std::vector<std::string>& labels,
                  const std::vector<std::string>& variables, const Places& places, const std::string& source,
                  const std::string& groupColumn, int minSize, int maxSize, const std::vector<std::string>& order,
                  bool exact, int threads) {
  const ArrayData data = arrayDataOf(values, group, labels, variables, places, source, groupColumn);
  ExchangeOptions options;
  options.minSize = minSize;
  options.maxSize = maxSize;
  options.order = order;
  options.exact = exact;
  options.threads = threads;
  std::vector<std::string> notices;
  std::string json;
  {
    // Until this block ends no Python object may be created or changed, which is why the arguments
    // were turned into C++ values first and the JSON leaves as a std::string. An exception also
    // takes the lock back on its way out, before it is translated. The values are still read from
    // the caller's array here, so another thread must not write to it meanwhile.
    py::gil_scoped_release released;
    std::vector<std::size_t> sizes;
    const SearchData view = searchDataOf(data, sizes);
    // The matrices are built before the search starts, so their notices come first in the shared
    // list. Both sinks refer to `notices`, which therefore lives outside the block.
    const ExchangeResult result =
        searchExchange(exchangeMatricesOf(view, collectInto(notices)), options, collectInto(notices));
    nlohmann::ordered_json doc = exchangeResultJson(result);
    // The key is present only when the search stopped, so a reader must test for it and not expect
    // an empty value.
    if (result.stopped()) doc["stopped"] = exchangeEndNote(result.end);
    json = dumped(doc);
  }
  return answer(std::move(json), notices);
}

py::dict allsubsets(const py::array& values, const Codes& group, const std::vector<std::string>& labels,
                    const std::vector<std::string>& variables, const Places& places, const std::string& source,
                    const std::string& groupColumn, int best, int minSize, int maxSize,
                    const std::vector<std::string>& forced, const std::string& method, int threads, int folds,
                    int repeats, std::uint64_t seed, const std::string& priors) {
  const std::optional<engines::validation::FoldPlan> asked = foldsAsked(folds, repeats, seed);
  const ArrayData data = arrayDataOf(values, group, labels, variables, places, source, groupColumn);
  AllSubsetsOptions options;
  options.best = best;
  options.minSize = minSize;
  options.maxSize = maxSize;
  options.forced = forced;
  options.method = method;
  options.threads = threads;
  std::vector<std::string> notices;
  std::string json;
  {
    py::gil_scoped_release released;
    std::vector<std::size_t> sizes;
    const SearchData view = searchDataOf(data, sizes);
    const AllSubsetsPlan plan = planAllSubsets(view, options, collectInto(notices));
    // Stands between the plan and the search so that folds or priors that cannot be used fail
    // before the long work begins. The records are copied only when folds were asked for; the
    // search itself reads the view.
    const std::optional<bindings::LambdaValidation> validation = bindings::lambdaValidationOf(asked, data, priors);
    const AllSubsetsResult found = searchAllSubsets(view, plan);
    nlohmann::ordered_json doc = allSubsetsResultJson(found);
    // The validation takes the finished search's result, so it can only run now. Its JSON is given
    // the variable names from the call, and without folds the key is left out.
    if (validation) doc["validation"] = validationJson(validation->of(found), data.variables);
    json = dumped(doc);
  }
  return answer(std::move(json), notices);
}

py::dict hitrate(const py::array& values, const Codes& group, const std::vector<std::string>& labels,
                 const std::vector<std::string>& variables, const Places& places, const std::string& source,
                 const std::string& groupColumn, const std::vector<std::string>& forced, const std::string& priors,
                 int best, int bestPerSize, int maxSize, int threads, int folds, int repeats, std::uint64_t seed) {
  const std::optional<engines::validation::FoldPlan> asked = foldsAsked(folds, repeats, seed);
  const ArrayData data = arrayDataOf(values, group, labels, variables, places, source, groupColumn);
  HitRateOptions options;
  options.forced = forced;
  options.priors = priors;
  options.best = best;
  options.bestPerSize = bestPerSize;
  options.maxSize = maxSize;
  options.threads = threads;
  std::vector<std::string> notices;
  std::string json;
  {
    py::gil_scoped_release released;
    // The engine reads the values variable by variable, from a copy it
    // makes of the records (hitRateDataOf).
    const LoadedData loaded = loadedDataOf(data);
    const HitRatePlan plan = planHitRates(loaded.data, options, collectInto(notices));
    std::optional<engines::validation::FoldPlan> validated;
    // The fold plan is settled against the loaded records before the search, so a request that
    // does not fit them costs no search time.
    if (asked) validated = hitRateFoldPlan(*asked, loaded.data);
    const std::optional<HitRateResult> found = searchHitRates(loaded.data, plan.settings);
    // An empty result is turned into an error here, because the validation and the report below
    // both dereference it.
    if (!found) throw CommandError::failed("the search gave no result");
    std::optional<SelectionValidation> validation;
    if (validated) validation = validateByHits(loaded.data, plan.settings, plan.priors, *found, *validated);
    // The wording holds the addresses of `loaded` and `validation`, so both must stay alive and in
    // place until hitRateJson has returned. A null pointer stands for a call without folds.
    const HitRateWording wording{&loaded, plan.priors.said, plan.priors.byDefault, validation ? &*validation : nullptr};
    json = hitRateJson(*found, wording);
  }
  return answer(std::move(json), notices);
}

// Copies a flat row-by-row vector into a new NumPy array of its own, so the result does not depend
// on the C++ vector afterwards. With 3 columns, element 13 becomes row 4, column 1. The copy runs
// over the length of `values`, not the shape, so the two must agree: rows * columns elements. It
// needs the interpreter's lock.
template <class T>
py::array_t<T> matrixOf(const std::vector<T>& values, std::size_t rows, std::size_t columns) {
  py::array_t<T> out({rows, columns});
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

py::dict rule(const py::array& values, const Codes& group, const std::vector<std::string>& labels,
              const std::vector<std::string>& variables, const Places& places, const std::string& source,
              const std::string& groupColumn, const std::string& priors) {
  const ArrayData data = arrayDataOf(values, group, labels, variables, places, source, groupColumn);
  std::string json, model;
  // Declared outside the block because the NumPy arrays are filled from the analysis only after
  // the lock is held again.
  RuleAnalysis analysis;
  LoadedData loaded;
  {
    py::gil_scoped_release released;
    loaded = loadedDataOf(data);
    analysis = analyseRule(loaded, priors);
    json = ruleJsonDocument(analysis);
    model = ruleModelDocument(analysis);
  }
  const std::size_t n = data.records, g = analysis.groups();
  const std::size_t functions = static_cast<std::size_t>(analysis.canonical.count);
  // A rule call gathers no notices, so the list handed back is empty; the key is still there, as
  // in the searches' answers.
  py::dict out = answer(std::move(json), {});
  out["model"] = py::str(model);
  // matrixOf makes an n by 1 array, and ravel flattens it to one dimension, so that the package
  // gets one entry per record. The posteriors keep two dimensions, a row per record and a column
  // per group.
  out["assigned"] = matrixOf(analysis.assigned, n, 1).attr("ravel")();
  out["posteriors"] = matrixOf(analysis.posteriors, n, g);
  out["assigned_without"] = matrixOf(analysis.assignedWithout, n, 1).attr("ravel")();
  out["posteriors_without"] = matrixOf(analysis.posteriorsWithout, n, g);
  out["scores"] = matrixOf(analysis.scores, n, functions);
  return out;
}

// Reads the stored rule's text and hands back its names without classifying, so a caller can learn
// which predictors `classify` will count on. `name` goes along with the text as its source.
py::dict modelInfo(const std::string& text, const std::string& name) {
  const StoredRule stored = ruleModelOf(SourceText{name, text});
  py::dict out;
  out["variables"] = stored.variables;
  out["groups"] = stored.groups;
  out["group_column"] = stored.groupColumn;
  return out;
}

// Unlike the searches, this takes an array type that pybind11 converts to contiguous row-major
// doubles, copying when the caller's layout or element type differs. That is why the values can be
// passed on below as a bare pointer without strides. The rule's text is parsed anew on each call.
py::dict classify(const std::string& text, const std::string& name,
                  const py::array_t<double, py::array::c_style | py::array::forcecast>& values) {
  const StoredRule stored = ruleModelOf(SourceText{name, text});
  // The column count must equal the rule's predictors, since the pointer passed on carries no
  // width of its own. Only the number is compared: the order of the columns is up to the caller.
  if (values.ndim() != 2 || static_cast<std::size_t>(values.shape(1)) != stored.variables.size())
    throw CommandError::usage("the values must be a 2-D array of the rule's " +
                              std::to_string(stored.variables.size()) + " predictors");
  const std::size_t n = static_cast<std::size_t>(values.shape(0)), g = stored.groups.size();
  ClassifiedRecords c;
  {
    py::gil_scoped_release released;
    c = classifyRecords(stored.rule, values.data(), stored.variables.size(), n);
  }
  py::dict out;
  out["assigned"] = matrixOf(c.assigned, n, 1).attr("ravel")();
  out["posteriors"] = matrixOf(c.posteriors, n, g);
  out["groups"] = stored.groups;
  return out;
}

}  // namespace

}  // namespace predsel::python

PYBIND11_MODULE(_predsel, m) {
  using namespace predsel::python;
  namespace pyd = pybind11;
  m.doc() = "predsel's searches on arrays; use the package predsel, which prepares the arrays and the results";
  // Runs when a bound function throws. An exception that matches neither handler leaves the lambda
  // again, and pybind11 then tries its other translators, so std::exception and the like keep
  // their usual Python types.
  pyd::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const predsel::CommandError& e) {
      // Usage errors and failed searches alike reach Python as ValueError, told apart only by
      // their message.
      PyErr_SetString(PyExc_ValueError, e.message().c_str());
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError, "out of memory");
    }
  });
  // The functions are bound without argument names or defaults, so Python must pass each argument
  // by position. Changing the order of a function's parameters therefore breaks the package's
  // calls, with no complaint from the compiler.
  m.def("exchange", &exchange);
  m.def("allsubsets", &allsubsets);
  m.def("hitrate", &hitrate);
  m.def("rule", &rule);
  m.def("model_info", &modelInfo);
  m.def("classify", &classify);
}
