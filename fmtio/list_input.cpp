// List-directed READ of console answers (free-form values separated by
// blanks, commas or a slash, with repeat counts and quoted strings), and the
// READ of one console line under (A).
#include <algorithm>
#include <cstring>
#include <string>

#include "fmtio/decimal.h"
#include "fmtio/units.h"

namespace fmtio::detail {

namespace {

constexpr int lineEnd = -2;

enum class Separator : std::uint8_t { comma, blank, slash };

// Characters of the unit's records, one after another, with a line end
// between records.
class Scanner {
 public:
  explicit Scanner(Connection& connection) : connection_(connection) {}

  IoStatus get(int& ch) {
    if (!haveLine_) {
      if (IoStatus s = nextRecord(connection_, line_)) return s;
      haveLine_ = true;
      position_ = 0;
    }
    if (position_ < line_.size()) {
      ch = static_cast<unsigned char>(line_[position_++]);
    } else {
      haveLine_ = false;
      ch = lineEnd;
    }
    return 0;
  }

  // Gives back the character just taken.
  void unget(int ch) {
    if (ch == lineEnd)
      haveLine_ = true;
    else
      --position_;
  }

 private:
  Connection& connection_;
  std::string_view line_;
  std::size_t position_ = 0;
  bool haveLine_ = false;
};

struct Value {
  std::string text;
  bool null = true;
  bool quoted = false;
};

bool isBlank(int ch) { return ch == ' ' || ch == '\t'; }

// The rest of a quoted string whose opening apostrophe has been taken.
IoStatus scanQuoted(Scanner& in, Value& value, Separator& separator) {
  for (;;) {
    int ch;
    if (IoStatus s = in.get(ch)) return s;
    if (ch == lineEnd) {
      // The string goes on in the next line, whose first character is skipped.
      int skipped;
      if (IoStatus s = in.get(skipped)) return s;
      if (skipped == lineEnd) in.unget(skipped);
      continue;
    }
    if (ch != '\'') {
      value.text += static_cast<char>(ch);
      continue;
    }
    int next;
    if (IoStatus s = in.get(next)) return s;
    if (next == '\'') {
      value.text += '\'';
      continue;
    }
    if (next == lineEnd) in.unget(next);  // left for the next value
    separator = next == ',' ? Separator::comma : next == '/' ? Separator::slash : Separator::blank;
    return 0;
  }
}

// Scans one value.  `previous` is the separator that ended the value before
// (a comma right after a blank separator joins it); `repeat` is set to r
// for a value written r*value (or r* for r null values), else 0.
IoStatus scanValue(Scanner& in, Separator previous, Value& value, Separator& separator, std::int32_t& repeat) {
  value = {};
  repeat = 0;
  bool collected = false;
  for (;;) {
    int ch;
    if (IoStatus s = in.get(ch)) return s;
    if (ch == lineEnd || isBlank(ch)) {
      if (!collected && repeat == 0) continue;
      separator = Separator::blank;
      break;
    }
    if (ch == ',') {
      if (!collected && previous == Separator::blank && repeat == 0) {
        previous = Separator::comma;
        continue;
      }
      separator = Separator::comma;
      break;
    }
    if (ch == '/') {
      separator = Separator::slash;
      break;
    }
    if (ch == '*') {
      if (repeat != 0) return errTwoAsterisks;
      std::int32_t r = 0;
      if (IoStatus s = parseInteger(value.text.data(), static_cast<int>(value.text.size()), 32, r)) return s;
      if (r < 1) return errRepeatCount;
      repeat = r;
      value.text.clear();
      collected = false;
      continue;
    }
    if (ch == '\'' && !collected) {
      value.quoted = true;
      value.null = false;
      return scanQuoted(in, value, separator);
    }
    value.text += static_cast<char>(ch);
    collected = true;
  }
  value.null = !collected;
  return 0;
}

// Gives `value` to element `index` of `item`; a null leaves it as it is.
IoStatus assign(const IoItem& item, std::int32_t index, const Value& value) {
  if (value.null) return 0;
  char* element = static_cast<char*>(item.address) + static_cast<std::ptrdiff_t>(index) * item.length;
  if (item.kind == ItemKind::text) {
    if (!value.quoted) return errListValueForm;
    std::size_t n = std::min(value.text.size(), static_cast<std::size_t>(item.length));
    std::memcpy(element, value.text.data(), n);
    std::memset(element + n, ' ', static_cast<std::size_t>(item.length) - n);
    return 0;
  }
  if (value.quoted || (!value.text.empty() && value.text[0] == '(')) return errListValueForm;
  const char* text = value.text.data();
  const int length = static_cast<int>(value.text.size());
  switch (item.kind) {
    case ItemKind::integer16:
    case ItemKind::integer32: {
      const bool narrow = item.kind == ItemKind::integer16;
      std::int32_t v = 0;
      if (IoStatus s = parseInteger(text, length, narrow ? 16 : 32, v)) return s;
      if (narrow) {
        auto v16 = static_cast<std::int16_t>(v);
        std::memcpy(element, &v16, sizeof v16);
      } else {
        std::memcpy(element, &v, sizeof v);
      }
      return 0;
    }
    case ItemKind::real32:
    case ItemKind::real64: {
      const bool single = item.kind == ItemKind::real32;
      double v = 0;
      if (IoStatus s = parseReal(text, length, 0, 0, single, v)) return s;
      if (single) {
        auto f = static_cast<float>(v);
        std::memcpy(element, &f, sizeof f);
      } else {
        std::memcpy(element, &v, sizeof v);
      }
      return 0;
    }
    case ItemKind::text: break;
  }
  return 0;
}

IoStatus readValues(Connection& connection, IoList items) {
  Scanner in(connection);
  Separator previous = Separator::comma;
  std::int32_t pending = 0;
  Value repeated;
  bool any = false;
  for (const IoItem& item : items) {
    for (std::int32_t k = 0; k < item.count; ++k) {
      any = true;
      if (previous == Separator::slash && pending == 0) return 0;
      if (pending > 0) {
        --pending;
        if (IoStatus s = assign(item, k, repeated)) return s;
        continue;
      }
      Value value;
      Separator separator = Separator::blank;
      std::int32_t repeat = 0;
      if (IoStatus s = scanValue(in, previous, value, separator, repeat)) return s;
      if (repeat > 0) {
        pending = repeat - 1;
        repeated = value;
      }
      if (IoStatus s = assign(item, k, value)) return s;
      previous = separator;
    }
  }
  if (!any) {
    // A READ with nothing to fill still takes a line.
    int ch;
    return in.get(ch);
  }
  return 0;
}

}  // namespace

}  // namespace fmtio::detail

