// The texts of predsel's pictures: bytes that are not UTF-8 shown as U+FFFD
// (the drawing library reads UTF-8 alone), and a text too wide for its room
// shortened to its first part, "..." and its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/pictures/plot_canvas.h"

namespace {

using predsel::fittingWidth;
using predsel::shortenedToFit;
using predsel::textWidth;
using predsel::validUtf8;

const std::string fffd = "\xEF\xBF\xBD";

TEST(PlotText, BytesThatAreNotUtf8BecomeOneReplacementCharacterEach) {
  struct Case {
    const char* what;
    std::string bytes, shown;
  };
  const std::vector<Case> cases = {
      {"ASCII", "caf,e", "caf,e"},
      {"UTF-8 of two, three and four bytes", "caf\xC3\xA9 \xE6\xB8\xA9 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE6\xB8\xA9 \xF0\x9F\x98\x80"},
      {"a Latin-1 letter", "caf\xE9", "caf" + fffd},
      {"a Latin-1 letter before a letter", "caf\xE9s", "caf" + fffd + "s"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"a sequence cut at the end", "a\xE6\xB8", "a" + fffd + fffd},
      {"an overlong slash", "\xC0\xAF", fffd + fffd},
      {"an overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"bytes never used", "\xFE\xFF", fffd + fffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(validUtf8(c.bytes), c.shown);
    EXPECT_EQ(predsel::literalText(c.bytes + "#"), c.shown + "##");
  }
}

TEST(PlotText, WideCharactersCountDoubleAndTheFittingWidthHasAMargin) {
  EXPECT_DOUBLE_EQ(textWidth("\xE6\xB8\xA9\xE6\xB8\xA9"), 2 * 2 * textWidth("a"));
  EXPECT_DOUBLE_EQ(textWidth("\xC3\xA9"), textWidth("a"));
  EXPECT_GT(fittingWidth("abc"), textWidth("abc"));
}

TEST(PlotText, ATextTooWideIsShortenedToItsStartDotsAndEnd) {
  const std::string a = "measurement_of_the_first_kind_taken_in_the_morning_at_station_0000001";
  const std::string b = "measurement_of_the_first_kind_taken_in_the_morning_at_station_0000002";
  EXPECT_EQ(shortenedToFit("short", 10), "short");
  EXPECT_EQ(shortenedToFit(a, fittingWidth(a)), a);
  for (double room : {10.0, 20.0, 40.0}) {
    SCOPED_TRACE(room);
    const std::string shortA = shortenedToFit(a, room), shortB = shortenedToFit(b, room);
    EXPECT_LE(fittingWidth(shortA), room);
    EXPECT_NE(shortA, shortB);  // they differ at their end
    EXPECT_EQ(shortA.substr(0, 4), "meas");
    EXPECT_NE(shortA.find("..."), std::string::npos);
    EXPECT_EQ(shortA.back(), '1');
  }
  // Characters are never cut in two, and a byte that is not UTF-8 shows as
  // U+FFFD.
  const std::string wide = std::string(30, 'x') + "\xE6\xB8\xA9\xE6\xB8\xA9\xE6\xB8\xA9" + "\xE9";
  const std::string shortWide = shortenedToFit(wide, 10);
  EXPECT_EQ(validUtf8(shortWide), shortWide);
  EXPECT_EQ(shortWide.substr(shortWide.size() - 3), fffd);
}

}  // namespace
