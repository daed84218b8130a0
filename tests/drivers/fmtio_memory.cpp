// Writes a record to OUT.LIS and one to the console, then allocates until
// memory runs out, outside any statement: the run must end with the
// run-time error report, not an abort, and OUT.LIS keep its record.
#include <new>
#include <vector>

#include "fmtio/fmtio.h"

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  fmtio::openUnit(7, "OUT.LIS", "NEW");
  fmtio::RecordWriter::write(7, fmtio::FormatSpec::compile("(' BEFORE')"));
  fmtio::RecordWriter::write(6, fmtio::FormatSpec::compile("(' ALLOCATING')"));
  std::vector<std::vector<char>> held;
  for (;;) held.emplace_back(std::size_t{64} << 20, 'x');
}
