// One FORMAT-directed WRITE statement: the walk hands over literals, moves,
// record ends and the data edit descriptor of each element; finished records
// go out through the record-level contract.
#include "fmtio/connection.h"
#include "fmtio/editing.h"
#include "fmtio/format.h"

namespace fmtio {

namespace {

using namespace detail;

class WriteStatement {
 public:
  WriteStatement(Connection& connection, const FormatSpec& spec, OutputRecord& record)
      : connection_(connection), walk_(spec, false), record_(record) {
    record_.clear();
  }

  IoStatus run(IoList items) {
    for (const IoItem& item : items) {
      const auto* element = static_cast<const char*>(item.address);
      for (std::int32_t k = 0; k < item.count; ++k, element += item.length)
        if (IoStatus s = transfer(item, element)) return s;
    }
    for (;;) {
      WalkEvent e = walk_.next(nullptr);
      if (e.step == WalkStep::done) break;
      if (e.step == WalkStep::backslash) {
        // After the last element a backslash keeps the console line open.
        stoppedAtBackslash_ = isConsoleLike(connection_);
        continue;
      }
      if (IoStatus s = act(e)) return s;
    }
    return emitRecord(connection_, record_.text(), stoppedAtBackslash_);
  }

 private:
  IoStatus transfer(const IoItem& item, const char* element) {
    for (;;) {
      WalkEvent e = walk_.next(&item.kind);
      if (e.step == WalkStep::transfer) {
        editOutput(record_, *e.entry, item.kind, element, item.length, walk_.scale(), walk_.signPlus());
        return 0;
      }
      if (IoStatus s = act(e)) return s;
    }
  }

  IoStatus act(const WalkEvent& e) {
    switch (e.step) {
      case WalkStep::literal: {
        std::string_view text = walk_.spec().literal(*e.entry);
        record_.place(text.data(), static_cast<std::int64_t>(text.size()));
        return 0;
      }
      case WalkStep::moveRight: record_.moveRight(e.entry->number); return 0;
      case WalkStep::moveLeft: record_.moveLeft(e.entry->number); return 0;
      case WalkStep::moveTo: record_.moveTo(std::int64_t{e.entry->number} - 1); return 0;
      case WalkStep::recordEnd: {
        stoppedAtBackslash_ = false;
        IoStatus s = emitRecord(connection_, record_.text(), false);
        record_.clear();
        return s;
      }
      case WalkStep::failed: return e.error;
      default: return 0;  // a backslash before the last element does nothing
    }
  }

  Connection& connection_;
  FormatWalker walk_;
  OutputRecord& record_;
  bool stoppedAtBackslash_ = false;
};

}  // namespace

namespace detail {

// The record buffer every WRITE builds in (statements never overlap).
OutputRecord& statementRecord() {
  static OutputRecord record;
  return record;
}

}  // namespace detail

IoStatus RecordWriter::write(UnitNumber unit, const FormatSpec& spec, IoList items, IoOptions options) {
  IoStatus status = 0;
  Connection* connection = unitForTransfer(unit, Direction::output, Statement::write, options, status);
  if (connection == nullptr) return status;
  status = beginOutput(*connection);
  if (status == 0) status = WriteStatement(*connection, spec, statementRecord()).run(items);
  // A failure drops the record being built; the finished ones are out.
  return status == 0 ? status : failStatement(Statement::write, connection, status, options);
}

}  // namespace fmtio
