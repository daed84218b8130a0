// hitrankr: chooses predictors for a two-group classification by the
// leave-one-out hit rate of every subset.
#include "fmtio/fmtio.h"
#include "hitrankr/dialogue.h"
#include "hitrankr/enumeration.h"
#include "hitrankr/report.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace {

// Fixed in size and alive for the whole run.
hitrankr::RunSettings settings;
hitrankr::SubjectTable subjects;
hitrankr::GroupStatistics statistics;
hitrankr::SearchResult search;

}  // namespace

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  settings = hitrankr::runDialogue();
  hitrankr::writeRunHeader(settings);
  hitrankr::readSubjects(settings, subjects, statistics);
  hitrankr::computeGroupStatistics(settings.predictorCount, statistics);
  hitrankr::writeGroupStatistics(settings.predictorCount, statistics);
  hitrankr::runEnumeration(settings, statistics, subjects, search);
  hitrankr::writeBestTables(settings, search);
  hitrankr::finishRun();
}
