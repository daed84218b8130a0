// The walk over a compiled FORMAT that READ and WRITE statements share: a
// small format-control object that acts on groups, repeat counts, modes,
// colon and reversion itself, and hands the statement each thing it must do
// with its record (a literal, a move, a record end) and the data edit
// descriptor for each element.
#pragma once

#include <cstdint>
#include <string_view>

#include "fmtio/compiled_format.h"
#include "fmtio/fmtio.h"

namespace fmtio::detail {

enum class WalkStep : std::uint8_t {
  transfer,   // `entry` is the data edit descriptor for the waiting element
  literal,    // place (or, in a READ, reject) spec.literal(*entry)
  moveRight,  // nX, TRn: entry->number columns right
  moveLeft,   // TLn: entry->number columns left, not before column 1
  moveTo,     // Tc: to column entry->number
  recordEnd,  // slash or reversion: the record ends, the next one begins
  backslash,  // backslash or dollar sign
  done,       // the statement ends here (no element was waiting)
  failed,     // `error` fails the statement
};

struct WalkEvent {
  WalkStep step;
  const FormatEntry* entry = nullptr;
  IoStatus error = 0;
};

class FormatWalker {
 public:
  // The walk with its modes at the start of a statement: scale factor 0,
  // sign mode S, blank mode BN (or BZ for a unit opened with BLANK='ZERO').
  FormatWalker(const FormatSpec& spec, bool blankZero);

  // The next thing the statement must act on.  `waiting` is the kind of the
  // element to transfer next, or nullptr once every element has been
  // transferred; then the walk goes on through entries that transfer nothing
  // and ends with `done` at a data edit descriptor, a colon or the final
  // parenthesis.  After `failed` every call fails the same way.
  WalkEvent next(const ItemKind* waiting);

  int scale() const { return scale_; }
  bool signPlus() const { return signPlus_; }
  bool blankZero() const { return blankZero_; }
  const FormatSpec& spec() const { return spec_; }

  // Entries acted on without a transfer before the walk gives up: a hostile
  // FORMAT such as (1X,2147483647(2147483647(1X))) must not hang a statement.
  // Beyond it the statement fails with the "number too large" FORMAT error.
  static constexpr std::int32_t stepLimit = 1 << 20;

 private:
  struct OpenGroup {
    std::int32_t open;
    std::int32_t remaining;
  };

  WalkEvent fail(IoStatus error);

  const FormatSpec& spec_;
  const FormatEntry* entries_;
  std::int32_t position_ = 0;
  std::int32_t remaining_ = 0;  // elements the current data edit descriptor still serves
  std::int32_t depth_ = 0;
  std::int32_t steps_ = 0;
  OpenGroup groups_[16];
  IoStatus failure_ = 0;
  int scale_ = 0;
  bool signPlus_ = false;
  bool blankZero_ = false;
};

// The mismatch error of an element's kind: 6205 text, 6206 real, 6207 integer.
IoStatus kindMismatch(ItemKind kind);

}  // namespace fmtio::detail
