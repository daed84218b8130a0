// FORMAT compiling and walking, without any unit: a trace of what the walk
// hands a statement for a given list of element kinds.
#include "fmtio/format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/harness/test_names.h"

namespace {

// Tallies heap requests only while countAllocations is true. The operator new below replaces the
// global one for the whole test program, so any thread may reach both variables; being atomic,
// they need no lock there.
std::atomic<long> allocations{0};
std::atomic<bool> countAllocations{false};

}  // namespace

// Counts heap allocations while a test asks for it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The default array form of new forwards here, so vectors and strings are counted as well as
// single objects. A request for 0 bytes is raised to 1, because malloc(0) may return null, which
// would then be mistaken for exhausted memory and throw bad_alloc.
void* operator new(std::size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both forms must hand the block to free, since operator new takes it from malloc. The sized form
// exists because the compiler may call it instead of the plain one; the size is not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using fmtio::FormatSpec;
using fmtio::ItemKind;
using fmtio::detail::FormatWalker;
using fmtio::detail::WalkEvent;
using fmtio::detail::WalkStep;

constexpr ItemKind I = ItemKind::integer16;
constexpr ItemKind J = ItemKind::integer32;
constexpr ItemKind R = ItemKind::real64;
constexpr ItemKind S = ItemKind::real32;
constexpr ItemKind T = ItemKind::text;

// Turns one event into one word of the trace. Scale factor, sign and blank handling are read from
// the walker and not from the event, so this has to run before the next call of next(), or the
// word would show a later state.
std::string describe(const FormatSpec& spec, const FormatWalker& walk, const WalkEvent& e) {
  switch (e.step) {
    case WalkStep::transfer: {
      std::string s(1, e.entry->letter);
      // A negative number stands for a width left out: (A) is traced as "A", while (A0) gives
      // "A0".
      if (e.entry->number >= 0) s += std::to_string(e.entry->number);
      if (e.entry->letter != 'A' && e.entry->letter != 'L' && e.entry->letter != 'Z' &&
          (e.entry->letter != 'I' || e.entry->digits != 1))
        s += "." + std::to_string(e.entry->digits);
      if (e.entry->exponent != 0) s += "E" + std::to_string(e.entry->exponent);
      // Zero is not printed, so in (1PE12.4,-2PD10.3,+0PG9.2,F5.1) the words run E12.4p1,
      // D10.3p-2, G9.2, and the cleared scale then holds for F5.1 too.
      if (walk.scale() != 0) s += "p" + std::to_string(walk.scale());
      if (walk.signPlus()) s += "+";
      if (walk.blankZero()) s += "z";
      return s;
    }
    case WalkStep::literal: return "'" + std::string(spec.literal(*e.entry)) + "'";
    // X and TR both arrive as this step: 2X gives "R2" and TR4 gives "R4".
    case WalkStep::moveRight: return "R" + std::to_string(e.entry->number);
    case WalkStep::moveLeft: return "L" + std::to_string(e.entry->number);
    case WalkStep::moveTo: return "T" + std::to_string(e.entry->number);
    case WalkStep::recordEnd: return "/";
    case WalkStep::backslash: return "\\";
    case WalkStep::done: return "end";
    // Cannot be confused with an E edit descriptor, whose word always has a point, as in "E12.4".
    case WalkStep::failed: return "E" + std::to_string(e.error);
  }
  return "?";
}

// Drives a whole statement over `kinds` the way a READ or WRITE does.
std::string trace(const std::string& text, const std::vector<ItemKind>& kinds) {
  // Compiling returns a spec even for a bad FORMAT. The error number surfaces only when the walk
  // reaches the place of the mistake, so (I5,Q) still transfers one integer before "E6989".
  FormatSpec spec = FormatSpec::compile(text);
  // The second argument is the blank handling the walk starts with; false means blanks do not
  // count as zeros until a BZ.
  FormatWalker walk(spec, false);
  std::string out;
  auto add = [&](const WalkEvent& e) {
    if (!out.empty()) out += ' ';
    out += describe(spec, walk, e);
  };
  for (ItemKind kind : kinds) {
    // One element may pass several literals, moves and record ends before its edit descriptor, so
    // the walk is asked again until it transfers. Only a transfer or a failure leaves this loop: a
    // FORMAT without any data edit descriptor must fail, as (3X) does with "R3 E6206".
    for (;;) {
      WalkEvent e = walk.next(&kind);
      add(e);
      if (e.step == WalkStep::failed) return out;
      if (e.step == WalkStep::transfer) break;
    }
  }
  // A null kind says that no elements are left. The walk then still delivers literals and moves,
  // up to the next data edit descriptor, a colon or the end: (I5,'x',I5) with one integer gives
  // "I5 'x' end".
  for (;;) {
    WalkEvent e = walk.next(nullptr);
    add(e);
    if (e.step == WalkStep::failed || e.step == WalkStep::done) return out;
  }
}

std::vector<ItemKind> times(int n, ItemKind kind) { return std::vector<ItemKind>(static_cast<std::size_t>(n), kind); }

std::vector<ItemKind> join(std::vector<ItemKind> a, const std::vector<ItemKind>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The levels come on top of the FORMAT's own parentheses, so nested(16) has 17 pairs. Sixteen
// inner levels are accepted and the seventeenth gives E6986.
std::string nested(int levels) { return "(" + std::string(levels, '(') + "I5" + std::string(levels, ')') + ")"; }

struct WalkCase {
  std::string text;
  std::vector<ItemKind> kinds;
  std::string expected;
  // Null lets caseName build the name. GoogleTest wants names unique within an instantiation, so a
  // row that would repeat another's needs its own.
  const char* name = nullptr;  // where the FORMAT and the kinds do not tell the row apart
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WalkCase; failure messages then show the FORMAT text instead of the bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.text; }

// The FORMAT and the kinds of the elements, as the letters of the constants above.
std::string caseName(const ::testing::TestParamInfo<WalkCase>& info) {
  const WalkCase& c = info.param;
  if (c.name) return c.name;
  std::string kinds;
  // Kinds other than the four tested end up as 'T', so a new ItemKind needs its own branch here to
  // be told apart from text.
  for (ItemKind kind : c.kinds) kinds += kind == I ? 'I' : kind == J ? 'J' : kind == R ? 'R' : kind == S ? 'S' : 'T';
  return harness::testName(kinds.empty() ? c.text : c.text + " for " + kinds);
}

class FormatWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FormatWalk, HandsTheStatementWhatTheFormatSays) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(trace(c.text, c.kinds), c.expected) << "FORMAT " << c.text;
}

