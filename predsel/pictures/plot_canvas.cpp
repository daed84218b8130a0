#include "predsel/pictures/plot_canvas.h"

#include <plplot.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "predsel/command_error.h"

namespace predsel {

namespace {

struct Rgb {
  int r, g, b;
};

// cmap0 entries: 0 the background, then one for each ink.  Their grey
// values (Rec. 601 luma) are about 0, 95, 165, 128 and 200 of 255; the
// series that share a lightness range differ in marker and line style.
// The last four, for the lines of many groups, are of the same palette for
// readers who do not tell red from green as the blue and the orange.
constexpr Rgb inks[] = {{0, 0, 0},     {0, 90, 160},    {230, 159, 0}, {128, 128, 128}, {200, 200, 200},
                        {0, 158, 115}, {204, 121, 167}, {213, 94, 0},  {86, 180, 233}};

int indexOf(Ink ink) { return 1 + static_cast<int>(ink); }

bool endsWith(const std::string& text, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + k])) != tail[k]) return false;
  return true;
}

const char* deviceOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::png: return "pngcairo";
    case PictureFormat::pdf: return "pdfcairo";
    case PictureFormat::svg: break;
  }
  return "svg";
}

const char* nameOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::png: return "PNG";
    case PictureFormat::pdf: return "PDF";
    case PictureFormat::svg: break;
  }
  return "SVG";
}

bool deviceAvailable(const char* device) {
  const char* menus[128];
  const char* names[128];
  int count = 128;
  const char** menu = menus;
  const char** name = names;
  plgDevs(&menu, &name, &count);
  for (int k = 0; k < count; ++k)
    if (std::strcmp(names[k], device) == 0) return true;
  return false;
}

}  // namespace

PictureFormat pictureFormatOf(const std::string& path, const std::string& option) {
  if (path == "-") throw CommandError::usage(option + ": a picture is written to a file, not to standard output");
  if (endsWith(path, ".svg")) return PictureFormat::svg;
  if (endsWith(path, ".png")) return PictureFormat::png;
  if (endsWith(path, ".pdf")) return PictureFormat::pdf;
  throw CommandError::usage(option + ": " + predsel::quoted(path) +
                            " does not end in .svg, .png or .pdf, the three kinds of picture predsel draws");
}

void checkPictureFormat(PictureFormat format) {
  if (!deviceAvailable(deviceOf(format)))
    throw CommandError::failed(std::string("cannot draw a ") + nameOf(format) + " picture: PLplot has no " +
                               deviceOf(format) + " driver here" +
                               (format == PictureFormat::svg ? "" : " (Debian's plplot-driver-cairo)"));
}

namespace {

// The page's side in hundredths of an inch.
int hundredthsOf(double inches) { return static_cast<int>(std::lround(inches * 100)); }

PageSize pageOf(PageSize usual, const PictureOptions& options) { return options.size.width > 0 ? options.size : usual; }

int dpiOf(const PictureOptions& options) { return options.dpi > 0 ? options.dpi : usualDpi; }

// A length of the page in inches as a picture's size gives it: at most two
// decimals, none that are zero ("8", "4.5").
std::string inchesText(int hundredths) {
  std::string text = std::to_string(hundredths / 100);
  const int rest = hundredths % 100;
  if (rest != 0) text += "." + std::string(rest < 10 ? "0" : "") + std::to_string(rest % 10 == 0 ? rest / 10 : rest);
  return text;
}

}  // namespace

void checkPictureSize(PictureFormat format, PageSize usual, const PictureOptions& options, const std::string& option) {
  if (format != PictureFormat::png) return;
  const PageSize page = pageOf(usual, options);
  const int dpi = dpiOf(options);
  const long across = std::lround(hundredthsOf(page.width) / 100.0 * dpi),
             up = std::lround(hundredthsOf(page.height) / 100.0 * dpi);
  if (across > largestPngSide || up > largestPngSide)
    throw CommandError::usage(option + ": a PNG of " + inchesText(hundredthsOf(page.width)) + " by " +
                              inchesText(hundredthsOf(page.height)) + " inches at " + std::to_string(dpi) +
                              " pixels an inch would be " + std::to_string(across) + " by " + std::to_string(up) +
                              " pixels, more than " + std::to_string(largestPngSide) +
                              " a side; ask a smaller --size or --dpi");
}

