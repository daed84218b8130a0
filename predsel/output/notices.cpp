/*
 * Joins all notices into one text for a single write to standard error, and writes nothing when
 * there are none.
 */
#include "predsel/output/notices.h"

#include <unistd.h>

#include "predsel/command_error.h"
#include "predsel/output/output_file.h"

namespace predsel {

void writeNotices(const std::vector<std::string>& notices) {
  std::string lines;
  for (const std::string& notice : notices) lines += "predsel: note: " + printable(notice) + "\n";
  if (!lines.empty()) writeAll(STDERR_FILENO, lines);
}

}  // namespace predsel
