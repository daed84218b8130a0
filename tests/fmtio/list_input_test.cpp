/*
 * Feeds scripted console input to list reads and text reads and checks the stored values, the
 * returned status and what reaches the output. A test first calls restart with the input, and with
 * true as second argument where the streams are to act as a terminal, then issues reads that share
 * one input position. A read consumes whole lines, so the next one starts on a fresh line.
 * Elements that get no value keep what they held, which is why variables are preset before many
 * reads.
 */
#include <cstring>

#include "fmtio/console.h"
#include "tests/fmtio/unit_fixture.h"

namespace {

using fmtio::ConsoleDialogue;
using fmtio::IoItem;
using fmtio_test::statusBack;
using fmtio_test::UnitFixture;

class ListInput : public UnitFixture {};

TEST_F(ListInput, IntegerLists) {
  struct Case {
    const char* input;
    int count;
    std::vector<int> expected;  // every element starts as -1
  };
  // Two commas in a row, or a count with nothing behind the star, make null values that leave
  // their elements at -1: "3*,7" skips three and stores 7 in the fourth. Empty lines are no null
  // values and are passed over. A slash ends the read, so the 9 in "1 2 / 9" is not stored. A base
  // stands before #, with 16 if left out, and the sign before the base: -2#101 is -5.
  const Case cases[] = {
      {"1 2\n3\n", 3, {1, 2, 3}},
      {"4,,\n", 2, {4, -1}},
      {"\n\n\n12\n", 1, {12}},
      {"1 , 2\n", 2, {1, 2}},
      {"1,,2\n", 3, {1, -1, 2}},
      {"1, ,2\n", 3, {1, -1, 2}},
      {",5\n", 2, {-1, 5}},
      {"1\t2\n", 2, {1, 2}},
      {"3*,7\n", 4, {-1, -1, -1, 7}},
      {"2*9 8\n", 3, {9, 9, 8}},
      {"1 2 / 9\n", 4, {1, 2, -1, -1}},
      {"5/\n", 3, {5, -1, -1}},
      {"-32768 +32767\n", 2, {-32768, 32767}},
      {"16#FF #ff -2#101 36#z\n", 4, {255, 255, -5, 35}},
      {"  7\r\n", 1, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Starting afresh for each row keeps input left by one case out of the next.
    restart(c.input);
    std::vector<std::int16_t> v(static_cast<std::size_t>(c.count), -1);
    ASSERT_EQ(ConsoleDialogue::readList({IoItem::integers(v.data(), c.count)}), 0);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), c.expected);
  }
}

TEST_F(ListInput, RealsRepeatAndSlash) {
  // The slash leaves the last two elements at 9. In the second line, 2.5+1 has an exponent without
  // a letter and means 25, and D works like E.
  restart("2*1.5 /\n1.5E2 -3D-1 2.5+1 .25\n");
  double r[4] = {9, 9, 9, 9};
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::reals(r, 4)}), 0);
  EXPECT_EQ(r[0], 1.5);
  EXPECT_EQ(r[1], 1.5);
  EXPECT_EQ(r[2], 9);
  EXPECT_EQ(r[3], 9);
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::reals(r, 4)}), 0);
  EXPECT_EQ(r[0], 150.0);
  EXPECT_EQ(r[1], -0.3);
  EXPECT_EQ(r[2], 25.0);
  EXPECT_EQ(r[3], 0.25);
}

TEST_F(ListInput, RestOfTheLineIsDroppedAtTheEndOfTheRead) {
  restart("7 8 9\n10\n");
  std::int16_t a = 0, b = 0;
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(a), IoItem::of(b)}), 0);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  // Yields 10 and not 9, because the first read took its whole line with it.
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(a)}), 0);
  EXPECT_EQ(a, 10);
}

TEST_F(ListInput, QuotedStrings) {
  // A doubled quote stands for one, and values are padded with blanks or cut to the length of the
  // variable: 'abcdef' into three characters gives "abc". The x directly behind 'q' neither fills
  // an element nor raises an error.
  restart("'it''s' 5 'abcdef'\n'ab\nxcd' 'q'x 6\n");
  char t1[6], t2[3], t3[6], t4[2];
  std::int16_t i = 0, j = 0;
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::text(t1, 6), IoItem::of(i), IoItem::text(t2, 3)}), 0);
  EXPECT_EQ(std::string(t1, 6), "it's  ");
  EXPECT_EQ(i, 5);
  EXPECT_EQ(std::string(t2, 3), "abc");
  // A string goes on in the next line, whose first character is skipped.
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::text(t3, 6), IoItem::text(t4, 2), IoItem::of(j)}), 0);
  EXPECT_EQ(std::string(t3, 6), "abcd  ");
  EXPECT_EQ(std::string(t4, 2), "q ");
  EXPECT_EQ(j, 6);
}

