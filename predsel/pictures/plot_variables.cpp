#include "predsel/pictures/plot_variables.h"

#include <algorithm>

#include "predsel/pictures/plot_looks.h"

namespace predsel {

namespace {

// The room the widest of the texts needs, in character heights.
double widestOf(const std::vector<std::string>& texts) {
  double widest = 0;
  for (const std::string& text : texts) widest = std::max(widest, fittingWidth(text));
  return widest;
}

// The room beside the labels for the rows' markers, in character heights.
constexpr double markRoom = 1.6;

// Thin light lines between the cells, so that a row or a column can be
// followed across the empty ones.
void drawCellLines(Canvas& canvas, std::size_t columns, std::size_t rows) {
  const double width = static_cast<double>(columns), height = static_cast<double>(rows);
  for (std::size_t j = 1; j < columns; ++j)
    canvas.line({double(j), double(j)}, {0, height}, Ink::lightGrey, Stroke::solid, 1);
  for (std::size_t r = 1; r < rows; ++r)
    canvas.line({0, width}, {double(r), double(r)}, Ink::lightGrey, Stroke::solid, 1);
}

// Each row's marker, in a column of its own left of the grid: the marker of
// the series the subset is a point of in the criterion panel.
void drawRowMarks(Canvas& canvas, const std::vector<SubsetRow>& rows, const Region& column, double pixels) {
  const double count = static_cast<double>(rows.size());
  canvas.panel(column, {0, 1, 0, count});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double y = count - static_cast<double>(r) - 0.5;
    const SubsetRow& row = rows[r];
    if (row.missed) {
      drawMissedMark(canvas, 0.5, y, pixels);
      continue;
    }
    const Look* look = row.mark == RowMark::best    ? &bestLook
                       : row.mark == RowMark::other ? &othersLook
                       : row.mark == RowMark::line  ? &lineLook(0)
                                                    : nullptr;
    if (look != nullptr) canvas.mark(0.5, y, look->marker, look->ink, pixels);
  }
}

}  // namespace

void drawVariablesPanel(Canvas& canvas, const SearchPicture& picture, const Region& area) {
  const std::vector<SubsetRow> shownList = shownRows(picture.rows);
  const std::size_t columns = std::max<std::size_t>(picture.variables.size(), 1);
  const std::size_t shown = shownList.size();
  const std::size_t rows = std::max<std::size_t>(shown, 1);
  std::vector<std::string> labels;
  bool marks = false;
  for (const SubsetRow& row : shownList) {
    labels.push_back(row.label);
    marks = marks || row.mark != RowMark::none || row.missed;
  }
  const double marksRoom = marks ? markRoom : 0;

  // The text as large as the usual size, or as a cell allows when there
  // are many rows or columns; the names below and the labels to the left
  // take the room they need.
  const double areaWidth = (area.right - area.left) * canvas.width();
  const double areaHeight = (area.top - area.bottom) * canvas.height();
  const double titlePixels = 2.0 * canvas.letterPixels(textScale);
  // The largest size at which the cells the labels and names leave are
  // large enough for it: the cells grow as the text shrinks.
  const auto fits = [&](double scale) {
    const double letter = canvas.letterPixels(scale);
    const double left = (widestOf(labels) + 0.8 + marksRoom) * letter;
    const double below = (widestOf(picture.variables) + 0.8) * letter;
    const double cellWidth = (areaWidth - left) / static_cast<double>(columns);
    const double cellHeight = std::max(areaHeight - below - titlePixels, areaHeight / 3) / static_cast<double>(rows);
    return letter <= std::min(cellWidth * 0.75, cellHeight * 0.8);
  };
  double scale = textScale;
  if (!fits(scale)) {
    double low = 0, high = textScale;
    for (int step = 0; step < 40; ++step) (fits((low + high) / 2) ? low : high) = (low + high) / 2;
    scale = std::max(low, 0.1 * textScale);
  }
  const double letter = canvas.letterPixels(scale);
  const double left = (widestOf(labels) + 0.8 + marksRoom) * letter;
  // The names below take at most half the area: at the text's size, or
  // written smaller to fit, down to 0.7 of it, a name still too long
  // shortened to that room.
  const double widestName = widestOf(picture.variables), half = areaHeight / 2 - titlePixels;
  const double nameScale =
      (widestName + 1.2) * letter > half ? scale * std::max(0.7, half / ((widestName + 1.2) * letter)) : scale;
  const double nameLetter = canvas.letterPixels(nameScale);
  const double room = std::min(widestName, half / nameLetter - 1.2);
  const double below = (room + 1.2) * nameLetter;
  const Region grid{area.left + left / canvas.width(), area.right, area.bottom + below / canvas.height(),
                    area.top - titlePixels / canvas.height()};
  canvas.panel(grid, {0, double(columns), 0, double(rows)});

  std::string title = picture.rowsTitle;
  if (picture.rows.size() > shown)
    title += " (" + std::to_string(shown) + " of " + std::to_string(picture.rows.size()) + ")";
  // The title as large as the other panel's, centred over the grid; one
  // wider than the grid ends at its right edge and reaches over the labels,
  // as far as the area allows.
  const double gridPixels = (grid.right - grid.left) * canvas.width();
  const double titleScale = std::min(textScale, areaWidth / (canvas.letterPixels(1) * fittingWidth(title)));
  canvas.textSize(titleScale);
  if (canvas.letterPixels(titleScale) * fittingWidth(title) <= gridPixels)
    canvas.edgeText("t", 0.8, 0.5, 0.5, title);
  else
    canvas.edgeText("t", 0.8, 1.0, 1.0, title);
  // The labels no taller than their rows, now that the names below have
  // taken their room.
  const double cellPixels = (grid.top - grid.bottom) * canvas.height() / double(rows);
  const double labelScale = std::min(scale, cellPixels * 0.8 / canvas.letterPixels(1));
  canvas.textSize(labelScale);
  drawCellLines(canvas, columns, rows);
  // Row 0, the best, at the top.
  for (std::size_t r = 0; r < shown; ++r) {
    const SubsetRow& row = shownList[r];
    const double top = double(rows - r), bottom = top - 1;
    for (int v : row.members) canvas.box(v - 1 + 0.08, bottom + 0.1, v - 0.08, top - 0.1, Ink::darkBlue);
    if (row.without > 0)
      canvas.outline(row.without - 1 + 0.08, bottom + 0.1, row.without - 0.08, top - 0.1, Ink::darkBlue);
    canvas.edgeText("l", (0.4 + marksRoom) * scale / labelScale, (bottom + 0.5) / double(rows), 1.0, row.label, true);
  }
  canvas.textSize(nameScale);
  for (std::size_t j = 0; j < picture.variables.size(); ++j)
    canvas.edgeText("b", 0.4, (double(j) + 0.5) / double(columns), 1.0, shortenedToFit(picture.variables[j], room),
                    true);
  canvas.textSize(scale);
  if (shown == 0) canvas.text(double(columns) / 2, 0.5, 0.5, "no subset listed");
  canvas.frame();
  if (marks && shown > 0) {
    // A ring, twice a marker across, stays inside its row and its column.
    const double pixels = std::min(
        {markerPixels, 0.45 * cellPixels / canvas.markerScale(), 0.45 * markRoom * letter / canvas.markerScale()});
    drawRowMarks(canvas, shownList,
                 {grid.left - (0.2 + markRoom) * letter / canvas.width(), grid.left - 0.2 * letter / canvas.width(),
                  grid.bottom, grid.top},
                 pixels);
  }
  canvas.textSize(textScale);
}

}  // namespace predsel