std::vector<std::string> titleLines(const std::vector<std::string>& own, const PictureOptions& options) {
  if (options.title.empty()) return own;
  std::vector<std::string> lines{options.title};
  lines.insert(lines.end(), own.begin(), own.end());
  return lines;
}

namespace {

// The length of the UTF-8 character that starts at `at`, or 0 when the
// bytes there are not one (a stray continuation byte, a cut or overlong
// sequence, a surrogate, a code point past U+10FFFF).
std::size_t utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
  return length;
}

// The code point of a valid UTF-8 character of `length` bytes.
char32_t codePointAt(const std::string& text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (length == 1) return byte(at);
  char32_t c = byte(at) & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (byte(at + k) & 0x3F);
  return c;
}

// East Asian wide and fullwidth characters take about two letters' room.
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::string validUtf8(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8Length(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for each byte that is not part of a character
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

std::vector<std::string> charactersOf(const std::string& text) {
  const std::string valid = validUtf8(text);
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < valid.size();) {
    const std::size_t length = utf8Length(valid, at);
    characters.push_back(valid.substr(at, length));
    at += length;
  }
  return characters;
}

double textWidth(const std::string& text) {
  double width = 0;
  for (const std::string& character : charactersOf(text)) {
    const unsigned char c = static_cast<unsigned char>(character[0]);
    if (character.size() > 1)
      width += isWide(codePointAt(character, 0, character.size())) ? 2 * 0.74 : 0.74;
    else if (std::strchr("iljtfr.,;:'!| ", c) != nullptr)
      width += 0.42;
    else if (std::strchr("mwMW&<>@%#=+~", c) != nullptr || std::isupper(c))
      width += 1.0;
    else
      width += 0.74;
  }
  return width;
}

std::string literalText(const std::string& text) {
  std::string out;
  for (char c : validUtf8(text)) {
    out += c;
    if (c == '#') out += '#';
  }
  return out;
}

double fittingWidth(const std::string& text) { return 1.1 * textWidth(text) + 0.5; }

std::string shortenedToFit(const std::string& text, double width) {
  // A text is kept whole when its room with the margin fits, so that what
  // is kept stays inside the room whatever the font; the tolerance keeps a
  // text that was made smaller to fit exactly.
  if (fittingWidth(text) <= width * (1 + 1e-9)) return text;
  const std::vector<std::string> characters = charactersOf(text);
  // The first part and the last characters, about a third of the room for
  // the end, so that names that differ at their end stay apart.
  const std::string dots = "...";
  const auto join = [&](std::size_t head, std::size_t tail) {
    std::string out;
    for (std::size_t k = 0; k < head; ++k) out += characters[k];
    out += dots;
    for (std::size_t k = characters.size() - tail; k < characters.size(); ++k) out += characters[k];
    return out;
  };
  std::size_t head = 0, tail = 0;
  for (bool grew = true; grew && head + tail < characters.size();) {
    grew = false;
    const bool toTail = 2 * tail < head;
    for (int turn = 0; turn < 2 && !grew; ++turn) {
      const bool atTail = (turn == 0) == toTail;
      const std::size_t h = head + (atTail ? 0 : 1), t = tail + (atTail ? 1 : 0);
      if (h + t <= characters.size() && fittingWidth(join(h, t)) <= width) {
        head = h;
        tail = t;
        grew = true;
      }
    }
  }
  return join(head, tail);
}

Canvas::Canvas(PictureFormat format, PageSize usual, const PictureOptions& options)
    : width_(hundredthsOf(pageOf(usual, options).width)),
      height_(hundredthsOf(pageOf(usual, options).height)),
      sizeAsked_(options.size.width > 0),
      format_(format) {
  // The library draws SVG in its own pixels, PNG in the PNG's pixels and
  // PDF in points.
  device_ = format == PictureFormat::png   ? dpiOf(options) / static_cast<double>(usualDpi)
            : format == PictureFormat::pdf ? 0.72
                                           : 1.0;
  const int deviceWidth = static_cast<int>(std::lround(width_ * device_)),
            deviceHeight = static_cast<int>(std::lround(height_ * device_));
  // The library's usual text grows with the sum of the page's sides.  Here
  // it grows and shrinks, in inches, with the square root of the page's
  // size against the picture's own, by the side that is the smaller part of
  // its own, within limits: a page of half the size keeps text of 0.7 of
  // the size, so that what a smaller page holds stays readable when it is
  // printed at its size.
  const double usualSides = hundredthsOf(usual.width) + hundredthsOf(usual.height);
  const double smallerPart = std::min(width_ / static_cast<double>(hundredthsOf(usual.width)),
                                      height_ / static_cast<double>(hundredthsOf(usual.height)));
  if (smallerPart != 1) sizeFactor_ = std::clamp(std::sqrt(smallerPart), smallestText, largestText);
  if (deviceWidth != hundredthsOf(usual.width) || deviceHeight != hundredthsOf(usual.height))
    textFactor_ = sizeFactor_ * device_ * usualSides / (deviceWidth + deviceHeight);
  // The library writes to a stream it closes itself at the end of the page;
  // a duplicate of its descriptor reads the picture back.  The file has no
  // name, so nothing is left behind whatever happens.
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw CommandError::failed(std::string("cannot draw the picture: ") + std::strerror(errno));
  keep_ = ::dup(::fileno(file));
  if (keep_ < 0) {
    std::fclose(file);
    throw CommandError::failed(std::string("cannot draw the picture: ") + std::strerror(errno));
  }
  PLINT previous = 0;
  plgstrm(&previous);
  previous_ = previous;
  PLINT stream = 0;
  plmkstrm(&stream);
  stream_ = stream;
  plsdev(deviceOf(format));
  plsfile(file);
  plspage(0, 0, deviceWidth, deviceHeight, 0, 0);
  plscolbg(255, 255, 255);
  plscmap0n(1 + static_cast<int>(std::size(inks)));
  for (std::size_t k = 0; k < std::size(inks); ++k) plscol0(static_cast<PLINT>(k + 1), inks[k].r, inks[k].g, inks[k].b);
  plinit();
  pladv(0);
  plfontld(1);
  use(Ink::black);
  if (textFactor_ != 1) {
    plschr(0, textFactor_);
    plsmaj(0, textFactor_);
    plsmin(0, textFactor_);
  }
  // The character height is a length on the page (millimetres); the page's
  // height in the same unit turns it into the library's units, and those
  // into hundredths of an inch.
  PLFLT usualHeight = 0, current = 0, xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  plgchr(&usualHeight, &current);
  plgspa(&xMin, &xMax, &yMin, &yMax);
  const double height = textFactor_ != 1 ? current : usualHeight;
  if (yMax > yMin && height > 0) letter_ = height * deviceHeight / (yMax - yMin) / device_;
}

Canvas::~Canvas() {
  if (!finished_) {
    plsstrm(stream_);
    plend1();
    plsstrm(previous_);
  }
  if (keep_ >= 0) ::close(keep_);
}

void Canvas::use(Ink ink) { plcol0(indexOf(ink)); }

void Canvas::penWidth(double width) { plwidth(width * device_); }

void Canvas::panel(const Region& region, const Window& window) {
  // The library would end the program on a panel of no size.
  if (!(region.right - region.left > 1e-3 && region.top - region.bottom > 1e-3))
    throw CommandError::failed("cannot draw the picture: the page is too small for what it shows; ask a larger --size");
  region_ = region;
  window_ = window;
  plvpor(region.left, region.right, region.bottom, region.top);
  plwind(window.xMin, window.xMax, window.yMin, window.yMax);
}

bool needsOwnNumbers(double low, double high) {
  // The library would draw such numbers as zeros with a power of ten apart
  // in the page's corner.
  const double largest = std::max(std::fabs(low), std::fabs(high));
  return largest > 0 && (largest < 1e-4 || largest >= 1e6);
}

namespace {

void ownNumber(PLINT, PLFLT value, char* label, PLINT length, PLPointer data) {
  // A tick at zero may come out as a rounding remainder of the step.
  const double range = *static_cast<const double*>(data);
  if (std::fabs(value) < range * 1e-9) value = 0;
  std::snprintf(label, static_cast<std::size_t>(length), "%g", value);
}

}  // namespace

void Canvas::axes(double xStep, double yStep, bool xNumbers, bool yNumbers) {
  use(Ink::black);
  penWidth(1);
  pllsty(1);
  // Numbers of up to six digits as they are, without a separate power of
  // ten.
  plsxax(6, 0);
  plsyax(6, 0);
  const bool ownY = needsOwnNumbers(window_.yMin, window_.yMax);
  double range = window_.yMax - window_.yMin;
  if (ownY) plslabelfunc(ownNumber, &range);
  plbox(xNumbers ? "bcnst" : "bcst", xStep, xStep > 0 ? 1 : 0, yNumbers ? (ownY ? "bcnstvo" : "bcnstv") : "bcstv",
        yStep, 0);
  if (ownY) plslabelfunc(nullptr, nullptr);
  PLINT most = 0, characters = 0;
  plgyax(&most, &characters);
  leftNumbers_ = yNumbers ? characters : 0;
}

void Canvas::frame() {
  use(Ink::black);
  penWidth(1);
  pllsty(1);
  plbox("bc", 0, 0, "bc", 0, 0);
}

int Canvas::leftNumberCharacters(const Window& window, double yStep) const {
  // The library chooses an axis's numbers from its range and step alone, and
  // says how long the longest was once it has drawn them: the same axis
  // drawn first on a page that goes nowhere tells it before the panel is
  // placed.
  static const bool probe = deviceAvailable("null");
  if (!probe) return 8;  // longer than any number the axes write
  PLINT stream = 0;
  plmkstrm(&stream);
  plsdev("null");
  plspage(0, 0, width_, height_, 0, 0);
  plinit();
  pladv(0);
  plsyax(6, 0);
  const bool own = needsOwnNumbers(window.yMin, window.yMax);
  double range = window.yMax - window.yMin;
  if (own) plslabelfunc(ownNumber, &range);
  plvpor(0.2, 0.8, 0.2, 0.8);
  plwind(window.xMin, window.xMax, window.yMin, window.yMax);
  plbox("", 0, 0, own ? "bcnstvo" : "bcnstv", yStep, 0);
  PLINT most = 0, characters = 0;
  plgyax(&most, &characters);
  plend1();
  plsstrm(stream_);
  return characters;
}

namespace {

// Where the library writes a left axis's numbers: their right ends this
// many character heights from the frame.
constexpr double numbersGap = 0.5;
// Words along the left edge are centred on their line: their letters reach
// about this far outward of it, their baseline and descenders inward, and
// this much is kept between them and the numbers, in character heights.
constexpr double wordsOutward = 0.5, wordsInward = 0.85, clearance = 0.4;

// The width of a left axis's numbers of `characters` characters, each at
// most as wide as a digit, 0.86 of a character height in the library's
// sans-serif font.
double numbersWidth(int characters) { return 0.86 * characters; }

}  // namespace

double Canvas::leftAxisRoom(const Window& window, double yStep) const {
  return numbersGap + numbersWidth(leftNumberCharacters(window, yStep)) + clearance + wordsInward + wordsOutward + 0.25;
}

void Canvas::leftAxisWords(const std::string& text) {
  edgeText("l", numbersGap + numbersWidth(leftNumbers_) + clearance + wordsInward, 0.5, 0.5, text);
}

void Canvas::edgeText(const char* side, double offset, double along, double justify, const std::string& text,
                      bool across) {
  use(Ink::black);
  const std::string where = std::string(side) + (across ? "v" : "");
  plmtex(where.c_str(), offset, along, justify, literalText(text).c_str());
}

void Canvas::text(double x, double y, double justify, const std::string& text) {
  use(Ink::black);
  plptex(x, y, 1, 0, justify, literalText(text).c_str());
}

void Canvas::textSize(double scale) { plschr(0, scale * textFactor_); }

void Canvas::pageLine(double fromTop, const std::string& text, double scale) {
  // The whole page is the viewport for a moment, the panel's afterwards.
  const Region region = region_;
  const Window window = window_;
  plvpor(0, 1, 0, 1);
  plwind(0, width_, 0, height_);
  textSize(scale);
  use(Ink::black);
  plptex(width_ / 2.0, height_ - fromTop, 1, 0, 0.5, literalText(text).c_str());
  panel(region, window);
}

double drawPageTitle(Canvas& canvas, const std::vector<std::string>& lines) {
  // A line too long for the page at its size is made smaller to fit, down
  // to a size that can still be read; what is still too long is shortened.
  constexpr double smallest = 0.5;
  const double room = 0.96 * canvas.width();
  double at = 6;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double fits = room / (canvas.letterPixels(1) * fittingWidth(lines[k]));
    const double scale = std::max(std::min(k == 0 ? titleScale : textScale, fits), smallest);
    at += canvas.letterPixels(scale) * 0.8;
    canvas.pageLine(at, shortenedToFit(lines[k], room / canvas.letterPixels(scale)), scale);
    at += canvas.letterPixels(scale) * 0.8;
  }
  return at;
}