const std::string nine = "F3.0 F3.0 F3.0 F3.0 F3.0 F3.0 F3.0 F3.0 F2.0 end";

// In (I5,(2F5.1)) the reals outlast the FORMAT. The walk then ends the record and goes back to the
// inner group with its repeat count, which gives pairs of F5.1 divided by "/". After the fifth
// real no element is left, so the pending second F5.1 yields "end" and no further record.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormatWalk,
    ::testing::Values(WalkCase{"(8F3.0,F2.0)", times(9, R), nine},
                      // four-character groups, each followed by four blanks: 160 characters
                      WalkCase{"(8F3    .0,F    2.0)    " + std::string(17 * 8, ' '), times(9, R), nine,
                               "the_FORMAT_padded_to_160_characters"},
                      WalkCase{"(3X)", times(2, R), "R3 E6206"},
                      WalkCase{"(I5,(2F5.1))", join({I}, times(5, R)), "I5 F5.1 F5.1 / F5.1 F5.1 / F5.1 end"},
                      WalkCase{"(I5,Q)", {I}, "I5 E6989"}, WalkCase{"(X)", {R}, "E6984"},
                      WalkCase{"(,I5)", {I}, "E6989"}, WalkCase{"(I5.7)", {I}, "E6990"},
                      WalkCase{"(F10)", {R}, "E6987"}, WalkCase{"(BX)", {R}, "E6985"}, WalkCase{"(I)", {I}, "E6980"},
                      WalkCase{"I5", {I}, "E6981", "I5_without_parentheses_for_I"},
                      WalkCase{nested(16), {I}, "I5 end", "sixteen_nested_groups"},
                      WalkCase{nested(17), {I}, "E6986", "seventeen_nested_groups"},
                      WalkCase{"('abc')", {}, "'abc' end"}),
    caseName);

