// The drawing backend of predsel's pictures: a page of a given size in
// pixels, drawn with PLplot into SVG or PNG and returned as bytes, so that
// a picture is written like every other output (output_file), only when the
// whole run has succeeded.  The pictures (plot_criterion, plot_variables,
// plot_scores) say what to draw in the terms of their data; this file is the
// one that knows PLplot.
#pragma once

#include <string>
#include <vector>

namespace predsel {

enum class PictureFormat { svg, png };

// The format a picture's file name asks for: ".svg" or ".png" at its end,
// in either case; anything else is a usage error that names `option`.
PictureFormat pictureFormatOf(const std::string& path, const std::string& option);

// Before the search: the format can be drawn here (PNG needs PLplot's cairo
// driver), a data error otherwise.
void checkPictureFormat(PictureFormat format);

// Colours that stay apart when printed in grey: each is of a lightness of
// its own, and every series also has its own marker or line style.
enum class Ink { black, darkBlue, orange, grey, lightGrey };
enum class Marker { circle, square, triangle, diamond };
enum class Stroke { solid, dashed, dotted };

// A rectangle of the page, in fractions of its width and height from the
// lower left corner.
struct Region {
  double left, right, bottom, top;
};

// World coordinates of a panel.
struct Window {
  double xMin, xMax, yMin, yMax;
};

// Whether an axis from `low` to `high` writes its numbers itself, each as
// short as it is ("2e-13"): numbers too small or too large for six digits
// (a lambda of 1e-12).  Such numbers are wider than the usual ones.
bool needsOwnNumbers(double low, double high);

class Canvas {
 public:
  Canvas(PictureFormat format, int widthPixels, int heightPixels);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The height of the library's characters at a text size of `scale`, in
  // pixels of the page.
  double letterPixels(double scale) const { return letter_ * scale; }

  // The panel that the following calls draw in: its place on the page and
  // its world coordinates.
  void panel(const Region& region, const Window& window);

  // The frame, with ticks and numbers on the bottom and left; a step of 0
  // lets the library choose.
  void axes(double xStep, double yStep, bool xNumbers = true, bool yNumbers = true);
  // The frame alone.
  void frame();

  // Text outside the panel: `side` is "b", "t", "l" or "r", `offset` in
  // character heights away from the edge, `along` the place along the edge
  // (0 to 1), `justify` 0 left to 1 right.  `across` writes the text at a
  // right angle to the edge.
  void edgeText(const char* side, double offset, double along, double justify, const std::string& text,
                bool across = false);
  // Text in world coordinates, horizontal.
  void text(double x, double y, double justify, const std::string& text);
  // The size of text, as a multiple of the page's usual size.
  void textSize(double scale);
  // A line of text centred across the page, its middle `fromTop` pixels
  // below the top edge.
  void pageLine(double fromTop, const std::string& text, double scale);

  void line(const std::vector<double>& x, const std::vector<double>& y, Ink ink, Stroke stroke, double width = 2);
  // A filled marker `pixels` across, centred on (x, y): one polygon.
  void mark(double x, double y, Marker marker, Ink ink, double pixels = 9);
  // A filled rectangle in world coordinates: one polygon.
  void box(double x0, double y0, double x1, double y1, Ink ink);

  // Ends the page; the picture's bytes.
  std::string finish();

 private:
  void use(Ink ink);
  double worldPerPixelX() const;
  double worldPerPixelY() const;

  int width_, height_;
  PictureFormat format_;
  double letter_ = 18;
  int stream_ = -1;
  int previous_ = 0;
  bool finished_ = false;
  int keep_ = -1;  // a descriptor of the file the library writes, to read it back
  Region region_{0, 1, 0, 1};
  Window window_{0, 1, 0, 1};
};

// About how wide `text` is in the library's sans-serif font, in character
// heights (the library cannot measure a text before it draws it); East
// Asian wide characters count double.
double textWidth(const std::string& text);

// The width to keep for a text that must not leave the page: the estimate
// with a margin, since a font's letters may be wider than it says.
double fittingWidth(const std::string& text);

// Text as the library shows it literally ('#' starts its escapes), every
// byte that is not part of a UTF-8 character shown as U+FFFD (names are
// taken from the data as bytes; the library reads UTF-8 alone).
std::string literalText(const std::string& text);

// The text with each byte that is not part of a UTF-8 character replaced
// by U+FFFD.
std::string validUtf8(const std::string& text);

// The UTF-8 characters of the text (after validUtf8), one string each.
std::vector<std::string> charactersOf(const std::string& text);

// The text as it is when it fits in `width` character heights; otherwise
// its first part, "..." and its last characters, as many as fit.
std::string shortenedToFit(const std::string& text, double width);

// Text sizes, as multiples of the library's usual one: a page's first
// title line, and every other text.
constexpr double titleScale = 0.9, textScale = 0.7;

// The title lines of a page, the first larger, from the top; the pixels
// they take.
double drawPageTitle(Canvas& canvas, const std::vector<std::string>& lines);

}  // namespace predsel
