// The worked example at the top of fmtio/fmtio.h, as a program: writes a
// heading and a group's means to the console and to the listing file
// MEANS.LIS, and stops.
#include "fmtio/fmtio.h"

using fmtio::FormatSpec;
using fmtio::IoItem;

int main(int argc, char** argv) {
  fmtio::startProgram(argc, argv);
  static const FormatSpec heading = FormatSpec::compile("('1GROUP',I3,'  N =',I5)");
  static const FormatSpec means = FormatSpec::compile("(' MEANS',4F10.4)");

  fmtio::openUnit(7, "MEANS.LIS", "NEW");
  const fmtio::DualWriter both(fmtio::starUnit, 7);
  const std::int16_t group = 1, size = 50;
  const double mean[4] = {5.006, 3.428, 1.462, 0.246};
  both.write(heading, {IoItem::of(group), IoItem::of(size)});
  both.write(means, {IoItem::reals(mean, 4)});
  fmtio::stopProgram();
}