// Reversion restarts at the last group of the outer level, not the first:
// (I2,2(F3.0),'x',(I1),'y') resumes at (I1) and repeats 'y'. Without an inner group the whole
// FORMAT repeats. Scale, sign and blank settings survive the jump, as "F5.1p2+z" after each "/"
// shows. When an element meets an unsuitable descriptor, the element's kind picks the number: 6205
// for text, 6206 for reals, 6207 for integers.
INSTANTIATE_TEST_SUITE_P(
    Notation, FormatWalk,
    ::testing::Values(
        // blanks, tabs, letter case, commas left out
        WalkCase{"( 1 0X , i 5 )", {I}, "R10 I5 end"}, WalkCase{"(\tI5\t,\tF10 . 2)", {I, R}, "I5 F10.2 end"},
        WalkCase{"(I5F10.2)", {I, R}, "I5 F10.2 end"}, WalkCase{"(I5,)", {I}, "I5 end"},
        WalkCase{"()", {}, "end", "empty_parentheses"}, WalkCase{"(I5) anything (after it", {I}, "I5 end"},
        // scale factors: directly followed by D, E, F, G; signed; kept across reversion
        WalkCase{"(1PE12.4,-2PD10.3,+0PG9.2,F5.1)", times(4, R), "E12.4p1 D10.3p-2 G9.2 F5.1 end"},
        WalkCase{"(SP,2PF5.1,(BZ,F5.1))", times(4, R), "F5.1p2+ F5.1p2+z / F5.1p2+z / F5.1p2+z end"},
        WalkCase{"(SP,I3,S,I3,SP,I3,SS,I3)", times(4, I), "I3+ I3 I3+ I3 end"},
        WalkCase{"(BZ,I3,BN,I3)", {I, J}, "I3z I3 end"},
        // forms of the data edit descriptors
        WalkCase{"(I5.0,I5.5,A,A12,Z,Z4)", {I, J, T, R, T, T}, "I5.0 I5.5 A A12 E6205"},
        WalkCase{"(E12.4E3,G10.3E2,E9.2E1,D9.2)", times(4, S), "E12.4E3 G10.3 E9.2E1 D9.2 end"},
        WalkCase{"(E12.4E)", {R}, "E6980"}, WalkCase{"(F10.)", {R}, "E6980"}, WalkCase{"(L)", {R}, "E6980"},
        WalkCase{"(A0)", {T}, "A0 end"},
        // kinds: I for integers, D E F G for reals, A for anything, L and Z for no kind
        WalkCase{"(I5)", {R}, "E6206"}, WalkCase{"(F5.1)", {I}, "E6207"}, WalkCase{"(F5.1)", {T}, "E6205"},
        WalkCase{"(L2)", {I}, "E6207"}, WalkCase{"(Z)", {R}, "E6206"}, WalkCase{"(A,A,A)", {I, R, S}, "A A A end"},
        WalkCase{"('x')", {I}, "'x' E6207"}, WalkCase{"('x')", {T}, "'x' E6205"},
        // literals and positions
        WalkCase{"(3HA C,'it''s',0H,'')", {}, "'A C' 'it's' '' '' end"}, WalkCase{"('a' 'b')", {}, "'a' 'b' end"},
        WalkCase{"(T12,TL3,TR4,2X)", {}, "T12 L3 R4 R2 end"},
        // slash, colon, backslash; the walk on after the last element
        WalkCase{"(I5,'x',I5)", {I}, "I5 'x' end"}, WalkCase{"(I5,:,'x')", {I}, "I5 end"},
        WalkCase{"(I5,:,'x',I5)", {I, I}, "I5 'x' I5 end"}, WalkCase{"('x',/,'y',//)", {}, "'x' / 'y' / / end"},
        WalkCase{"(' PROMPT ',\\)", {}, "' PROMPT ' \\ end"}, WalkCase{"(A,$)", {T}, "A \\ end"},
        WalkCase{"(2I3,'|')", times(3, I), "I3 I3 '|' / I3 end"},
        // groups: repeat counts, nesting, reversion to the last outer group
        WalkCase{"(2(2(I1),'-'))", times(4, I), "I1 I1 '-' I1 I1 '-' end"},
        WalkCase{"(I2,2(F3.0,F4.0))", join({I}, times(6, R)), "I2 F3.0 F4.0 F3.0 F4.0 / F3.0 F4.0 end"},
        WalkCase{"(I2,2(F3.0),'x',(I1),'y')", {I, R, R, I, J}, "I2 F3.0 F3.0 'x' I1 'y' / I1 'y' end"},
        WalkCase{"('a',(I1),(F2.0))", {I, R, I}, "'a' I1 F2.0 / E6207"}),
    caseName);