void Canvas::line(const std::vector<double>& x, const std::vector<double>& y, Ink ink, Stroke stroke, double width) {
  if (x.size() < 2) return;
  use(ink);
  penWidth(width);
  if (stroke == Stroke::solid) {
    pllsty(1);
  } else {
    // Lengths in micrometres of the library's page.
    const auto length = [&](double micrometres) { return static_cast<PLINT>(std::lround(micrometres * device_)); };
    PLINT dash[1] = {length(stroke == Stroke::dashed ? 3000 : 600)};
    PLINT gap[1] = {length(stroke == Stroke::dashed ? 1500 : 900)};
    plstyl(1, dash, gap);
  }
  plline(static_cast<PLINT>(x.size()), x.data(), y.data());
  pllsty(1);
  penWidth(1);
}

double Canvas::worldPerPixelX() const {
  return (window_.xMax - window_.xMin) / ((region_.right - region_.left) * width_);
}

double Canvas::worldPerPixelY() const {
  return (window_.yMax - window_.yMin) / ((region_.top - region_.bottom) * height_);
}

void Canvas::mark(double x, double y, Marker marker, Ink ink, double pixels) {
  pixels *= sizeFactor_;
  const double rx = worldPerPixelX() * pixels / 2, ry = worldPerPixelY() * pixels / 2;
  std::vector<double> px, py;
  switch (marker) {
    case Marker::circle:
      for (int k = 0; k < 16; ++k) {
        const double a = 2 * M_PI * k / 16;
        px.push_back(x + rx * std::cos(a));
        py.push_back(y + ry * std::sin(a));
      }
      break;
    case Marker::square:
      px = {x - rx * 0.85, x + rx * 0.85, x + rx * 0.85, x - rx * 0.85};
      py = {y - ry * 0.85, y - ry * 0.85, y + ry * 0.85, y + ry * 0.85};
      break;
    case Marker::triangle:
      px = {x - rx, x + rx, x};
      py = {y - ry * 0.8, y - ry * 0.8, y + ry};
      break;
    case Marker::diamond:
      px = {x, x + rx, x, x - rx};
      py = {y - ry * 1.1, y, y + ry * 1.1, y};
      break;
  }
  use(ink);
  plfill(static_cast<PLINT>(px.size()), px.data(), py.data());
}

