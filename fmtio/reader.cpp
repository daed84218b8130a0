// One FORMAT-directed READ statement: the walk hands over each data edit
// descriptor, the record-level contract hands over the records.
#include <cstddef>
#include <string>

#include "fmtio/connection.h"
#include "fmtio/editing.h"
#include "fmtio/format.h"

namespace fmtio {

namespace {

using namespace detail;

// One object serves one READ, because walk_ and haveRecord_ are not reset. run feeds the list
// elements to transfer, which drives the walk until a data edit descriptor takes the element; act
// carries out the steps in between. They share at_, the current record and a zero-based column in
// it.
class ReadStatement {
 public:
  ReadStatement(Connection& connection, const FormatSpec& spec)
      : connection_(connection), walk_(spec, blanksAreZeros(connection)) {}

  IoStatus run(IoList items) {
    for (const IoItem& item : items) {
      auto* element = static_cast<char*>(item.address);
      for (std::int32_t k = 0; k < item.count; ++k, element += item.length)
        if (IoStatus s = transfer(item, element)) return s;
    }
    // With the list used up, the walk goes on without an item until it is done, so the steps it
    // still yields take effect or report their error.
    for (;;) {
      WalkEvent e = walk_.next(nullptr);
      if (e.step == WalkStep::done) break;
      if (IoStatus s = act(e)) return s;
    }
    // A READ uses at least one record, even when it transfers nothing.
    return haveRecord_ ? IoStatus(0) : fetch();
  }

 private:
  IoStatus transfer(const IoItem& item, char* element) {
    for (;;) {
      WalkEvent e = walk_.next(&item.kind);
      if (e.step != WalkStep::transfer) {
        if (IoStatus s = act(e)) return s;
        continue;
      }
      // The first fetch waits until here and leaves the column alone, so a 5X ahead of the first
      // data descriptor still counts.
      if (!haveRecord_)
        if (IoStatus s = fetch()) return s;
      if (e.entry->letter == 'A') {
        editTextInput(at_, *e.entry, element, item.length);
        return 0;
      }
      return editNumericInput(at_, *e.entry, item.kind, element, walk_.scale(), walk_.blankZero());
    }
  }

  // Every step of the walk other than a transfer.
  IoStatus act(const WalkEvent& e) {
    switch (e.step) {
      case WalkStep::literal: return errLiteralInRead;
      case WalkStep::moveRight:
        at_.column = at_.column + e.entry->number > columnLimit ? columnLimit : at_.column + e.entry->number;
        return 0;
      case WalkStep::moveLeft:
        at_.column = at_.column - e.entry->number < 0 ? 0 : at_.column - e.entry->number;
        return 0;
      // Positions in the FORMAT count from 1 and columns from 0: 5 gives column 4, while 1 or less
      // gives 0.
      case WalkStep::moveTo: at_.column = e.entry->number > 1 ? e.entry->number - 1 : 0; return 0;
      case WalkStep::recordEnd:
        // The rest of the current record is skipped.
        if (!haveRecord_)
          if (IoStatus s = fetch()) return s;
        // fetch does not reset the column, so it is done here. A slash before any data reads two
        // records, the one skipped and the next.
        at_.column = 0;
        return fetch();
      case WalkStep::failed: return e.error;
      default: return 0;  // backslash: nothing on input
    }
  }

  IoStatus fetch() {
    haveRecord_ = true;
    return nextRecord(connection_, at_.record);
  }

  Connection& connection_;
  FormatWalker walk_;
  InputPosition at_;
  bool haveRecord_ = false;  // the statement's first record is fetched when first needed
};

}  // namespace

IoStatus RecordReader::read(UnitNumber unit, const FormatSpec& spec, IoList items, IoOptions options) {
  IoStatus status = 0;
  Connection* connection = unitForTransfer(unit, Direction::input, Statement::read, options, status);
  // unitForTransfer has already reported this failure through failStatement; reporting again would
  // double it.
  if (connection == nullptr) return status;
  status = beginInput(*connection);
  if (status == 0) status = ReadStatement(*connection, spec).run(items);
  // Runs after a failed beginInput or run as well, and before failStatement, which may end the
  // run.
  endInput(*connection);
  return status == 0 ? status : failStatement(Statement::read, connection, status, options);
}

IoStatus RecordReader::readName(UnitNumber unit, char* text, int length, bool& fits, IoOptions options) {
  const FormatSpec nameAndNext = FormatSpec::compile("(A" + std::to_string(length) + ",A1)");
  char next = ' ';
  const IoStatus status = read(unit, nameAndNext, {IoItem::text(text, length), IoItem::text(&next, 1)}, options);
  // One character beyond the name is read to detect overflow: with length 4, "ABCD" followed by a
  // blank fits, "ABCDE" does not. The length test comes first so that text[-1] is never read.
  fits = length <= 0 || text[length - 1] == ' ' || next == ' ';
  return status;
}

}  // namespace fmtio