namespace fmtio {

IoStatus ConsoleDialogue::readList(IoList items, IoOptions options) {
  using namespace detail;
  IoStatus status = 0;
  Connection* c = unitForTransfer(starUnit, Direction::input, Statement::read, options, status);
  if (!c) return status;
  IoStatus s = beginInput(*c);
  if (s == 0) s = readValues(*c, items);
  endInput(*c);
  return s ? failStatement(Statement::read, c, s, options) : IoStatus(0);
}

namespace {

// One READ of a console line: `use` is given the line without its line end.
template <class Use>
IoStatus readConsoleLine(IoOptions options, Use&& use) {
  using namespace detail;
  IoStatus status = 0;
  Connection* c = unitForTransfer(starUnit, Direction::input, Statement::read, options, status);
  if (!c) return status;
  IoStatus s = beginInput(*c);
  std::string_view line;
  if (s == 0) s = nextRecord(*c, line);
  if (s == 0) use(line);
  endInput(*c);
  return s ? failStatement(Statement::read, c, s, options) : IoStatus(0);
}

// (A) into `length` characters: the line's first ones, blank padded.
void fillText(char* text, int length, std::string_view line) {
  if (length <= 0) return;
  const std::size_t n = std::min(line.size(), static_cast<std::size_t>(length));
  std::memcpy(text, line.data(), n);
  std::memset(text + n, ' ', static_cast<std::size_t>(length) - n);
}

}  // namespace

IoStatus ConsoleDialogue::readText(char* text, int length, IoOptions options) {
  return readConsoleLine(options, [&](std::string_view line) { fillText(text, length, line); });
}

IoStatus ConsoleDialogue::readWholeText(char* text, int length, bool& fits, IoOptions options) {
  return readConsoleLine(options, [&](std::string_view line) {
    line = line.substr(0, line.find('\r'));
    const auto width = static_cast<std::size_t>(std::max(length, 0));
    fits = line.size() <= width || line.find_first_not_of(' ', width) == std::string_view::npos;
    if (fits) fillText(text, length, line);
  });
}

void ConsoleDialogue::askWholeText(const FormatSpec& prompt, const FormatSpec& tooLong, char* text, int length) {
  for (bool fits = false; !fits;) {
    RecordWriter::write(starUnit, prompt);
    readWholeText(text, length, fits);
    if (!fits) RecordWriter::write(starUnit, tooLong);
  }
}

}  // namespace fmtio