// Words before the error number show how far the statement gets: (I5,(F5.1) transfers both
// elements before the missing parenthesis is met. Numbers may reach 2147483647; one more gives
// E6991, for a count as well as for digits.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormatWalk,
    ::testing::Values(WalkCase{"(I5,Q,F5.1)", {I, R}, "I5 E6989"},  // marks are placed, compiling goes on
                      WalkCase{"(I5,,I5)", {I, I}, "I5 E6989"},     // comma where an entry must begin
                      WalkCase{"(\"x\")", {}, "E6989"},             // the double quote starts nothing
                      WalkCase{"(0I5)", {I}, "E6982"}, WalkCase{"(0(I5))", {I}, "E6982"},
                      WalkCase{"(0P,F5.1)", {R}, "F5.1 end"},  // 0P is a scale factor
                      WalkCase{"(+5X)", {}, "E6982"}, WalkCase{"(-I5)", {I}, "E6982"},
                      WalkCase{"(F-5.1)", {R}, "E6982"}, WalkCase{"(2/)", {}, "E6983"},
                      WalkCase{"(5'abc')", {}, "E6983"}, WalkCase{"(2T5)", {}, "E6983"}, WalkCase{"(2SP)", {}, "E6983"},
                      WalkCase{"(H)", {}, "E6984"}, WalkCase{"(P,F5.1)", {R}, "E6984"}, WalkCase{"(-P)", {}, "E6984"},
                      WalkCase{"(T)", {}, "E6980"}, WalkCase{"(TL,I5)", {I}, "E6980"}, WalkCase{"(TR)", {}, "E6980"},
                      WalkCase{"(B)", {}, "E6985"}, WalkCase{"(F10,2)", {R}, "E6987"}, WalkCase{"(E10)", {R}, "E6987"},
                      WalkCase{"(I5", {I}, "I5 E6988"}, WalkCase{"(I5,(F5.1)", {I, R}, "I5 F5.1 E6988"},
                      WalkCase{"('abc", {}, "E6988"}, WalkCase{"(5HABC", {}, "E6988"},
                      WalkCase{"", {}, "E6981", "empty"}, WalkCase{"   ", {}, "E6981", "blanks"},
                      WalkCase{"(2147483647X)", {}, "R2147483647 end"}, WalkCase{"(2147483648X)", {}, "E6991"},
                      WalkCase{"(99999999999I5)", {I}, "E6991"}, WalkCase{"(I5.2147483648)", {I}, "E6991"}),
    caseName);

TEST(FormatCompile, TheLongPaddedTextCompilesLikeTheShortOne) {
  std::string text = "(8F3    .0,F    2.0)    " + std::string(17 * 8, ' ');
  // Six groups of four characters make 24, and 17 * 8 = 136 blanks follow.
  ASSERT_EQ(text.size(), 160u);
  FormatSpec a = FormatSpec::compile(text);
  FormatSpec b = FormatSpec::compile("(8F3.0,F2.0)");
  // Has to stop the test on a mismatch, since the loop indexes both entry lists with the count of
  // the first.
  ASSERT_EQ(a.entryCount(), b.entryCount());
  for (int i = 0; i < a.entryCount(); ++i) {
    EXPECT_EQ(a.entries()[i].op, b.entries()[i].op);
    EXPECT_EQ(a.entries()[i].letter, b.entries()[i].letter);
    EXPECT_EQ(a.entries()[i].repeat, b.entries()[i].repeat);
    EXPECT_EQ(a.entries()[i].number, b.entries()[i].number);
    EXPECT_EQ(a.entries()[i].digits, b.entries()[i].digits);
  }
}

