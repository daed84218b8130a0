/*
 * Carries one run from dialogue to stop, each stage filling the file-level objects that later
 * stages read.
 */
#include "hitrankr/run.h"

#include "hitrankr/dialogue.h"
#include "hitrankr/enumeration.h"
#include "hitrankr/report.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr {
namespace {

// Fixed in size and alive for the whole run.
RunSettings settings;
Subjects subjects;
GroupStatistics statistics;
SearchResult search;

}  // namespace

void run() {
  settings = runDialogue();
  writeRunHeader(settings);
  readSubjects(settings, subjects, statistics);
  // Needs the sums that readSubjects gathered, and must precede the report and the search, which
  // use its results.
  engines::hitrate::computeGroupStatistics(statistics);
  writeGroupStatistics(statistics);
  runEnumeration(settings, statistics, subjects, search);
  writeBestTables(settings, search);
  finishRun();
}

}  // namespace hitrankr