TEST_F(ListInput, Errors) {
  struct Case {
    const char* input;
    bool text;
    int status;
  };
  // Integers outside -32768 to 32767 give 6100 and stray characters 6101. Bases must lie from 2 to
  // 36, so 1# and 37# both give 6303. Empty input and a leading 0x1A character count as end of
  // file, -1.
  const Case cases[] = {
      {"12.5\n", false, 6101},  {"40000\n", false, 6100},  {"-32769\n", false, 6100}, {"3000000000\n", false, 6100},
      {"1x\n", false, 6101},    {"16#1#2\n", false, 6302}, {"1#5\n", false, 6303},    {"37#1\n", false, 6303},
      {"0*5\n", false, 6502},   {"*5\n", false, 6502},     {"2*3*4\n", false, 6503},  {"'7'\n", false, 6505},
      {"(1,2)\n", false, 6505}, {"abc\n", true, 6505},     {"", false, -1},           {"\x1a\n", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    restart(c.input);
    std::int16_t v = -1;
    char t[4] = {'-', '-', '-', '-'};
    IoItem item = c.text ? IoItem::text(t, 4) : IoItem::of(v);
    // With statusBack the error comes back as the result; without it the run would end, as in
    // AMistypedAnswerEndsTheRunWithTheReport.
    EXPECT_EQ(ConsoleDialogue::readList({item}, statusBack), c.status);
    EXPECT_EQ(v, -1);
  }
}

TEST_F(ListInput, AnErrorStopsTheReadKeepingWhatWasFilled) {
  restart("1 x 3\n4\n");
  std::int16_t v[3] = {0, 0, 0};
  EXPECT_EQ(ConsoleDialogue::readList({IoItem::integers(v, 3)}, statusBack), 6101);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 0);
  // The rest of the line went with the failed READ.
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(v[1])}), 0);
  EXPECT_EQ(v[1], 4);
}

TEST_F(ListInput, AMistypedAnswerEndsTheRunWithTheReport) {
  restart("12.5\n");
  std::int16_t v = 0;
  // No options are passed, so the failed read does not return to the lambda, and runEnds supplies
  // the 1.
  EXPECT_EQ(runEnds([&] { ConsoleDialogue::readList({IoItem::of(v)}); }), 1);
  EXPECT_EQ(capture.error, "\r\nrun-time error F6101: READ(CON)\r\n- invalid character in integer\r\n");
}

TEST_F(ListInput, TheKeyboardIsNotMarkedAtEndOfFile) {
  restart("\x1a\n5\n", true);
  std::int16_t v = 0;
  // The second flag asks for end of file to be returned. On a terminal the condition does not
  // last: the following read takes the 5 from the next line.
  EXPECT_EQ(ConsoleDialogue::readList({IoItem::of(v)}, {false, true}), fmtio::endOfFile);
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(v)}), 0);
  EXPECT_EQ(v, 5);
}

class TextInput : public UnitFixture {};

TEST_F(TextInput, LinesIntoFixedLengthText) {
  std::string seventy;
  for (int i = 0; i < 70; ++i) seventy += static_cast<char>('A' + i % 26);
  // Unlike a list read, a text read takes an empty line as a record and fills the variable with
  // blanks. Tabs are stored as they are: "\tx y " has five characters, so 59 blanks follow.
  restart(seventy + "\nshort line\n\n\tx y \n");
  char name[64];
  ASSERT_EQ(ConsoleDialogue::readText(name, 64), 0);
  EXPECT_EQ(std::string(name, 64), seventy.substr(0, 64));
  ASSERT_EQ(ConsoleDialogue::readText(name, 64), 0);
  EXPECT_EQ(std::string(name, 64), "short line" + std::string(54, ' '));
  ASSERT_EQ(ConsoleDialogue::readText(name, 64), 0);
  EXPECT_EQ(std::string(name, 64), std::string(64, ' '));
  ASSERT_EQ(ConsoleDialogue::readText(name, 64), 0);
  EXPECT_EQ(std::string(name, 64), "\tx y " + std::string(59, ' '));
}

