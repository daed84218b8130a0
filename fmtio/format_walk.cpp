// The walk over a compiled FORMAT, shared by READ and WRITE.
#include "fmtio/format.h"
#include "fmtio/status.h"

namespace fmtio::detail {

namespace {

bool isReal(ItemKind kind) { return kind == ItemKind::real32 || kind == ItemKind::real64; }
bool isInteger(ItemKind kind) { return kind == ItemKind::integer16 || kind == ItemKind::integer32; }

// Whether a data edit descriptor can transfer an element of `kind`.  A takes
// any element (a numeric one through its storage bytes).  L and Z compile,
// but no element kind of this library is logical or edited in hexadecimal.
bool matches(char letter, ItemKind kind) {
  switch (letter) {
    case 'A': return true;
    case 'I': return isInteger(kind);
    case 'D':
    case 'E':
    case 'F':
    case 'G': return isReal(kind);
    default: return false;
  }
}

}  // namespace

IoStatus kindMismatch(ItemKind kind) {
  if (kind == ItemKind::text) return errTextItemMismatch;
  return isReal(kind) ? errRealItemMismatch : errIntegerItemMismatch;
}

FormatWalker::FormatWalker(const FormatSpec& spec, bool blankZero)
    : spec_(spec), entries_(spec.entries()), blankZero_(blankZero) {}

WalkEvent FormatWalker::fail(IoStatus error) {
  failure_ = error;
  return {WalkStep::failed, nullptr, error};
}

WalkEvent FormatWalker::next(const ItemKind* waiting) {
  if (failure_ != 0) return {WalkStep::failed, nullptr, failure_};
  for (;;) {
    const FormatEntry& e = entries_[position_];
    if (remaining_ > 0) {
      // Inside the repeat count of a data edit descriptor.
      if (waiting == nullptr) return {WalkStep::done, &e};
      if (!matches(e.letter, *waiting)) return fail(kindMismatch(*waiting));
      steps_ = 0;
      if (--remaining_ == 0) ++position_;
      return {WalkStep::transfer, &e};
    }
    if (++steps_ > stepLimit) return fail(errFormatNumberTooLarge);
    switch (e.op) {
      case FormatOp::data:
        if (waiting == nullptr) return {WalkStep::done, &e};
        remaining_ = e.repeat;
        continue;
      case FormatOp::groupOpen:
        groups_[depth_++] = {position_, e.repeat};
        ++position_;
        continue;
      case FormatOp::groupClose: {
        OpenGroup& group = groups_[depth_ - 1];
        if (--group.remaining > 0) {
          position_ = group.open + 1;
        } else {
          --depth_;
          ++position_;
        }
        continue;
      }
      case FormatOp::literal: ++position_; return {WalkStep::literal, &e};
      case FormatOp::moveRight: ++position_; return {WalkStep::moveRight, &e};
      case FormatOp::moveLeft: ++position_; return {WalkStep::moveLeft, &e};
      case FormatOp::moveTo: ++position_; return {WalkStep::moveTo, &e};
      case FormatOp::scale:
        scale_ = e.number;
        ++position_;
        continue;
      case FormatOp::slash: ++position_; return {WalkStep::recordEnd, &e};
      case FormatOp::colon:
        if (waiting == nullptr) return {WalkStep::done, &e};
        ++position_;
        continue;
      case FormatOp::backslash: ++position_; return {WalkStep::backslash, &e};
      case FormatOp::signPlus:
        signPlus_ = true;
        ++position_;
        continue;
      case FormatOp::signDefault:
        signPlus_ = false;
        ++position_;
        continue;
      case FormatOp::blankNull:
        blankZero_ = false;
        ++position_;
        continue;
      case FormatOp::blankZero:
        blankZero_ = true;
        ++position_;
        continue;
      case FormatOp::errorMark: return fail(static_cast<IoStatus>(e.number));
      case FormatOp::finalParen:
        if (waiting == nullptr) return {WalkStep::done, &e};
        if (!spec_.dataAfterReversion()) return fail(kindMismatch(*waiting));
        // Reversion: the record ends and the walk goes back, entering the
        // group there with its repeat count again; the modes stay.
        position_ = spec_.reversionIndex();
        depth_ = 0;
        return {WalkStep::recordEnd, &e};
    }
  }
}

}  // namespace fmtio::detail
