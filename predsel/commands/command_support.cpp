/*
 * Holds the steps the commands share around their own work: checks of output paths and picture
 * options before it, the note that a search will take long, and the common parts of the JSON
 * documents. The checks return normally or throw, so a command can run them first and stop before
 * any computing. The JSON helpers build values for the caller to extend and write.
 */
#include "predsel/commands/command_support.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "about/about.h"
#include "predsel/command_error.h"
#include "predsel/output/output_file.h"
#include "predsel/output/output_paths.h"
#include "predsel/output/progress_bar.h"

namespace predsel {

void checkOutputs(const OutputOptions& output, const std::vector<std::string>& others,
                  const std::vector<std::string>& inputs) {
  // The report path goes in even when empty; the other paths are optional and skipped if empty.
  std::vector<std::string> paths = {output.report};
  for (const std::string& path : {output.csv, output.json, output.plot})
    if (!path.empty()) paths.push_back(path);
  for (const std::string& path : others)
    if (!path.empty()) paths.push_back(path);
  // An unusable picture format is reported before any trouble with the paths.
  if (!output.plot.empty()) checkPicture(output.plot, "--plot");
  checkOutputPaths(paths, output.force, inputs);
}

// Two separate checks: the name must give a known format, and that format must be drawable.
PictureFormat checkPicture(const std::string& path, const std::string& option) {
  const PictureFormat format = pictureFormatOf(path, option);
  checkPictureFormat(format);
  return format;
}

// Goes through all the pictures before judging --title, --size and --dpi, because one suitable
// picture is enough for an option to apply.
void checkPictureOptions(const PictureOptions& options, const std::vector<PictureRequest>& pictures) {
  bool any = false, png = false;
  std::string names;
  for (const PictureRequest& picture : pictures) {
    // Collected before the skip below, so that the messages name every picture option, asked or
    // not.
    names += (names.empty() ? "" : " or ") + picture.option;
    if (picture.path.empty()) continue;
    any = true;
    const PictureFormat format = pictureFormatOf(picture.path, picture.option);
    png = png || format == PictureFormat::png;
    checkPictureSize(format, picture.usual, options, picture.option);
  }
  // An empty title and a width of 0 mean not given. If both options are given without a picture,
  // the message names --title.
  const char* given = !options.title.empty() ? "--title" : options.size.width > 0 ? "--size" : nullptr;
  if (given != nullptr && !any)
    throw CommandError::usage(std::string(given) + " is for a picture, and none is asked (" + names + ")");
  // With an SVG as the only picture, --title passes the test above but --dpi is refused here.
  if (options.dpi > 0 && !png)
    throw CommandError::usage("--dpi is the resolution of a PNG picture, and none is asked (" + names +
                              " with a name ending in .png)");
}

// Two groups read as "a (20) against b (30)", three or more as a list with commas.
std::string pictureDataLine(const LoadedData& loaded) {
  const GroupedData& d = loaded.data;
  std::string line = d.source + ": " + d.groupColumn + " ";
  for (std::size_t g = 0; g < d.groupCount(); ++g) {
    if (g > 0) line += d.groupCount() == 2 ? " against " : ", ";
    line += d.groupLabels[g] + " (" + std::to_string(d.groupSizes[g]) + ")";
  }
  return line;
}

std::string longSearchNote(std::uint64_t count, const std::string& noun, double seconds) {
  if (seconds < 10.0) return "";
  return "predsel: evaluating " + std::to_string(count) + " " + noun + ", about " + ProgressBar::clock(seconds) +
         " on this machine\n";
}

// A short search gives an empty note, and then nothing is written. Standard error keeps the note
// out of results sent to standard output.
void announceLongSearch(std::uint64_t count, const std::string& noun, double seconds) {
  const std::string line = longSearchNote(count, noun, seconds);
  if (line.empty()) return;
  writeAll(STDERR_FILENO, line);
}

// Variable numbers count from 1, so number 1 is element 0; a 0 here would index out of range.
nlohmann::ordered_json namesJson(const std::vector<std::string>& variables, const std::vector<int>& numbers) {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (int v : numbers) names.push_back(variables[static_cast<std::size_t>(v - 1)]);
  return names;
}

// Taken by value and moved in, so a caller that passes a temporary pays for no copy. Keys the
// caller adds later come after these three.
nlohmann::ordered_json jsonDocumentHead(const std::string& command, nlohmann::ordered_json data) {
  nlohmann::ordered_json doc;
  doc["program"] = about::versionLine("predsel");
  doc["command"] = command;
  doc["data"] = std::move(data);
  return doc;
}

nlohmann::ordered_json dataJson(const LoadedData& loaded) {
  const GroupedData& d = loaded.data;
  nlohmann::ordered_json data;
  data["file"] = d.source;
  data["delimiter"] = std::string(delimiterName(loaded.delimiter));
  data["decimal_mark"] = std::string(decimalMarkName(d.decimalMark));
  data["records_read"] = d.recordsRead;
  data["records_used"] = d.recordCount();
  // Starts as an explicit object so that it is written as {} rather than null when nothing was
  // left out.
  nlohmann::ordered_json missing = nlohmann::ordered_json::object();
  for (const ColumnCount& c : d.missingByColumn) missing[c.name] = c.records;
  data["left_out_missing"] = {{"records", d.leftOutMissing}, {"by_column", missing}};
  nlohmann::ordered_json other = nlohmann::ordered_json::object();
  for (const LabelCount& l : d.leftOutOtherGroups) other[l.label] = l.records;
  data["left_out_other_groups"] = other;
  data["group_column"] = d.groupColumn;
  nlohmann::ordered_json groups = nlohmann::ordered_json::array();
  for (std::size_t g = 0; g < d.groupCount(); ++g)
    groups.push_back({{"label", d.groupLabels[g]}, {"size", d.groupSizes[g]}});
  data["groups"] = groups;
  data["variables"] = d.variables;
  return data;
}

}  // namespace predsel
