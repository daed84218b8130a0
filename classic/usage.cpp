/*
 * Builds the help text as a single string, setting the program's name and the caller's two
 * passages into fixed wording, and leaves the writing to the caller.
 */
#include "classic/usage.h"

namespace classic {

// Both passages go in unchanged. A blank line is added after purpose but nothing after
// inputRecords, so without its closing line end the sentence about the report would run on from
// it.
std::string usage(std::string_view program, std::string_view purpose, std::string_view inputRecords) {
  // Copied to a string because a string_view cannot be joined to literals with +.
  const std::string name(program);
  return "Usage: " + name + " [FILE]...\n       " + name + " --help | --version\n\n" + std::string(purpose) +
         "\n"
         "The program asks one question, ENTER INPUT FILENAME:, at the console.  Type\n"
         "the input file's name (up to 24 characters) after it and press Enter, or\n"
         "redirect a file holding that line:  " +
         name + " < ANSWER\nAn empty answer takes the next FILE argument:  echo | " + name + " INPUT\n\n" +
         std::string(inputRecords) +
         "Writes the report to the file named in the input file's first record,\n"
         "created new: when that file exists the run ends with error F6415 and leaves\n"
         "it untouched.  The console shows only the prompt, the stop message and any\n"
         "message.\n"
         "\n"
         "Exit status:\n"
         "  0  the report is complete; the console shows Stop - Program terminated.\n"
         "  1  the input is refused (an ***ERROR: message on the console and in the\n"
         "     report), or a run-time error ends the run (its report on standard\n"
         "     error): a missing input file, an existing report file, a field that\n"
         "     does not convert, a faulty FORMAT, the end of the input file.\n";
}

}  // namespace classic
