/*
 * Draws a one-line progress bar on standard error, each drawing starting with a carriage return so
 * that it covers the last. update() builds a line only once its time checks pass, and sets drawn_.
 * finish() blanks the line and resets drawn_, so a second call does nothing.
 */
#include "predsel/output/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "predsel/output/output_file.h"

namespace predsel {

namespace {

constexpr int barWidth = 30;
constexpr int lineWidth = 79;

// A bar that cannot be shown is no failure.
void toError(const std::string& text) { writeAll(STDERR_FILENO, text); }

}  // namespace

ProgressBar::ProgressBar(bool wanted, std::string label)
    : enabled_(wanted && ::isatty(STDERR_FILENO) == 1),
      label_(std::move(label)),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

std::string ProgressBar::clock(double seconds) {
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  if (total >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

void ProgressBar::update(double fraction) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  if (elapsed < 1.0) return;
  if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
  lastDrawn_ = now;
  drawn_ = true;
  // Keeps filled within 0 to barWidth, since a negative count cast to size_t would be huge.
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * barWidth);
  std::string line = "\r" + label_ + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(barWidth - filled), '.') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
  line += percent;
  line += "  " + clock(elapsed) + " elapsed";
  // At the average pace so far: 10 s for a quarter of the work leaves 10 * 0.75 / 0.25 = 30 s. A
  // fraction of 0 would divide by zero.
  if (fraction > 0.0) line += ", " + clock(elapsed * (1.0 - fraction) / fraction) + " left";
  // The extra one counts the carriage return; the blanks overwrite the tail of a longer earlier
  // line.
  if (line.size() < lineWidth + 1) line += std::string(lineWidth + 1 - line.size(), ' ');
  toError(line);
}

void ProgressBar::finish() {
  if (!drawn_) return;
  drawn_ = false;
  toError("\r" + std::string(lineWidth, ' ') + "\r");
}

}  // namespace predsel
