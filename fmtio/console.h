// The console: the byte layer under the standard streams, and the
// console-like connection with its 132-byte line buffer and the open-line
// state (lineOpen, continueLine) that decides where an answer is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fmtio/fmtio.h"

namespace fmtio::detail {

// Every byte of standard input, output and error passes through one of
// these, so that tests can put memory in place of the process's streams.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Standard input: the number of bytes read (a terminal gives at most one
  // typed line), 0 at end of input, -1 on failure.
  virtual long readInput(char* buffer, std::size_t capacity) = 0;
  // Stream 1 (output) or 2 (error); false on failure with errno set.
  virtual bool writeBytes(int stream, const char* bytes, std::size_t count) = 0;
  // Stream 0 (input) or 1 (output).
  virtual bool isTerminal(int stream) = 0;
};

// The longest record a READ takes (a redirected console line, a disk-file
// record), CR and LF not counted: far above any real record, and low enough
// that input without line ends (/dev/zero, a huge sparse file) ends the run
// with a report instead of growing one record until memory runs out.
inline constexpr std::size_t maxRecordLength = 1 << 20;

// Whether `bytes`, a record read so far up to its LF, is beyond the limit: a
// CR at its end is the line end's and not counted.  A CR that more data
// follows is counted when that data arrives.
inline bool beyondRecordLimit(std::string_view bytes) {
  std::size_t length = bytes.size();
  if (length > 0 && bytes.back() == '\r') --length;
  return length > maxRecordLength;
}

// nullptr puts the process's own streams back.
void useStreams(StandardStreams* streams);
StandardStreams& streams();

// Buffered output to stream 1 or 2: bytes reach the stream when the buffer
// fills and at each flush.  Return 0 or the error of a failed write.
IoStatus putBytes(int stream, std::string_view bytes);
IoStatus flushStream(int stream);
IoStatus flushStandardStreams();
void discardStreamBuffers();

// The error number of a write the system did not complete (errno).
IoStatus writeFailure(int systemError);

// Where a console-like connection reads and writes.
enum class Endpoint : std::uint8_t {
  standard,    // standard input and standard output
  error,       // writes to standard error; reads meet end of file
  null,        // writes vanish; reads meet end of file
  descriptor,  // a device opened by the library (printer, serial port)
};

class ConsoleConnection {
 public:
  static constexpr int bufferSize = 132;

  void attach(Endpoint endpoint, int descriptor = -1);
  void reset();  // fresh state: nothing buffered, line not open
  Endpoint endpoint() const { return endpoint_; }
  int descriptor() const { return descriptor_; }

  // True while a record has been written and its line not yet ended.
  bool lineOpen = false;
  // True when the last WRITE stopped at a backslash after its last item.
  bool continueLine = false;

  // Output.
  IoStatus write(std::string_view bytes);
  IoStatus flush();
  // One finished record: carriage control from column 1 (unless the line
  // is continued), then the rest; the line is left open.
  IoStatus emitRecord(std::string_view record, bool stoppedAtBackslash);
  // CR LF when the line is open; the line is then closed.
  IoStatus endOpenLine();

  // Input.  startRead applies the start-of-READ rule; readLine yields the
  // data of the next line (up to its first CR or LF), valid until the next
  // call; finishRead ends the READ (the user's Enter closed the line).
  // readLine returns 6421 or 6422 when the output flushed before the
  // keyboard is read was refused.
  IoStatus startRead();
  IoStatus readLine(std::string_view& data);
  void finishRead() { lineOpen = false; }

 private:
  bool inputIsTerminal();
  bool outputIsTerminal();
  // Flushes the output (its failure in `outputStatus`, and then nothing is
  // read) and reads once.
  long fill(IoStatus& outputStatus);

  Endpoint endpoint_ = Endpoint::null;
  int descriptor_ = -1;
  char line_[bufferSize] = {};
  int position_ = 0;
  int end_ = 0;
  std::string record_;
};

// The console: one connection when standard input and output are both
// terminals, otherwise one for input and one for output.
class Console {
 public:
  void configure(bool single);
  bool single() const { return input_ == &output_; }
  ConsoleConnection& input() { return *input_; }
  ConsoleConnection& output() { return output_; }

 private:
  ConsoleConnection output_;
  ConsoleConnection separateInput_;
  ConsoleConnection* input_ = &output_;
};

Console& console();

}  // namespace fmtio::detail
