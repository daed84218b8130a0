#include "predsel/pictures/plot_variables.h"

#include <algorithm>

namespace predsel {

namespace {

// The widest of the texts, in character heights.
double widestOf(const std::vector<std::string>& texts) {
  double widest = 0;
  for (const std::string& text : texts) widest = std::max(widest, textWidth(text));
  return widest;
}

// Thin light lines between the cells, so that a row or a column can be
// followed across the empty ones.
void drawCellLines(Canvas& canvas, std::size_t columns, std::size_t rows) {
  const double width = static_cast<double>(columns), height = static_cast<double>(rows);
  for (std::size_t j = 1; j < columns; ++j)
    canvas.line({double(j), double(j)}, {0, height}, Ink::lightGrey, Stroke::solid, 1);
  for (std::size_t r = 1; r < rows; ++r)
    canvas.line({0, width}, {double(r), double(r)}, Ink::lightGrey, Stroke::solid, 1);
}

}  // namespace

void drawVariablesPanel(Canvas& canvas, const SearchPicture& picture, const Region& area) {
  const std::size_t columns = std::max<std::size_t>(picture.variables.size(), 1);
  const std::size_t shown = std::min(picture.rows.size(), largestGrid);
  const std::size_t rows = std::max<std::size_t>(shown, 1);
  std::vector<std::string> labels;
  for (std::size_t r = 0; r < shown; ++r) labels.push_back(picture.rows[r].label);

  // The text as large as the usual size, or as a cell allows when there
  // are many rows or columns; the names below and the labels to the left
  // take the room they need.
  const double areaWidth = (area.right - area.left) * canvas.width();
  const double areaHeight = (area.top - area.bottom) * canvas.height();
  const double titlePixels = 2.0 * canvas.letterPixels(textScale);
  double scale = textScale;
  for (int pass = 0; pass < 2; ++pass) {
    const double letter = canvas.letterPixels(scale);
    const double left = (widestOf(labels) + 0.8) * letter;
    const double below = (widestOf(picture.variables) + 0.8) * letter;
    const double cellWidth = (areaWidth - left) / static_cast<double>(columns);
    const double cellHeight = std::max(areaHeight - below - titlePixels, areaHeight / 3) / static_cast<double>(rows);
    scale = std::min({textScale, cellWidth * 0.75 / canvas.letterPixels(1), cellHeight * 0.8 / canvas.letterPixels(1)});
  }
  const double letter = canvas.letterPixels(scale);
  const double left = (widestOf(labels) + 0.8) * letter;
  // The names below take at most two thirds of the area; a longer one is
  // shortened to that room.
  const double room = std::min(widestOf(picture.variables), (areaHeight * 2 / 3 - titlePixels) / letter - 0.8);
  const double below = (room + 0.8) * letter;
  const Region grid{area.left + left / canvas.width(), area.right, area.bottom + below / canvas.height(),
                    area.top - titlePixels / canvas.height()};
  canvas.panel(grid, {0, double(columns), 0, double(rows)});

  std::string title = picture.rowsTitle;
  if (picture.rows.size() > shown)
    title += " (the first " + std::to_string(shown) + " of " + std::to_string(picture.rows.size()) + ")";
  // The title as large as the other panel's, or as the grid's width allows.
  const double gridPixels = (grid.right - grid.left) * canvas.width();
  canvas.textSize(std::min(textScale, gridPixels / (canvas.letterPixels(1) * textWidth(title))));
  canvas.edgeText("t", 0.8, 0.5, 0.5, title);
  canvas.textSize(scale);
  drawCellLines(canvas, columns, rows);
  // Row 0, the best, at the top.
  for (std::size_t r = 0; r < shown; ++r) {
    const double top = double(rows - r), bottom = top - 1;
    for (int v : picture.rows[r].members) canvas.box(v - 1 + 0.08, bottom + 0.1, v - 0.08, top - 0.1, Ink::darkBlue);
    canvas.edgeText("l", 0.4, (bottom + 0.5) / double(rows), 1.0, picture.rows[r].label, true);
  }
  for (std::size_t j = 0; j < picture.variables.size(); ++j)
    canvas.edgeText("b", 0.4, (double(j) + 0.5) / double(columns), 1.0, shortenedToFit(picture.variables[j], room),
                    true);
  if (shown == 0) canvas.text(double(columns) / 2, 0.5, 0.5, "no subset listed");
  canvas.frame();
  canvas.textSize(textScale);
}

}  // namespace predsel
