// One list-directed WRITE: a leading blank, at most 79 further columns per
// record, text as it is, integers in 11 columns and reals in 24.
#include "fmtio/connection.h"
#include "fmtio/decimal.h"
#include "fmtio/editing.h"

namespace fmtio {

namespace {

using namespace detail;

constexpr std::int64_t listRecordLength = 80;
constexpr std::int64_t integerColumns = 11;
constexpr std::int64_t realColumns = 24;

class ListStatement {
 public:
  // The constructor clears whatever the record held and places the leading blank, so run() can
  // append at once.
  ListStatement(Connection& connection, OutputRecord& record) : connection_(connection), record_(record) {
    startRecord();
  }

  IoStatus run(IoList items) {
    bool first = true;
    for (const IoItem& item : items) {
      const auto* element = static_cast<const char*>(item.address);
      for (std::int32_t k = 0; k < item.count; ++k, element += item.length) {
        IoStatus s = item.kind == ItemKind::text ? text(element, item.length) : number(item.kind, element, first);
        if (s != 0) return s;
        first = false;
      }
    }
    // The last record is emitted here even when it is only partly filled. An empty item list
    // therefore still writes one record holding the single leading blank.
    return emitRecord(connection_, record_.text(), false);
  }

 private:
  void startRecord() {
    record_.clear();
    record_.place(" ", 1);
  }

  // The record restarts even after a refused write; callers must check the status before placing
  // more.
  IoStatus newRecord() {
    IoStatus s = emitRecord(connection_, record_.text(), false);
    startRecord();
    return s;
  }

  // Text fills the record and goes on in the next one.
  IoStatus text(const char* chars, std::int64_t length) {
    for (;;) {
      // In a fresh record 79 columns are free, so 100 characters split into 79 and 21. In a full
      // record the room is 0, nothing is placed and a new record starts.
      const std::int64_t room = listRecordLength - record_.length();
      const std::int64_t n = length < room ? length : room;
      record_.place(chars, n);
      chars += n;
      length -= n;
      // Tested before newRecord(), so text ending exactly in column 80 leaves no empty record
      // behind it.
      if (length == 0) return 0;
      if (IoStatus s = newRecord()) return s;
    }
  }

  // A number goes whole into a record, after a separating blank unless it
  // is the statement's first element.
  IoStatus number(ItemKind kind, const char* element, bool first) {
    const bool real = kind == ItemKind::real32 || kind == ItemKind::real64;
    const std::int64_t columns = real ? realColumns : integerColumns;
    // The converted text waits in the shared field buffer until it is placed below, so no other
    // field may be formatted in between.
    char* out = fieldBuffer();
    int n = real ? listRealText(realValue(kind, element), out, static_cast<int>(columns), significantDigitsOf(kind))
                 : integerText(integerValue(kind, element), 1, false, out, static_cast<int>(columns));
    // Six integers fill 1 + 11 + 5 * 12 = 72 columns; a seventh would reach 84 and moves to a new
    // record. There it still gets its separating blank, after the leading one.
    const std::int64_t needed = columns + (first ? 0 : 1);
    if (record_.length() + needed > listRecordLength)
      if (IoStatus s = newRecord()) return s;
    if (!first) record_.place(" ", 1);
    // A negative length means the number did not fit its columns, which are then filled with
    // asterisks.
    if (n < 0) {
      record_.repeat('*', columns);
    } else {
      record_.repeat(' ', columns - n);
      record_.place(out, n);
    }
    return 0;
  }

  Connection& connection_;
  OutputRecord& record_;
};

}  // namespace

IoStatus RecordWriter::writeList(UnitNumber unit, IoList items, IoOptions options) {
  IoStatus status = 0;
  Connection* connection = unitForTransfer(unit, Direction::output, Statement::write, options, status);
  if (connection == nullptr) return status;
  status = beginOutput(*connection);
  if (status == 0) status = ListStatement(*connection, statementRecord()).run(items);
  return status == 0 ? status : failStatement(Statement::write, connection, status, options);
}

}  // namespace fmtio
