// A fresh library per test, the console in memory and a private working
// folder for the files a test creates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmtio/connection.h"
#include "fmtio/fmtio.h"
#include "fmtio/testing.h"
#include "tests/harness/in_process.h"

namespace fmtio_test {

// A failed statement gives its status back to the test instead of ending
// the run.
inline constexpr fmtio::IoOptions statusBack{true, false};

class UnitFixture : public ::testing::Test {
 protected:
  // Installs again with these keyboard bytes and arguments.
  void restart(std::string input, bool terminal = false, std::vector<std::string> arguments = {}) {
    run_.restart(std::move(input), terminal ? harness::ConsoleMode::terminal : harness::ConsoleMode::pipes,
                 std::move(arguments));
  }

  void putFile(const std::string& name, const std::string& bytes) const { run_.putFile(name, bytes); }
  std::string fileBytes(const std::string& name) const { return run_.file(name); }

  // One WRITE of finished records through the record-level contract.
  static fmtio::IoStatus writeRecords(fmtio::UnitNumber unit, std::vector<std::string> records, bool backslash = false,
                                      fmtio::IoOptions options = {}) {
    using namespace fmtio::detail;
    fmtio::IoStatus status = 0;
    Connection* c = unitForTransfer(unit, Direction::output, Statement::write, options, status);
    if (!c) return status;
    if (fmtio::IoStatus s = beginOutput(*c)) return failStatement(Statement::write, c, s, options);
    for (std::size_t i = 0; i < records.size(); ++i)
      if (fmtio::IoStatus s = emitRecord(*c, records[i], backslash && i + 1 == records.size()))
        return failStatement(Statement::write, c, s, options);
    return 0;
  }

  // One READ of one record; `record` receives its data.
  static fmtio::IoStatus readRecord(fmtio::UnitNumber unit, std::string& record, fmtio::IoOptions options = {}) {
    using namespace fmtio::detail;
    fmtio::IoStatus status = 0;
    Connection* c = unitForTransfer(unit, Direction::input, Statement::read, options, status);
    if (!c) return status;
    fmtio::IoStatus s = beginInput(*c);
    std::string_view data;
    if (s == 0) s = nextRecord(*c, data);
    endInput(*c);
    if (s != 0) return failStatement(Statement::read, c, s, options);
    record.assign(data);
    return 0;
  }

  // Runs `body`, which must end the run; returns the exit status.
  template <typename Body>
  int runEnds(Body body) {
    if (run_.run(body)) return run_.exitStatus;
    ADD_FAILURE() << "the run did not end";
    return -1;
  }

 private:
  harness::InProcess run_;

 protected:
  fmtio::testing::ConsoleCapture& capture = run_.capture;
};

}  // namespace fmtio_test
