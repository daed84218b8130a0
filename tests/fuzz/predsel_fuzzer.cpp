// predsel's whole run on arbitrary data: the first byte chooses the search
// (hit rate, all subsets, exchange, the rule), the rest is the data file,
// whose last header name is taken as the group column.  Every run must end
// with exit status 0, 1 or 2, one line beginning "predsel" on standard
// error when it is not 0 (besides notices, lines beginning
// "predsel: note: "), and otherwise its reports written, with no undefined
// number among the results; a rule's model must then classify the same
// file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "predsel/program.h"

namespace {

std::string folder;

std::string fileText(const std::string& name) {
  std::ifstream in(folder + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last name of the header line, quotes and blanks taken off.
std::string lastHeaderName(const std::string& data, std::size_t& columns) {
  const std::string header = data.substr(0, data.find('\n'));
  columns = 1;
  std::size_t last = 0;
  for (std::size_t k = 0; k < header.size(); ++k)
    if (header[k] == ',') {
      ++columns;
      last = k + 1;
    }
  std::string name = header.substr(last);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '"')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.erase(0, 1);
  return name;
}

// Every number of the JSON document is a number: an undefined or infinite
// result would be null there.  The nulls allowed are the exchange search's
// F ratio when the next variable leaves no error variance (F is then
// infinite, and its probability 0), its F ratio and probabilities when
// no variable is left that can enter the subset, the same for the
// F-to-enter of that variable, which also has none when no error degree of
// freedom is left, and the group of a record classify finds without one
// (texts, not numbers).
bool undefinedNumber(const nlohmann::json& value, const std::string& key = "") {
  if (value.is_null())
    return key != "f_ratio" && key != "p_value" && key != "p_approximation" && key != "next_variable" &&
           key.rfind("f_to_enter", 0) != 0 && key != "group" && key != "group_column";
  if (value.is_number_float() && !std::isfinite(value.get<double>())) return true;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (undefinedNumber(it.value(), it.key())) return true;
  }
  if (value.is_array())
    for (const auto& element : value)
      if (undefinedNumber(element, key)) return true;
  return false;
}

// Standard error without the notices.
std::string withoutNotices(const std::string& text) {
  std::string kept;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("predsel: note: ", 0) != 0) kept += line + (in.eof() ? "" : "\n");
  return kept;
}

// One run of predsel, standard error caught: its exit status, after the
// checks every run must pass.
int runOne(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const int saved = dup(2);
  const int error = open("error.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(error, 2);
  close(error);
  const int status = predsel::run(static_cast<int>(argv.size()), argv.data());
  dup2(saved, 2);
  close(saved);
  const std::string message = withoutNotices(fileText("error.txt"));
  if (status != 0 && status != 1 && status != 2) std::abort();
  if (status == 0 && !message.empty()) std::abort();
  if (status != 0 && (message.empty() || message.rfind("predsel", 0) != 0 || message.back() != '\n' ||
                      message.find('\n') != message.size() - 1))
    std::abort();
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (folder.empty()) {
    char pattern[] = "/tmp/predsel-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    if (chdir(folder.c_str()) != 0) std::abort();
  }
  if (size < 1) return 0;
  const std::string data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::size_t columns = 0;
  const std::string group = lastHeaderName(data, columns);
  // More variables would make one input take seconds.
  if (columns > 7 || data.size() > 4000) return 0;
  {
    std::ofstream out(folder + "/data.csv", std::ios::binary);
    out << data;
  }
  for (const char* name : {"report.txt", "out.csv", "out.json", "error.txt", "scores.csv", "model.json", "new.csv"})
    unlink(name);
  static const char* const commands[] = {"hitrate", "allsubsets", "exchange", "rule"};
  const std::string command = commands[bytes[0] % 4];
  std::vector<std::string> arguments = {"predsel",    command, "data.csv", "--group", group,     "-o",
                                        "report.txt", "--csv", "out.csv",  "--json",  "out.json"};
  if (command != "rule") arguments.insert(arguments.end(), {"--threads", "1", "--quiet"});
  if (command == "hitrate") arguments.insert(arguments.end(), {"--best-per-size", "3", "--subjects", "scores.csv"});
  if (command == "rule") arguments.insert(arguments.end(), {"--subjects", "scores.csv", "--model", "model.json"});
  const int status = runOne(arguments);
  if (status != 0) return 0;
  const nlohmann::json document = nlohmann::json::parse(fileText("out.json"));  // aborts when not JSON
  if (undefinedNumber(document)) std::abort();
  if (fileText("report.txt").empty() || fileText("out.csv").empty()) std::abort();
  if (command != "rule") return 0;
  // The records the rule was fitted to are records it can classify.
  if (runOne({"predsel", "classify", "model.json", "data.csv", "-o", "new.csv", "--format", "json"}) != 0) std::abort();
  if (undefinedNumber(nlohmann::json::parse(fileText("new.csv")))) std::abort();
  return 0;
}
