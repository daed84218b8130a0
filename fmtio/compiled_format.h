// The compiled form of a FORMAT text.  Compiling never fails: a faulty text
// yields a FormatSpec carrying an error mark that fails the first statement
// whose walk reaches it.  Immutable once compiled; share it freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fmtio {

namespace detail {

enum class FormatOp : std::uint8_t {
  data,        // I F E D G L A Z: letter, repeat, width, digits, exponent
  groupOpen,   // repeat; number = index of the matching groupClose
  groupClose,  // number = index of the matching groupOpen
  literal,     // number = offset in the literal pool, digits = length
  moveRight,   // nX and TRn: number = n
  moveLeft,    // TLn: number = n
  moveTo,      // Tc: number = c
  scale,       // kP: number = k
  slash,
  colon,
  backslash,    // also the dollar sign
  signPlus,     // SP
  signDefault,  // S and SS
  blankNull,    // BN
  blankZero,    // BZ
  errorMark,    // number = the error number (6980..6991)
  finalParen,   // the right parenthesis closing the FORMAT
};

// One entry of a compiled FORMAT.  Which fields mean what depends on `op`
// (see FormatOp); unused fields are 0.
struct FormatEntry {
  FormatOp op;
  char letter;            // data: the descriptor letter, upper case
  std::int32_t repeat;    // data, groupOpen
  std::int32_t number;    // data: width (-1 when absent, A and Z only)
  std::int32_t digits;    // data: d of Fw.d, Ew.d...; m of Iw.m (1 when absent)
  std::int32_t exponent;  // data: e of Ew.dEe, Gw.dEe (0 = the default form)
};

// Entries and literal characters of texts too large for the inline storage.
struct FormatOverflow;

class FormatCompiler;

}  // namespace detail

class FormatSpec {
 public:
  static FormatSpec compile(const char* text, std::size_t length);
  static FormatSpec compile(std::string_view text) { return compile(text.data(), text.size()); }

  // The empty FORMAT "()".
  FormatSpec();
  FormatSpec(const FormatSpec& other);
  FormatSpec& operator=(const FormatSpec& other);
  ~FormatSpec();

  // (The representation below belongs to the format compiler and walker.)
  int entryCount() const { return entryCount_; }
  const detail::FormatEntry* entries() const { return entryData_(); }
  std::string_view literal(const detail::FormatEntry& entry) const {
    return {poolData_() + entry.number, static_cast<std::size_t>(entry.digits)};
  }
  // Index of the entry the walk goes back to at the final parenthesis.
  int reversionIndex() const { return reversion_; }
  // Whether a data edit descriptor stands at or after the reversion point.
  bool dataAfterReversion() const { return dataAfterReversion_; }

  // Texts of realistic length (a few hundred entries and a kilobyte of
  // literal characters) compile without touching the heap.
  static constexpr int inlineEntries = 320;
  static constexpr int inlinePoolSize = 1536;

 private:
  friend class detail::FormatCompiler;

  const detail::FormatEntry* entryData_() const;
  const char* poolData_() const;
  void copyFrom(const FormatSpec& other);

  std::int32_t entryCount_ = 0;
  std::int32_t poolSize_ = 0;
  std::int32_t reversion_ = 0;
  bool dataAfterReversion_ = false;
  std::shared_ptr<const detail::FormatOverflow> overflow_;
  detail::FormatEntry inline_[inlineEntries];  // only the first entryCount_ are set
  char pool_[inlinePoolSize];                  // only the first poolSize_ are set
};

}  // namespace fmtio
