// FORMAT text to FormatSpec.  One pass over the text, no recursion (group
// nesting of a hostile text is only counted beyond the sixteenth level), and
// no heap allocation while the entries and literal characters fit the
// inline storage.
#include <cstring>
#include <vector>

#include "fmtio/format.h"
#include "fmtio/status.h"

namespace fmtio {

namespace detail {

// Turns the text of a FORMAT into a flat list of entries plus a pool of literal characters, which
// a FormatSpec owns. FormatSpec::compile makes a spec and runs a FormatCompiler over it; run loops
// over the text and hands each descriptor to entry, which pushes one or more entries. Syntax
// errors do not stop the compile: each becomes an errorMark entry at the place where it was found,
// so the list still ends in finalParen. Entries and characters start in the spec's inline arrays
// and move together into a FormatOverflow when either is full, and copies of the spec then share
// that block.
struct FormatOverflow {
  std::vector<FormatEntry> entries;
  std::vector<char> pool;
};

class FormatCompiler {
 public:
  FormatCompiler(FormatSpec& spec, const char* text, std::size_t length) : spec_(spec), text_(text), length_(length) {
    // A default-constructed spec already holds one finalParen entry, so the counts must go back to
    // zero before the first push.
    spec_.entryCount_ = 0;
    spec_.poolSize_ = 0;
    spec_.overflow_.reset();
  }

  void run() {
    skipBlanks();
    if (at_ < length_ && text_[at_] == '(') {
      ++at_;
    } else {
      // Nothing is consumed here, so I5) gives the mark, the I5 entry and the final parenthesis.
      mark(errFormatNoLeftParen);
    }
    bool entryExpected = true;  // right after a left parenthesis or a comma
    // Each turn either ends the loop or moves at_ forward, so even a text full of errors
    // terminates. Commas between entries are optional: 1X/ compiles like 1X,/.
    for (;;) {
      int c = peek();
      if (c < 0) {
        mark(errFormatEndsEarly);
        break;
      }
      if (c == ',') {
        ++at_;
        if (entryExpected) mark(errFormatBadCharacter);
        entryExpected = true;
        continue;
      }
      if (c == ')') {
        ++at_;
        if (depth_ == 0) break;  // the final parenthesis: the rest of the text is ignored
        closeGroup();
        entryExpected = false;
        continue;
      }
      entry(c);
      entryExpected = false;
    }
    // Pushed after an early end of text too, so a walk over the entries has an end to stop at.
    FormatEntry final{};
    final.op = FormatOp::finalParen;
    push(final);

    // Reversion restarts at the last group opened directly inside the outer parentheses, its
    // repeat count included, or at the first entry when there is none. In (I5,2(F6.2),3(A)) the
    // entries are I5 at 0, the groups at 1 to 3 and 4 to 6, and the end at 7, so reversion_ is 4.
    spec_.reversion_ = lastOuterGroup_ >= 0 ? lastOuterGroup_ : 0;
    // Records whether a data descriptor lies between the reversion point and the end; without one,
    // going back there could not serve a waiting element.
    spec_.dataAfterReversion_ = false;
    const FormatEntry* entries = spec_.entryData_();
    for (std::int32_t i = spec_.reversion_; i < spec_.entryCount_; ++i)
      if (entries[i].op == FormatOp::data) spec_.dataAfterReversion_ = true;
  }

 private:
  static bool isDigit(int c) { return c >= '0' && c <= '9'; }

