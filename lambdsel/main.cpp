// lambdsel: best subsets of up to 20 variables by Wilks' lambda, from the
// error and hypothesis SSCP matrices of an input file.
#include "fmtio/fmtio.h"
#include "lambdsel/run.h"

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  // Input and header, the search (and its alternatives), notices, stop.
  lambdsel::run();
}
