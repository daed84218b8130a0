// Opens units 7, 8 and 9 with blank names (so the program's arguments and
// then the file-name prompt supply them), writes one record to each, says
// DONE on the console and stops.
#include "fmtio/fmtio.h"

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  const fmtio::FormatSpec record = fmtio::FormatSpec::compile("(' UNIT',I3)");
  for (std::int16_t unit = 7; unit <= 9; ++unit) {
    fmtio::openUnit(unit, "", "UNKNOWN");
    fmtio::RecordWriter::write(unit, record, {fmtio::IoItem::of(unit)});
  }
  fmtio::RecordWriter::write(6, fmtio::FormatSpec::compile("(' DONE')"));
  fmtio::stopProgram();
}
