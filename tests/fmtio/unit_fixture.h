// A fresh library per test, the console in memory and a private working
// folder for the files a test creates.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fmtio/connection.h"
#include "fmtio/fmtio.h"
#include "fmtio/testing.h"

namespace fmtio_test {

class UnitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/fmtio_units_XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::current_path(folder_);
    fmtio::testing::install(capture);
  }
  void TearDown() override {
    fmtio::testing::uninstall();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Installs again with these keyboard bytes and arguments.
  void restart(std::string input, bool terminal = false, std::vector<std::string> arguments = {}) {
    fmtio::testing::uninstall();
    capture = {};
    capture.input = std::move(input);
    capture.inputIsTerminal = capture.outputIsTerminal = terminal;
    fmtio::testing::install(capture, std::move(arguments));
  }

  static void putFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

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
    try {
      body();
    } catch (const fmtio::testing::RunEnded& e) {
      return e.exitStatus;
    }
    ADD_FAILURE() << "the run did not end";
    return -1;
  }

  fmtio::testing::ConsoleCapture capture;

 private:
  std::filesystem::path previous_;
  std::string folder_;
};

}  // namespace fmtio_test
