#include "classic/input_and_report.h"

#include <string_view>

namespace classic {
namespace {

using fmtio::FormatSpec;

// The input file name: the answer's first 24 characters, asked again while
// the answer is longer, since a name cut to 24 could name another file.
void askInputFileName(char (&name)[fileNameLength]) {
  static const FormatSpec prompt = FormatSpec::compile("('    ENTER INPUT FILENAME:  ',\\)");
  static const FormatSpec tooLong = FormatSpec::compile("(' ***ERROR:  THE FILE NAME IS LONGER THAN 24 CHARACTERS.')");
  fmtio::ConsoleDialogue::askWholeText(prompt, tooLong, name, sizeof name);
}

// Record 1: the report file name in columns 1-24; what follows a blank
// (a note, say) is not part of it.  A name that runs on past column 24 is
// refused before anything is created: cut to 24 it could name another file.
void readReportFileName(fmtio::UnitNumber inputUnit, char (&name)[fileNameLength]) {
  bool fits = false;
  fmtio::RecordReader::readName(inputUnit, name, sizeof name, fits);
  if (fits) return;
  static const FormatSpec tooLong =
      FormatSpec::compile("(' ***ERROR:  THE REPORT FILE NAME IS LONGER THAN 24 CHARACTERS.')");
  fmtio::RecordWriter::write(fmtio::starUnit, tooLong);
  fmtio::endProgram(1);
}

}  // namespace

void openInputAndReport(fmtio::UnitNumber inputUnit, fmtio::UnitNumber reportUnit, char (&reportName)[fileNameLength]) {
  char inputName[fileNameLength];
  askInputFileName(inputName);
  fmtio::openUnit(inputUnit, std::string_view(inputName, sizeof inputName), "OLD");
  readReportFileName(inputUnit, reportName);
  fmtio::openUnit(reportUnit, std::string_view(reportName, sizeof reportName), "NEW");
}

}  // namespace classic
