// The progress of a long search on standard error, when that is a
// terminal: a bar with the time elapsed and the time left, once the search
// has run for a second.  Nothing of it reaches a file or a pipe.
#pragma once

#include <chrono>
#include <string>

namespace predsel {

class ProgressBar {
 public:
  // Shown only when `wanted` and standard error is a terminal.
  ProgressBar(bool wanted, std::string label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // The fraction of the work done, 0 to 1; drawn at most ten times a second.
  void update(double fraction);

  // Clears the line, if anything was drawn.
  void finish();

  // "0:07", "1:02:03".
  static std::string clock(double seconds);

 private:
  bool enabled_;
  std::string label_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDrawn_;
  bool drawn_ = false;
};

}  // namespace predsel
