// hitrankr: chooses predictors for a two-group classification by the
// leave-one-out hit rate of every subset.
#include "about/about.h"
#include "fmtio/fmtio.h"
#include "hitrankr/run.h"
#include "hitrankr/usage.h"

int main(int argc, char** argv) {
  // --help or --version alone: the text, and nothing else is done.
  if (const about::Request request = about::requested(argc, argv); request != about::Request::none)
    return about::answer(request, "hitrankr", hitrankr::usage);
  fmtio::startProgram(argc, argv);
  // Dialogue, data and statistics, every subset, both tables, stop.
  hitrankr::run();
}
