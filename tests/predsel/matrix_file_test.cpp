/*
 * Tests how delimited text becomes a square matrix of numbers with named variables, and how two
 * such matrices are checked for the same variables. Text goes through parseDelimitedText and then
 * matrixFromTable. When a step refuses its input, failureOf hands back the message and exit status
 * to compare. The messages quote the source name and line, so the small texts fix the expected
 * wording exactly.
 */
#include "predsel/input/matrix_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "predsel/input/delimited_text.h"
#include "tests/predsel/command_failure.h"

namespace predsel {
namespace {

using testing::failureOf;

// The default source name is the "w.csv" that the expected messages begin with.
SquareMatrix matrixOf(const std::string& text, const std::string& source = "w.csv") {
  return matrixFromTable(parseDelimitedText(text, source));
}

TEST(MatrixFile, WithOrWithoutRowNames) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"no row names", "a,b,c\n4,1,2\n1,9,3\n2,3,16\n"},
      {"row names under an empty first cell", ",a,b,c\na,4,1,2\nb,1,9,3\nc,2,3,16\n"},
      {"row names under a title", "variable;a;b;c\na;4;1;2\nb;1;9;3\nc;2;3;16\n"},
      {"blanks, a quoted empty first cell", "\"\" a b c\na 4 1 2\nb 1 9 3\nc 2 3 16\n"},
  };
  for (const Case& c : cases) {
    const SquareMatrix m = matrixOf(c.text);
    EXPECT_EQ(m.names, (std::vector<std::string>{"a", "b", "c"})) << c.what;
    EXPECT_EQ(m.values, (std::vector<double>{4, 1, 2, 1, 9, 3, 2, 3, 16})) << c.what;
  }
  // The matrix in the cases above is symmetric and reads the same with rows and columns swapped;
  // this one does not, so it pins the row-first order.
  const SquareMatrix unsymmetric = matrixOf("x,y\n1,2\n3,4\n");
  EXPECT_EQ(unsymmetric.at(0, 1), 2);  // row 0, column 1
  EXPECT_EQ(unsymmetric.at(1, 0), 3);
}

TEST(MatrixFile, WhatIsNoSquareMatrix) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"too few rows", "a,b,c\n1,2,3\n4,5,6\n",
       "w.csv: 3 variables in the header but 2 rows of numbers: the matrix must be square"},
      {"too many rows", "a\n1\n2\n",
       "w.csv: 1 variable in the header but 2 rows of numbers: the matrix must be square"},
      {"no variables", "\"\"\nx\n", "w.csv:1: the header names no variables"},
      {"bad number", "a,b\n1,2\n3,x4\n", "w.csv:3: column 'b': 'x4' is not a number"},
      {"empty value", "a,b\n1,2\n,4\n", "w.csv:3: column 'a': '' is not a number"},
      {"row names out of order", ",a,b\nb,1,2\na,3,4\n", "w.csv:2: row 1 is named 'b' where the header has 'a'"},
      {"duplicate name", ",a,a\na,1,2\na,3,4\n", "w.csv:1: two columns are named 'a'"},
      {"empty name", "a,,c\n1,2,3\n4,5,6\n7,8,9\n", "w.csv:1: column 2 has no name"},
  };
  for (const Case& c : cases) {
    const testing::Failure failure = failureOf([&] { matrixOf(c.text); });
    EXPECT_EQ(failure.message, c.message) << c.what;
    EXPECT_EQ(failure.exitStatus, 1) << c.what;
  }
}

TEST(MatrixFile, TwoMatricesNameTheSameVariables) {
  const SquareMatrix w = matrixOf("a,b\n1,0\n0,1\n", "w.csv");
  // Row names in one file and not in the other make no difference, nor do the values.
  checkSameVariables(w, matrixOf(",a,b\na,2,1\nb,1,2\n", "t.csv"));
  // Both matrices hold the same numbers here; the order of the names alone makes the check fail.
  EXPECT_EQ(failureOf([&] { checkSameVariables(w, matrixOf("b,a\n1,0\n0,1\n", "t.csv")); }).message,
            "variable 1 is 'a' in w.csv but 'b' in t.csv; the two matrices must name the same variables in the same "
            "order");
  // The first name agrees, so it is the count, 2 against 1, that is reported.
  EXPECT_EQ(failureOf([&] { checkSameVariables(w, matrixOf("a\n1\n", "t.csv")); }).message,
            "w.csv has 2 variables and t.csv has 1; the two matrices must name the same variables in the same order");
}

}  // namespace
}  // namespace predsel