void Canvas::box(double x0, double y0, double x1, double y1, Ink ink) {
  PLFLT px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
  use(ink);
  plfill(4, px, py);
}

void Canvas::outline(double x0, double y0, double x1, double y1, Ink ink) {
  line({x0, x1, x1, x0, x0}, {y0, y0, y1, y1, y0}, ink, Stroke::solid, 2);
}

std::string Canvas::finish() {
  plsstrm(stream_);
  plend1();
  plsstrm(previous_);
  finished_ = true;
  std::string bytes;
  if (::lseek(keep_, 0, SEEK_SET) != 0)
    throw CommandError::failed(std::string("cannot draw the picture: ") + std::strerror(errno));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(keep_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CommandError::failed(std::string("cannot draw the picture: ") + std::strerror(errno));
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (format_ == PictureFormat::svg) {
    // The library gives the page's size in points; in pixels, the picture
    // shows at the size of its PNG, and in inches at the size asked.
    const int sides[2] = {width_, height_};
    const char* names[2] = {"width", "height"};
    for (int k = 0; k < 2; ++k) {
      const std::string size = std::string(names[k]) + "=\"" + std::to_string(sides[k]) + "pt\"";
      const std::size_t at = bytes.find(size);
      if (at == std::string::npos) continue;
      const std::string shown =
          std::string(names[k]) + "=\"" + (sizeAsked_ ? inchesText(sides[k]) + "in" : std::to_string(sides[k])) + "\"";
      bytes.replace(at, size.size(), shown);
    }
  }
  return bytes;
}

}  // namespace predsel
