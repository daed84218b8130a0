// Writes the library's formatted-output examples to the console and to the
// listing file OUT.LIS (each record to both, as a program's report does),
// with a prompt answered on its own line and one answered on the line
// below, then stops.
#include "fmtio/fmtio.h"

using fmtio::FormatSpec;
using fmtio::IoItem;

namespace {

const fmtio::DualWriter both(fmtio::starUnit, 7);

void integerField(const char* format, std::int16_t value) {
  both.write(FormatSpec::compile(format), {IoItem::of(value)});
}
void realField(const char* format, double value) { both.write(FormatSpec::compile(format), {IoItem::of(value)}); }

}  // namespace

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  fmtio::openUnit(7, "OUT.LIS", "NEW");

  const std::int16_t three = 3;
  const double quarter = 0.25, half = 0.5;
  const FormatSpec row = FormatSpec::compile("(' ',I5,7F10.4)");
  both.write(row, {IoItem::of(three), IoItem::of(quarter)});
  both.write(row, {IoItem::of(three), IoItem::of(quarter)});
  const FormatSpec progress = FormatSpec::compile("('+',I4,' % COMPLETE.')");
  for (std::int16_t p : {10, 20, 30}) both.write(progress, {IoItem::of(p)});
  both.write(FormatSpec::compile("(/,' PRIORS = ',2F10.4)"), {IoItem::of(half), IoItem::of(half)});
  both.write(FormatSpec::compile("('1')"));

  integerField("(1X,I3)", 1000);
  integerField("(1X,I3)", -99);
  integerField("(1X,I3.3)", 7);
  integerField("(1X,SP,I4)", 7);
  realField("(1X,F7.5)", 1.0);
  realField("(1X,F7.5)", 10.0);
  realField("(1X,E12.4)", -0.000123456);
  realField("(1X,F6.3)", -0.0004);
  realField("(1X,G10.3,'|')", 9.9999);
  realField("(1X,G10.3,'|')", 12345.0);

  char name[12];
  fmtio::RecordWriter::write(fmtio::starUnit, FormatSpec::compile("('    ENTER INPUT FILENAME:  ',\\)"));
  fmtio::ConsoleDialogue::readText(name, 12);
  both.write(FormatSpec::compile("(' NAME = ',A)"), {IoItem::text(name, 12)});
  static const char prompt[] = "Enter the data file name - ";
  fmtio::RecordWriter::writeList(fmtio::starUnit, {IoItem::text(prompt, 27)});
  fmtio::ConsoleDialogue::readText(name, 12);
  both.writeList({IoItem::text(name, 12)});
  both.writeList({});
  fmtio::closeUnit(7);
  fmtio::stopProgram();
}