TEST(FormatCompile, RealisticTextsCompileWithoutHeapAllocation) {
  std::string padded = "(8F3    .0,F    2.0)    " + std::string(17 * 8, ' ');
  std::string report = "(";
  // Each round adds 43 characters, so the text comes to 36 * 43 + 3 = 1551, above the 1500
  // asserted below.
  for (int i = 0; i < 36; ++i) report += "' VARIABLE NUMBER ',I3,2X,F10.4,1PE12.4,0P,";
  report += "/)";
  std::string wide = padded + std::string(1440, ' ');
  ASSERT_GE(report.size(), 1500u);
  // The strings are built before this point, because they allocate themselves. Only the three
  // compilations and the copy may stand between the two switches of countAllocations.
  allocations = 0;
  countAllocations = true;
  FormatSpec a = FormatSpec::compile(padded);
  FormatSpec b = FormatSpec::compile(report);
  FormatSpec c = FormatSpec::compile(wide);
  FormatSpec d = b;  // copies are as cheap
  countAllocations = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(d.entryCount(), b.entryCount());
  // The closing 0P makes no event of its own. With the three elements used up, the walk passes on
  // to the next literal and stops at its I3.
  EXPECT_EQ(trace(report, {I, R, R}), "' VARIABLE NUMBER ' I3 R2 F10.4 E12.4p1 ' VARIABLE NUMBER ' end");
  // The 1440 further blanks behind the closing parenthesis add no entries.
  EXPECT_EQ(a.entryCount(), c.entryCount());
}

TEST(FormatCompile, TextsBeyondTheInlineStorageStillWork) {
  std::string text = "(";
  std::vector<ItemKind> kinds;
  std::string expected;
  // Each round adds a literal and an integer descriptor, 1200 entries in all, with widths cycling
  // from 1 to 9. The comma left before the closing parenthesis is accepted, as in (I5,).
  for (int i = 0; i < 600; ++i) {
    text += "'lit" + std::to_string(i) + "',I" + std::to_string(i % 9 + 1) + ",";
    kinds.push_back(J);
    expected += "'lit" + std::to_string(i) + "' I" + std::to_string(i % 9 + 1) + " ";
  }
  text += ")";
  EXPECT_EQ(trace(text, kinds), expected + "end");
  FormatSpec spec = FormatSpec::compile(text);
  FormatSpec copy = spec;
  FormatSpec assigned;
  assigned = copy;
  EXPECT_GT(assigned.entryCount(), FormatSpec::inlineEntries);
  // Literals sit at even places, so entry 2 * 599 = 1198 is the last one. Reading it through the
  // assigned spec shows that copy construction and assignment both carry the literal text along.
  EXPECT_EQ(assigned.literal(assigned.entries()[1198]), "lit599");
}

TEST(FormatCompile, DefaultSpecIsTheEmptyFormat) {
  FormatSpec spec;
  FormatWalker walk(spec, true);
  EXPECT_TRUE(walk.blankZero());
  EXPECT_EQ(walk.next(nullptr).step, WalkStep::done);
  ItemKind kind = R;
  // The walk can still be asked after "done"; an element then fails as it would in any FORMAT
  // without data edit descriptors.
  EXPECT_EQ(walk.next(&kind).error, 6206);
}

TEST(FormatWalkLimits, HostileRepeatCountsEndTheWalkInsteadOfHanging) {
  // The first text would move about 2147483647 * 2147483647 times without a transfer. The last has
  // only empty groups and so yields no events, which means the walker has to count its own steps:
  // a cap in the caller would never be reached.
  for (const char* text : {"(1X,2147483647(2147483647(1X)))", "(I5,2147483647(:))", "(2147483647(2147483647()))"}) {
    FormatSpec spec = FormatSpec::compile(text);
    FormatWalker walk(spec, false);
    long events = 0;
    WalkEvent e;
    do {
      e = walk.next(nullptr);
      ++events;
    } while (e.step != WalkStep::failed && e.step != WalkStep::done && events < 10'000'000);
    if (std::string(text) == "(I5,2147483647(:))") {
      EXPECT_EQ(e.step, WalkStep::done) << text;  // stops at the first data edit descriptor
    } else {
      EXPECT_EQ(e.step, WalkStep::failed) << text;
      EXPECT_EQ(e.error, 6991) << text;
    }
    EXPECT_EQ(walk.next(nullptr).step, e.step) << "a failed walk stays failed";
  }
  // A transfer restarts the count: a long run of elements is never cut short.
  FormatSpec spec = FormatSpec::compile("(2147483647(I1))");
  FormatWalker walk(spec, false);
  ItemKind kind = I;
  // More transfers than stepLimit in one walk: if the count ran on across transfers, one of these
  // calls would fail.
  for (int i = 0; i < FormatWalker::stepLimit + 10; ++i) ASSERT_EQ(walk.next(&kind).step, WalkStep::transfer);
}

}  // namespace
