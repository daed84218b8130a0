// lambdsel on an arbitrary answer and an arbitrary input file L.INP (the
// input layout is described in program_fuzz.h): the input, the checks, the
// search with its alternatives, and the report, as the program runs them.
#include <cstdint>

#include "lambdsel/run.h"
#include "program_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace program_fuzz;
  enterWorkingFolder("lambdsel");
  const Input input = split(data, size);

  emptyWorkingFolder();
  putFile("L.INP", input.file);
  Run run;
  runInProcess(input, run, [] { lambdsel::run(); });
  judge(run, writtenFiles({"L.INP"}),
        {.echo = {"VARIABLE FORMAT: ", "COMMENT: "},
         // An F ratio whose best candidate has a partial lambda of 0.
         .infinity = {"MAXIMUM ADJUSTED F-RATIO = "}},
        reportNameOf(input.file));
  return 0;
}
