// predsel: choosing predictor variables for discriminant analysis on
// delimited text with names, one subcommand per search.
#include "predsel/output/standard_streams.h"
#include "predsel/program.h"

int main(int argc, char** argv) {
  predsel::keepStandardDescriptorsTaken();
  predsel::failWritesBeyondFileSizeLimit();
  return predsel::run(argc, argv);
}
