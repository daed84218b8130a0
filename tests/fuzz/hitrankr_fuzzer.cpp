// hitrankr on arbitrary answers and an arbitrary data file D.DAT (the input
// layout is described in program_fuzz.h): the dialogue, the header, reading
// and screening, the statistics, the subsets and the tables, as the program
// runs them.
#include <cstdint>

#include "hitrankr/dialogue.h"
#include "hitrankr/run.h"
#include "hitrankr/settings.h"
#include "program_fuzz.h"

namespace {

// Keeps one input to milliseconds: 63 subsets at most.
constexpr int largestPredictorCount = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace program_fuzz;
  enterWorkingFolder("hitrankr");
  const Input input = split(data, size);

  // The dialogue alone first, to learn the number of predictors it settles on.
  emptyWorkingFolder();
  putFile("D.DAT", input.file);
  Run dialogue;
  int predictors = 0;
  runInProcess(input, dialogue, [&] { predictors = hitrankr::runDialogue().predictorCount; });
  if (dialogue.ended) {
    // The whole run ended in the dialogue: judge that end.
    judge(dialogue, writtenFiles({"D.DAT"}));
    return 0;
  }
  if (predictors > largestPredictorCount) return -1;

  emptyWorkingFolder();
  putFile("D.DAT", input.file);
  Run run;
  runInProcess(input, run, [] { hitrankr::run(); });
  judge(run, writtenFiles({"D.DAT"}), {.echo = {"FILE NAME = ", "FORMAT = "}});
  return 0;
}
