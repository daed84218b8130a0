// What the three commands share beyond the data: the output paths checked
// before the work, the number of threads, the note before a long search,
// and the JSON of the data and of variable names.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "predsel/commands/listed_subsets.h"
#include "predsel/commands/search_data.h"
#include "predsel/input/data_loading.h"
#include "predsel/pictures/plot_canvas.h"
#include "predsel/requests.h"

namespace predsel {

// The report, CSV, JSON and picture paths and any `others` (empty ones
// skipped) are new, or --force, none is one of the `inputs` (the files the
// run reads, "-" for standard input), and the picture can be drawn: checked
// before any work is done.
void checkOutputs(const OutputOptions& output, const std::vector<std::string>& others,
                  const std::vector<std::string>& inputs);

// The format of a picture's file, SVG, PNG or PDF by its name, checked to
// be drawable before any work is done; `option` names it in messages.
PictureFormat checkPicture(const std::string& path, const std::string& option);

// A picture a run may draw: its file (empty: not asked), the option that
// names it, and the picture's own size.
struct PictureRequest {
  std::string path;
  std::string option;
  PageSize usual;
};

// Before any work: --title, --size and --dpi have a picture to apply to
// (--dpi a PNG), and each PNG asked is of at most largestPngSide pixels a
// side at the size and resolution asked; usage errors otherwise.
void checkPictureOptions(const PictureOptions& options, const std::vector<PictureRequest>& pictures);

// The first line of a picture's title: the data file, the group column and
// the groups with their sizes.
std::string pictureDataLine(const LoadedData& loaded);

// The line that says how much a long search will evaluate and how long it
// may take, or nothing when the estimate is under ten seconds.
std::string longSearchNote(std::uint64_t count, const std::string& noun, double seconds);

// That line on standard error, if any.
void announceLongSearch(std::uint64_t count, const std::string& noun, double seconds);

// The opening of every command's JSON document: the program's version
// line, the command, and the data it ran on.
nlohmann::ordered_json jsonDocumentHead(const std::string& command, nlohmann::ordered_json data);

// The data summary as JSON: file, records read and used, left out and why,
// groups and sizes, predictors.
nlohmann::ordered_json dataJson(const LoadedData& loaded);

// Variable names of the given numbers, as a JSON array.
nlohmann::ordered_json namesJson(const std::vector<std::string>& variables, const std::vector<int>& numbers);

}  // namespace predsel
