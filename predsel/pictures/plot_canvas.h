// The drawing backend of predsel's pictures: a page laid out in hundredths
// of an inch, drawn with PLplot into SVG, PNG or PDF and returned as bytes,
// so that a picture is written like every other output (output_file), only
// when the whole run has succeeded.  The pictures (plot_criterion,
// plot_variables, plot_scores, plot_canonical) say what to draw in the terms
// of their data; this file is the one that knows PLplot.
#pragma once

#include <string>
#include <vector>

#include "predsel/pictures/picture_options.h"

namespace predsel {

enum class PictureFormat { svg, png, pdf };

// The format a picture's file name asks for: ".svg", ".png" or ".pdf" at
// its end, in either case; anything else is a usage error that names
// `option`.
PictureFormat pictureFormatOf(const std::string& path, const std::string& option);

// Before the search: the format can be drawn here (PNG and PDF need
// PLplot's cairo driver), a data error otherwise.
void checkPictureFormat(PictureFormat format);

// Before the search: a PNG of the size asked (or `usual`) at the
// resolution asked has at most largestPngSide pixels a side, a usage error
// that names `option` otherwise.
void checkPictureSize(PictureFormat format, PageSize usual, const PictureOptions& options, const std::string& option);

// The title lines of a picture: its own, or with --title that title first
// and the picture's own lines below it, the data line the first of them.
std::vector<std::string> titleLines(const std::vector<std::string>& own, const PictureOptions& options);

// Colours that stay apart when printed in grey: each is of a lightness of
// its own, and every series also has its own marker or line style.
enum class Ink { black, darkBlue, orange, grey, lightGrey, green, purple, vermilion, skyBlue };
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

// A page's "pixels" are hundredths of an inch, the pixels of a PNG at the
// usual resolution.  On the picture's own page (`usual`) the text and the
// markers are of their usual size; on a page of another size they are of
// that size times the square root of the smaller of the ratios of the
// pages' widths and heights, from smallestText to largestText of it.  A PNG
// of more pixels per inch draws everything finer, not smaller.
class Canvas {
 public:
  Canvas(PictureFormat format, PageSize usual, const PictureOptions& options);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The height of the library's characters at a text size of `scale`, in
  // pixels of the page.
  double letterPixels(double scale) const { return letter_ * scale; }
  // How much larger than asked mark() draws a marker on this page.
  double markerScale() const { return sizeFactor_; }

  // The panel that the following calls draw in: its place on the page and
  // its world coordinates.  A region too small to draw in is a failure
  // that says the page is too small.
  void panel(const Region& region, const Window& window);

  // The frame, with ticks and numbers on the bottom and left; a step of 0
  // lets the library choose.
  void axes(double xStep, double yStep, bool xNumbers = true, bool yNumbers = true);
  // The frame alone.
  void frame();

  // The room, in character heights of the current text size, that the
  // numbers of the left axis of `window` take beside the frame with the
  // axis's words outside them (leftAxisWords), to keep left of a panel.
  double leftAxisRoom(const Window& window, double yStep = 0) const;
  // The axis's words along the left edge of the panel, clear of the
  // numbers the last axes() wrote there, whatever their width.
  void leftAxisWords(const std::string& text);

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
  // The outline of a rectangle in world coordinates: one line.
  void outline(double x0, double y0, double x1, double y1, Ink ink);

  // Ends the page; the picture's bytes.
  std::string finish();

 private:
  void use(Ink ink);
  void penWidth(double width);
  double worldPerPixelX() const;
  double worldPerPixelY() const;
  // How many characters the widest number of the left axis of `window` takes.
  int leftNumberCharacters(const Window& window, double yStep) const;

  int width_, height_;  // the page, in hundredths of an inch
  bool sizeAsked_;      // --size: the SVG gives its size in inches
  PictureFormat format_;
  double device_ = 1;      // the library's units (pixels, points) per hundredth of an inch
  double sizeFactor_ = 1;  // the text and markers on this page, against their usual size in inches
  double textFactor_ = 1;  // the library's text size that gives them
  double letter_ = 18;
  int stream_ = -1;
  int previous_ = 0;
  bool finished_ = false;
  int keep_ = -1;        // a descriptor of the file the library writes, to read it back
  int leftNumbers_ = 0;  // the characters of the widest number the last axes() wrote on the left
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

// The text as it is when its fitting width is at most `width` character
// heights; otherwise its first part, "..." and its last characters, as many
// as fit.
std::string shortenedToFit(const std::string& text, double width);

// The limits of the text's size on a page of another size than the
// picture's own, against its usual size.
constexpr double smallestText = 0.6, largestText = 1.5;

// Text sizes, as multiples of the library's usual one: a page's first
// title line, and every other text.
constexpr double titleScale = 0.9, textScale = 0.7;

// The title lines of a page, the first larger, from the top; the pixels
// they take.
double drawPageTitle(Canvas& canvas, const std::vector<std::string>& lines);

}  // namespace predsel
