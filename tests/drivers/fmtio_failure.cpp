// Asks for a count on the console, writes that many records to OUT.LIS and
// then opens the missing file DATA.DAT as OLD without asking for a status,
// so the run ends with the run-time error report.
#include "fmtio/fmtio.h"

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  fmtio::RecordWriter::write(6, fmtio::FormatSpec::compile("('    HOW MANY RECORDS:  ',\\)"));
  std::int16_t count = 0;
  fmtio::ConsoleDialogue::readList({fmtio::IoItem::of(count)});
  fmtio::openUnit(7, "OUT.LIS", "NEW");
  const fmtio::FormatSpec record = fmtio::FormatSpec::compile("(' RECORD',I6)");
  for (std::int16_t i = 1; i <= count; ++i) fmtio::RecordWriter::write(7, record, {fmtio::IoItem::of(i)});
  fmtio::RecordWriter::write(6, fmtio::FormatSpec::compile("(' OPENING DATA.DAT')"));
  fmtio::openUnit(5, "DATA.DAT", "OLD");
  fmtio::RecordWriter::write(6, fmtio::FormatSpec::compile("(' NOT REACHED')"));
  fmtio::endProgram();
}
