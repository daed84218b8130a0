// hitrankr: chooses predictors for a two-group classification by the
// leave-one-out hit rate of every subset.
#include "fmtio/fmtio.h"
#include "hitrankr/run.h"

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  // Dialogue, data and statistics, every subset, both tables, stop.
  hitrankr::run();
}
