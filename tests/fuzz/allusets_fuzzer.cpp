// allusets on an arbitrary answer and an arbitrary input file A.INP (the
// input layout is described in program_fuzz.h): the input and the SSCP
// matrices, every subset's U ratio, and the report, as the program runs them.
#include <cstdint>

#include "allusets/input.h"
#include "allusets/run.h"
#include "program_fuzz.h"

namespace {

// Keeps one input to milliseconds: 1023 subsets at most.
constexpr int largestVariableCount = 10;

allusets::GroupedInput firstLook;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace program_fuzz;
  enterWorkingFolder("allusets");
  const Input input = split(data, size);

  // The input alone first, to learn the number of variables it gives.
  emptyWorkingFolder();
  putFile("A.INP", input.file);
  Run reading;
  firstLook = allusets::GroupedInput{};
  runInProcess(input, reading, [] { allusets::readGroupedInput(firstLook); });
  if (reading.ended) {
    // The whole run ended while reading: judge that end.
    judge(reading, writtenFiles({"A.INP"}), {}, reportNameOf(input.file));
    return 0;
  }
  if (firstLook.variableCount > largestVariableCount) return -1;

  emptyWorkingFolder();
  putFile("A.INP", input.file);
  Run run;
  runInProcess(input, run, [] { allusets::run(); });
  judge(run, writtenFiles({"A.INP"}), {}, reportNameOf(input.file));
  return 0;
}
