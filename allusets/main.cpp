// allusets: the U ratio det(W_S)/det(T_S) of every non-empty subset of up to
// 20 variables observed in up to 20 groups, and the ten smallest of each
// subset size.
#include "about/about.h"
#include "allusets/run.h"
#include "allusets/usage.h"
#include "classic/usage.h"
#include "fmtio/fmtio.h"

int main(int argc, char** argv) {
  // --help or --version alone: the text, and nothing else is done.
  if (const about::Request request = about::requested(argc, argv); request != about::Request::none)
    return about::answer(request, "allusets", classic::usage("allusets", allusets::purpose, allusets::inputRecords));
  fmtio::startProgram(argc, argv);
  // Input and SSCP matrices, every subset's U ratio, the report, stop.
  allusets::run();
}
