// lambdsel: best subsets of up to 20 variables by Wilks' lambda, from the
// error and hypothesis SSCP matrices of an input file.
#include "about/about.h"
#include "classic/usage.h"
#include "fmtio/fmtio.h"
#include "lambdsel/run.h"
#include "lambdsel/usage.h"

int main(int argc, char** argv) {
  // --help or --version alone: the text, and nothing else is done.
  if (const about::Request request = about::requested(argc, argv); request != about::Request::none)
    return about::answer(request, "lambdsel", classic::usage("lambdsel", lambdsel::purpose, lambdsel::inputRecords));
  fmtio::startProgram(argc, argv);
  // Input and header, the search (and its alternatives), notices, stop.
  lambdsel::run();
}
