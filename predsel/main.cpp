// predsel: choosing predictor variables for discriminant analysis on
// delimited text with names, one subcommand per search.
#include "predsel/program.h"

int main(int argc, char** argv) { return predsel::run(argc, argv); }