TEST_F(TextInput, TerminalLineLongerThanTheBufferIs6407) {
  restart(std::string(140, 'a') + "\nnext\n", true);
  char name[10];
  // The limit concerns the typed line and not the ten-character variable. The overlong line is
  // consumed with the error, so the next read finds "next".
  EXPECT_EQ(ConsoleDialogue::readText(name, 10, statusBack), 6407);
  ASSERT_EQ(ConsoleDialogue::readText(name, 10), 0);
  EXPECT_EQ(std::string(name, 10), "next      ");
}

TEST_F(TextInput, ATerminalLineOf131CharactersFits) {
  restart(std::string(131, 'b') + "\n", true);
  char name[131];
  ASSERT_EQ(ConsoleDialogue::readText(name, 131), 0);
  EXPECT_EQ(std::string(name, 131), std::string(131, 'b'));
}

TEST_F(TextInput, RedirectedLongLinesAreOneRecord) {
  std::string line(300, 'c');
  // A distinct last character shows that the record arrives whole, with no part of it repeated or
  // lost.
  line[299] = 'Z';
  restart(line + "\r\nafter\n\x1a\0\0");
  char text[300];
  ASSERT_EQ(ConsoleDialogue::readText(text, 300), 0);
  EXPECT_EQ(std::string(text, 300), line);
  ASSERT_EQ(ConsoleDialogue::readText(text, 5), 0);
  EXPECT_EQ(std::string(text, 5), "after");
  EXPECT_EQ(ConsoleDialogue::readText(text, 5, {false, true}), fmtio::endOfFile);
}

// Where the answer is typed: the prompt's line ended before the READ, or
// the answer right after a prompt that stopped at a backslash.
class OpenLine : public UnitFixture {};

TEST_F(OpenLine, OneConnectionWhenBothStreamsAreTerminals) {
  restart("3\nname\n", true);
  std::int16_t v = 0;
  char t[4];
  // The first character of a record is carriage control and is not printed, so " HOW MANY?"
  // appears without its blank and the four blanks before ENTER NAME shrink to three.
  ASSERT_EQ(writeRecords(6, {" HOW MANY?"}), 0);
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(v)}), 0);
  ASSERT_EQ(writeRecords(6, {"    ENTER NAME:  "}, true), 0);
  ASSERT_EQ(ConsoleDialogue::readText(t, 4), 0);
  ASSERT_EQ(writeRecords(6, {" DONE"}), 0);
  // No line end stands before DONE: the answer typed behind the open prompt has already ended that
  // line on the terminal.
  EXPECT_EQ(capture.output, "HOW MANY?\r\n   ENTER NAME:  DONE");
}

TEST_F(OpenLine, TwoConnectionsWhenRedirectedLeaveTheOutputLineAlone) {
  restart("3\n", false);
  std::int16_t v = 0;
  ASSERT_EQ(writeRecords(6, {" HOW MANY?"}), 0);
  ASSERT_EQ(ConsoleDialogue::readList({IoItem::of(v)}), 0);
  ASSERT_EQ(writeRecords(6, {" DONE"}), 0);
  // Redirected output is buffered, so DONE would be absent from the capture without this flush.
  fmtio::detail::flushStandardStreams();
  EXPECT_EQ(capture.output, "HOW MANY?\r\nDONE");
}

TEST_F(OpenLine, TerminalOutputIsFlushedBeforeTheKeyboardIsRead) {
  restart("", true);
  ASSERT_EQ(writeRecords(6, {" PROMPT"}, true), 0);
  EXPECT_EQ(capture.output, "PROMPT");
  restart("", false);
  ASSERT_EQ(writeRecords(6, {" PROMPT"}, true), 0);
  EXPECT_EQ(capture.output, "");  // still buffered
  char t[2];
  // Even a read that finds no input first writes out the pending prompt.
  EXPECT_EQ(ConsoleDialogue::readText(t, 2, {false, true}), fmtio::endOfFile);
  EXPECT_EQ(capture.output, "PROMPT");
}

}  // namespace
