// The same statement to the console and then to the listing file, each a
// WRITE of its own with its own treatment of column 1.
#include "fmtio/fmtio.h"

namespace fmtio {

void DualWriter::write(const FormatSpec& spec, IoList items) const {
  RecordWriter::write(consoleUnit_, spec, items);
  RecordWriter::write(listingUnit_, spec, items);
}

void DualWriter::writeList(IoList items) const {
  RecordWriter::writeList(consoleUnit_, items);
  RecordWriter::writeList(listingUnit_, items);
}

}  // namespace fmtio