  void skipBlanks() {
    while (at_ < length_ && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }

  // The next character outside a literal, upper case, or -1 at the end.
  int peek() {
    skipBlanks();
    if (at_ >= length_) return -1;
    // Going through unsigned char keeps a byte above 127 from turning negative and being taken for
    // the end of the text. The character is not consumed; callers advance at_ themselves.
    unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    return c;
  }

  // The reference is good only until the next push, which may spill or reallocate the vector.
  FormatEntry& entryAt(std::int32_t index) {
    return overflow_ ? overflow_->entries[static_cast<std::size_t>(index)] : spec_.inline_[index];
  }

  // Entries and pool move together because the one overflow_ pointer decides where both are
  // stored. The spec owns the block, and the raw pointer kept here is for appending during the
  // compile.
  void spill() {
    auto overflow = std::make_shared<FormatOverflow>();
    overflow->entries.assign(spec_.inline_, spec_.inline_ + spec_.entryCount_);
    overflow->pool.assign(spec_.pool_, spec_.pool_ + spec_.poolSize_);
    overflow_ = overflow.get();
    spec_.overflow_ = std::move(overflow);
  }

  std::int32_t push(const FormatEntry& entry) {
    if (!overflow_ && spec_.entryCount_ == FormatSpec::inlineEntries) spill();
    if (overflow_) {
      overflow_->entries.push_back(entry);
    } else {
      spec_.inline_[spec_.entryCount_] = entry;
    }
    // Returns the index of the new entry, which stays valid after a spill, unlike its address.
    return spec_.entryCount_++;
  }

  void poolAppend(char c) {
    if (!overflow_ && spec_.poolSize_ == FormatSpec::inlinePoolSize) spill();
    if (overflow_) {
      overflow_->pool.push_back(c);
    } else {
      spec_.pool_[spec_.poolSize_] = c;
    }
    ++spec_.poolSize_;
  }

  void mark(IoStatus number) {
    FormatEntry e{};
    e.op = FormatOp::errorMark;
    e.number = number;
    push(e);
  }

  void simple(FormatOp op, std::int32_t number = 0) {
    FormatEntry e{};
    e.op = op;
    e.number = number;
    push(e);
  }

  // An unsigned number at the current position (a digit is there); blanks
  // and tabs between its digits are ignored.  2^31 or more is marked.
  std::int32_t readNumber(bool& ok) {
    // Since blanks do not end a number, I5 2X without a comma reads as width 52 followed by an X
    // that lacks its count.
    std::int64_t value = 0;
    bool tooLarge = false;
    while (at_ < length_) {
      char c = text_[at_];
      if (c == ' ' || c == '\t') {
        ++at_;
        continue;
      }
      if (!isDigit(c)) break;
      value = value * 10 + (c - '0');
      if (value > INT32_MAX) {
        tooLarge = true;
        // Clamping at each digit keeps the 64-bit product from overflowing however many digits
        // follow, and leaves a result that can be negated as an int32.
        value = INT32_MAX;
      }
      ++at_;
    }
    if (tooLarge) mark(errFormatNumberTooLarge);
    ok = !tooLarge;
    return static_cast<std::int32_t>(value);
  }

  // A number that the form requires (a width, d, e, a T/TL/TR number).
  // Returns false after marking the error.
  bool requireNumber(std::int32_t& value) {
    int c = peek();
    if (c == '+' || c == '-') {
      mark(errFormatZeroRepeatOrSign);
      ++at_;
      // The digits after the sign are skipped so that they are not compiled as the repeat count of
      // the next entry.
      if (isDigit(peek())) {
        bool ignored;
        readNumber(ignored);
      }
      return false;
    }
    if (!isDigit(c)) {
      mark(errFormatNumberMissing);
      return false;
    }
    bool ok;
    value = readNumber(ok);
    return ok;
  }

  void entry(int c) {
    bool sign = false;
    bool negative = false;
    // A sign is valid only before a scale factor: -2P gives scale -2, while +5X is marked and then
    // compiled as 5X.
    if (c == '+' || c == '-') {
      ++at_;
      sign = true;
      negative = c == '-';
      c = peek();
      if (!isDigit(c)) {
        if (c == 'P') {
          ++at_;
          mark(errFormatCountMissing);
        } else {
          mark(errFormatZeroRepeatOrSign);
        }
        return;
      }
    }
    bool hasNumber = false;
    std::int32_t n = 0;
    if (isDigit(c)) {
      bool ok;
      n = readNumber(ok);
      hasNumber = true;
      c = peek();  // a number too large is marked; what follows is compiled as usual
      (void)ok;
    }
    if (sign && c != 'P') mark(errFormatZeroRepeatOrSign);
    switch (c) {
      case -1: return;  // the text ends: marked by the caller
      case 'I':
      case 'F':
      case 'E':
      case 'D':
      case 'G':
      case 'L':
      case 'A':
      case 'Z':
        ++at_;
        dataDescriptor(static_cast<char>(c), hasNumber ? n : 1, hasNumber && n == 0);
        return;
      case '(':
        ++at_;
        // The group is opened even after the mark, so its right parenthesis still pairs with it
        // and does not end the FORMAT early.
        if (hasNumber && n == 0) mark(errFormatZeroRepeatOrSign);
        openGroup(hasNumber ? n : 1);
        return;
      case 'X':
        ++at_;
        if (hasNumber) {
          simple(FormatOp::moveRight, n);
        } else {
          mark(errFormatCountMissing);
        }
        return;
      case 'H':
        ++at_;
        if (hasNumber) {
          hollerith(n);
        } else {
          mark(errFormatCountMissing);
        }
        return;
      case 'P':
        ++at_;
        if (hasNumber) {
          simple(FormatOp::scale, negative ? -n : n);
        } else {
          mark(errFormatCountMissing);
        }
        return;
      default: break;
    }
    if (hasNumber) {
      // The character is compiled as the next entry.
      mark(errFormatRepeatNotAllowed);
      // at_ stays on the character, so 3/ gives a mark and then a slash entry. The digits are
      // already consumed, so the loop still advances.
      return;
    }
    ++at_;
    switch (c) {
      case 'T': {
        FormatOp op = FormatOp::moveTo;
        int next = peek();
        if (next == 'L') {
          op = FormatOp::moveLeft;
          ++at_;
        } else if (next == 'R') {
          op = FormatOp::moveRight;
          ++at_;
        }
        std::int32_t value = 0;
        if (requireNumber(value)) simple(op, value);
        return;
      }
      case 'S': {
        int next = peek();
        if (next == 'P') {
          ++at_;
          simple(FormatOp::signPlus);
          return;
        }
        // S and SS compile to the same entry.
        if (next == 'S') ++at_;
        simple(FormatOp::signDefault);
        return;
      }
      case 'B': {
        int next = peek();
        if (next == 'N') {
          ++at_;
          simple(FormatOp::blankNull);
        } else if (next == 'Z') {
          ++at_;
          simple(FormatOp::blankZero);
        } else {
          mark(errFormatBadB);
        }
        return;
      }
      case '/': simple(FormatOp::slash); return;
      case ':': simple(FormatOp::colon); return;
      case '\\':
      case '$': simple(FormatOp::backslash); return;
      case '\'': quoted(); return;
      default: mark(errFormatBadCharacter); return;
    }
  }

  // The entry is pushed only once the whole descriptor has been read without error; otherwise the
  // mark stands in its place. A number of -1 means that no width was given, which only A and Z
  // allow.
  void dataDescriptor(char letter, std::int32_t repeat, bool zeroRepeat) {
    FormatEntry e{};
    e.op = FormatOp::data;
    e.letter = letter;
    e.repeat = repeat;
    e.number = -1;
    e.digits = 0;
    e.exponent = 0;
    switch (letter) {
      case 'I':
        // Iw without .m means at least one digit, so zero shows as 0; I5.0 sets this to 0, and
        // I3.5 is marked.
        e.digits = 1;
        if (!requireNumber(e.number)) return;
        if (peek() == '.') {
          ++at_;
          if (!requireNumber(e.digits)) return;
          if (e.digits > e.number) {
            mark(errFormatMGreaterThanW);
            return;
          }
        }
        break;
      case 'F':
      case 'D':
      case 'E':
      case 'G':
        if (!requireNumber(e.number)) return;
        if (peek() != '.') {
          mark(errFormatPointMissing);
          return;
        }
        ++at_;
        if (!requireNumber(e.digits)) return;
        // After F or D an E is left alone and starts the next entry.
        if ((letter == 'E' || letter == 'G') && peek() == 'E') {
          ++at_;
          std::int32_t digits = 0;
          if (!requireNumber(digits)) return;
          // Two exponent digits is the default form, given or not (the
          // letter is dropped for exponents beyond 99).
          e.exponent = digits == 2 ? 0 : digits;
        }
        break;
      case 'L':
        if (!requireNumber(e.number)) return;
        break;
      default:  // A, Z: the width is optional
        if (isDigit(peek())) {
          bool ok;
          e.number = readNumber(ok);
          if (!ok) return;
        }
        break;
    }
    // Tested last, so that the width and digits of a descriptor such as 0I5 are consumed with it.
    if (zeroRepeat) {
      mark(errFormatZeroRepeatOrSign);
      return;
    }
    push(e);
  }

  void openGroup(std::int32_t repeat) {
    ++depth_;
    if (depth_ > maxDepth) {
      // Deeper levels are only counted so that their parentheses still pair.
      if (depth_ == maxDepth + 1) mark(errFormatNestingTooDeep);
      return;
    }
    FormatEntry e{};
    e.op = FormatOp::groupOpen;
    e.repeat = repeat;
    e.number = -1;
    std::int32_t index = push(e);
    openIndex_[depth_] = index;
    if (depth_ == 1) lastOuterGroup_ = index;
  }

  void closeGroup() {
    if (depth_ <= maxDepth) {
      std::int32_t open = openIndex_[depth_];
      FormatEntry e{};
      e.op = FormatOp::groupClose;
      e.number = open;
      // The push comes before entryAt because it can move the entries. Open and close then hold
      // each other's index: a group opened at 1 and closed at 3 has 3 in the open entry and 1 in
      // the close entry.
      std::int32_t close = push(e);
      entryAt(open).number = close;
    }
    --depth_;
  }

  void hollerith(std::int32_t count) {
    // at_ never exceeds length_, so the unsigned subtraction cannot wrap. The characters are taken
    // as they stand, with case, blanks, commas and parentheses kept: 3HA,b stores A,b.
    if (static_cast<std::size_t>(count) > length_ - at_) {
      at_ = length_;
      mark(errFormatEndsEarly);
      return;
    }
    std::int32_t offset = spec_.poolSize_;
    for (std::int32_t i = 0; i < count; ++i) poolAppend(text_[at_++]);
    literal(offset);
  }

  void quoted() {
    std::int32_t offset = spec_.poolSize_;
    for (;;) {
      if (at_ >= length_) {
        mark(errFormatEndsEarly);
        return;
      }
      char c = text_[at_++];
      if (c == '\'') {
        // Two apostrophes in a row stand for one, so 'don''t' stores five characters. If the text
        // ends first, the characters already in the pool stay there with no entry pointing to
        // them.
        if (at_ < length_ && text_[at_] == '\'') {
          ++at_;
        } else {
          break;
        }
      }
      poolAppend(c);
    }
    literal(offset);
  }

  void literal(std::int32_t offset) {
    FormatEntry e{};
    e.op = FormatOp::literal;
    // A literal entry holds its offset in the pool and its length, not a pointer, so it stays
    // right when the pool moves. The length may be 0.
    e.number = offset;
    e.digits = spec_.poolSize_ - offset;
    push(e);
  }

  static constexpr int maxDepth = 16;

  FormatSpec& spec_;
  FormatOverflow* overflow_ = nullptr;
  const char* text_;
  std::size_t length_;
  std::size_t at_ = 0;
  int depth_ = 0;  // groups open inside the outer parentheses
  // Indexed by depth, which starts at 1 for the first inner group, so element 0 is unused.
  std::int32_t openIndex_[maxDepth + 1] = {};
  std::int32_t lastOuterGroup_ = -1;
};

}  // namespace detail

FormatSpec::FormatSpec() {
  // An empty spec is the same as the FORMAT (): the final parenthesis alone.
  entryCount_ = 1;
  inline_[0] = detail::FormatEntry{};
  inline_[0].op = detail::FormatOp::finalParen;
}

FormatSpec::FormatSpec(const FormatSpec& other) { copyFrom(other); }

FormatSpec& FormatSpec::operator=(const FormatSpec& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

FormatSpec::~FormatSpec() = default;

void FormatSpec::copyFrom(const FormatSpec& other) {
  entryCount_ = other.entryCount_;
  poolSize_ = other.poolSize_;
  reversion_ = other.reversion_;
  dataAfterReversion_ = other.dataAfterReversion_;
  // Sharing the overflow block is enough, since its contents do not change once the compile is
  // over. Only inline storage has to be copied, and only the part in use.
  overflow_ = other.overflow_;
  if (!overflow_) {
    std::memcpy(inline_, other.inline_, sizeof(detail::FormatEntry) * static_cast<std::size_t>(entryCount_));
    std::memcpy(pool_, other.pool_, static_cast<std::size_t>(poolSize_));
  }
}

// Inline entries live inside the spec itself, so the pointer must not outlive it or be kept across
// an assignment to it.
const detail::FormatEntry* FormatSpec::entryData_() const { return overflow_ ? overflow_->entries.data() : inline_; }

const char* FormatSpec::poolData_() const { return overflow_ ? overflow_->pool.data() : pool_; }

FormatSpec FormatSpec::compile(const char* text, std::size_t length) {
  FormatSpec spec;
  detail::FormatCompiler(spec, text, length).run();
  return spec;
}

}  // namespace fmtio
