// Draws the application's pictures listed in images.txt into a resource folder:
//
//   image_generator images.txt ..
//
// Each line names a file, its size in points, a look, a mark and a theme (see images.txt);
// every picture is written as NAME.png (1 pixel a point) and NAME@2x.png (2 pixels a point).
// The pictures are plain shapes and glyphs drawn with the application's own drawing layer, so
// the same program and fonts give the same files. Existing files of those names are replaced.
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/path_component.h"
#include "platform/graphics/cg_context.h"
#include "platform/graphics/text_layout.h"

namespace qimu {
namespace {

constexpr double kPi = std::numbers::pi;

// Takes 0xRRGGBB and scales each byte to 0..1: 0xa54a00 gives 165/255, 74/255 and 0. Bits above
// the low 24 are masked away, so the opacity comes only from alpha.
UIColor hex(unsigned rgb, double alpha = 1.0) {
  return UIColor(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                 alpha);
}

// The colours of one theme.
struct Palette {
  UIColor ink;     // marks and glyphs
  UIColor tile;    // the tile under a mark
  UIColor border;  // tile and field edges
  UIColor ground;  // large backgrounds (bars, patterns, splash)
  // Looks read this to choose between fixed day and night colours that the palette does not hold.
  bool night = false;
};

// The selected themes change only the ink; tile, border, ground and the night flag stay those of
// plain day or night. An unknown name gives nullopt, which makes readList refuse the line.
std::optional<Palette> palette(const std::string& theme) {
  Palette day{hex(0x585858), hex(0xf4f4f4), hex(0xc8c8c8), hex(0xf8f8f8), false};
  Palette night{hex(0xa8a8a8), hex(0x2c2c2c), hex(0x474747), hex(0x1e1e1e), true};
  if (theme == "day") return day;
  if (theme == "night") return night;
  if (theme == "day-selected") {
    day.ink = hex(0xa54a00);
    return day;
  }
  if (theme == "night-selected") {
    night.ink = hex(0xe0883a);
    return night;
  }
  return std::nullopt;
}

// One parsed line of the list, with the theme already resolved to its colours. What the mark means
// depends on the look: a shape or a glyph, a name to write out, a list of weather elements, or "-"
// for none.
struct Entry {
  std::string name;
  CGSize size;
  std::string look;
  std::string mark;
  Palette colors;
};

// ---- small drawing helpers (all in points) ----

void fillPolygon(CGContext& c, const std::vector<CGPoint>& points, const UIColor& color) {
  c.setFillColor(color);
  c.beginPath();
  c.addLines(points);
  // Joins the last point to the first, so callers list each corner once.
  c.closePath();
  c.fillPath();
}

// The path stays open: a closed outline has to repeat its first point at the end, as star-outline
// does. The round ends reach half of width beyond the first and last point.
void strokePolyline(CGContext& c, const std::vector<CGPoint>& points, const UIColor& color,
                    double width) {
  c.setStrokeColor(color);
  c.setLineWidth(width);
  c.setLineCap(CGLineCap::Round);
  c.setLineJoin(CGLineJoin::Round);
  c.beginPath();
  c.addLines(points);
  c.strokePath();
}

void fillCircle(CGContext& c, CGPoint center, double radius, const UIColor& color) {
  c.setFillColor(color);
  c.fillEllipseInRect(CGRectMake(center.x - radius, center.y - radius, 2 * radius, 2 * radius));
}

void fillRoundedRect(CGContext& c, const CGRect& r, double radius, const UIColor& color) {
  CGPath path;
  path.addRoundedRect(r, UIRectCornerAllCorners, CGSize{radius, radius});
  c.setFillColor(color);
  c.beginPath();
  c.addPath(path);
  c.fillPath();
}

// The line is centred on the edge of r, half of its width on either side, so the looks pass a
// rectangle inset a little to keep the whole line inside the picture.
void strokeRoundedRect(CGContext& c, const CGRect& r, double radius, const UIColor& color,
                       double width) {
  CGPath path;
  path.addRoundedRect(r, UIRectCornerAllCorners, CGSize{radius, radius});
  c.setStrokeColor(color);
  c.setLineWidth(width);
  c.beginPath();
  c.addPath(path);
  c.strokePath();
}

// A text centred on a point, in the bold system font.
void drawGlyph(CGContext& c, const std::string& text, CGPoint center, double fontSize,
               const UIColor& color) {
  const UIFont font = UIFont::boldSystemFontOfSize(fontSize);
  // The text is placed by its top left corner, so half of the measured size is taken off the
  // centre.
  const CGSize size = measureTextLine(text, font);
  c.setFillColor(color);
  c.drawTextAtPoint(text, CGPoint{center.x - size.width / 2, center.y - size.height / 2}, font);
}

// Ten points, 36 degrees apart, alternate between the outer radius and 0.42 of it. The start at
// -90 degrees is straight up, as y grows downward: with outer 10, point 0 lies 10 above the centre
// and point 1 lies 4.2 away from it at -54 degrees.
std::vector<CGPoint> starPoints(CGPoint center, double outer) {
  std::vector<CGPoint> points;
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? outer : outer * 0.42;
    const double angle = -kPi / 2 + i * kPi / 5;
    points.push_back(CGPoint{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
  }
  return points;
}

// ---- marks: shapes drawn in the box `r` in the ink colour ----

using Shape = std::function<void(CGContext&, const CGRect&, const Palette&)>;

// The shapes a mark can name after its colon. The table is built on the first call and shared by
// later ones. A shape places its points as fractions of its box, so one definition serves both
// scales and all picture sizes.
const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> table = {
      {"chevron-left",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         // Heights are measured from the width too, so the shape is proportioned for a square box:
         // in one 20 wide the tip is at x 6.4 and y 10, however tall the box is.
         const double s = r.size.width;
         strokePolyline(c,
                        {{r.origin.x + s * 0.62, r.origin.y + s * 0.2},
                         {r.origin.x + s * 0.32, r.origin.y + s * 0.5},
                         {r.origin.x + s * 0.62, r.origin.y + s * 0.8}},
                        p.ink, s * 0.12);
       }},
      {"plus",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         strokePolyline(c, {{x + s * 0.5, y + s * 0.2}, {x + s * 0.5, y + s * 0.8}}, p.ink, s * 0.12);
         strokePolyline(c, {{x + s * 0.2, y + s * 0.5}, {x + s * 0.8, y + s * 0.5}}, p.ink, s * 0.12);
       }},
      {"cross",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         strokePolyline(c, {{x + s * 0.25, y + s * 0.25}, {x + s * 0.75, y + s * 0.75}}, p.ink, s * 0.11);
         strokePolyline(c, {{x + s * 0.75, y + s * 0.25}, {x + s * 0.25, y + s * 0.75}}, p.ink, s * 0.11);
       }},
      {"check",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         strokePolyline(c, {{x + s * 0.2, y + s * 0.52}, {x + s * 0.42, y + s * 0.74}, {x + s * 0.8, y + s * 0.28}},
                        p.ink, s * 0.12);
       }},
      {"lines",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         for (double row : {0.3, 0.5, 0.7})
           strokePolyline(c, {{x + s * 0.22, y + s * row}, {x + s * 0.78, y + s * row}}, p.ink, s * 0.09);
       }},
      {"dots",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width;
         // This row is centred on the box's real height, so it stays in the middle of a box that
         // is not square.
         for (double col : {0.28, 0.5, 0.72})
           fillCircle(c, {r.origin.x + s * col, r.origin.y + r.size.height / 2}, s * 0.07, p.ink);
       }},
      {"triangle-down",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillPolygon(c, {{x + s * 0.1, y + s * 0.25}, {x + s * 0.9, y + s * 0.25}, {x + s * 0.5, y + s * 0.8}}, p.ink);
       }},
      {"triangle-up",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillPolygon(c, {{x + s * 0.1, y + s * 0.75}, {x + s * 0.9, y + s * 0.75}, {x + s * 0.5, y + s * 0.2}}, p.ink);
       }},
      {"triangle-right",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillPolygon(c, {{x + s * 0.28, y + s * 0.15}, {x + s * 0.28, y + s * 0.85}, {x + s * 0.82, y + s * 0.5}}, p.ink);
       }},
      {"triangle-left",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillPolygon(c, {{x + s * 0.72, y + s * 0.22}, {x + s * 0.72, y + s * 0.78}, {x + s * 0.28, y + s * 0.5}}, p.ink);
       }},
      {"bar-triangle-left",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillPolygon(c, {{x + s * 0.74, y + s * 0.25}, {x + s * 0.74, y + s * 0.75}, {x + s * 0.38, y + s * 0.5}}, p.ink);
         c.setFillColor(p.ink);
         // The bar spans 0.24 to 0.33 of the width, just left of the triangle's tip at 0.38, and
         // has the triangle's height.
         c.fillRect(CGRectMake(x + s * 0.24, y + s * 0.25, s * 0.09, s * 0.5));
       }},
      {"bar-triangle-right",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         // Mirrors bar-triangle-left: an x of 0.74 there is 0.26 here, and the tip at 0.38 is at
         // 0.62. A change to one needs the same change in the other to keep the pair matched.
         fillPolygon(c, {{x + s * 0.26, y + s * 0.25}, {x + s * 0.26, y + s * 0.75}, {x + s * 0.62, y + s * 0.5}}, p.ink);
         c.setFillColor(p.ink);
         c.fillRect(CGRectMake(x + s * 0.67, y + s * 0.25, s * 0.09, s * 0.5));
       }},
      {"star",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         // The centre is lowered by 0.04 of the width because a star reaches less far down than
         // up: its lower tips lie only about 0.81 of the radius below the centre. The colour is
         // fixed, so the selected themes do not change it.
         fillPolygon(c, starPoints({CGRectGetMidX(r), CGRectGetMidY(r) + r.size.width * 0.04}, r.size.width * 0.42),
                     p.night ? hex(0xc47a2c) : hex(0xe8892c));
       }},
      {"star-outline",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         auto points = starPoints({CGRectGetMidX(r), CGRectGetMidY(r) + r.size.width * 0.04}, r.size.width * 0.4);
         // Without the repeated first point the edge from the last notch to the top tip would be
         // missing, since strokePolyline does not close its path.
         points.push_back(points.front());
         strokePolyline(c, points, p.ink, r.size.width * 0.07);
       }},
      {"star-gold",
       [](CGContext& c, const CGRect& r, const Palette&) {
         fillPolygon(c, starPoints({CGRectGetMidX(r), CGRectGetMidY(r) + r.size.width * 0.04}, r.size.width * 0.46),
                     hex(0xf5b800));
       }},
      {"star-half",
       [](CGContext& c, const CGRect& r, const Palette&) {
         const auto points = starPoints({CGRectGetMidX(r), CGRectGetMidY(r) + r.size.width * 0.04}, r.size.width * 0.46);
         // The grey star is drawn whole, then the gold one over it through a clip of the left
         // half. Both use the same points, so their edges line up, and restoring the state ends
         // the clip.
         fillPolygon(c, points, hex(0xbdbdbd));
         c.saveGState();
         c.clipToRect(CGRectMake(r.origin.x, r.origin.y, r.size.width / 2, r.size.height));
         fillPolygon(c, points, hex(0xf5b800));
         c.restoreGState();
       }},
      {"magnifier",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         c.setStrokeColor(p.ink);
         c.setLineWidth(s * 0.09);
         // The circle has its centre at 0.425 and a radius of 0.225, so its lower right rim is at
         // about 0.58 on both axes, which is where the handle starts.
         c.strokeEllipseInRect(CGRectMake(x + s * 0.2, y + s * 0.2, s * 0.45, s * 0.45));
         strokePolyline(c, {{x + s * 0.58, y + s * 0.58}, {x + s * 0.8, y + s * 0.8}}, p.ink, s * 0.12);
       }},
      {"person",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillCircle(c, {x + s * 0.5, y + s * 0.32}, s * 0.18, p.ink);
         c.setFillColor(p.ink);
         c.beginPath();
         // From pi to 2 pi the arc passes over the top, as y grows downward. The shoulders thus
         // rise to 0.9 - 0.34 = 0.56 of the box, just under the head, which ends at 0.5; closePath
         // adds the flat base.
         c.addArc(x + s * 0.5, y + s * 0.9, s * 0.34, kPi, 2 * kPi, 0);
         c.closePath();
         c.fillPath();
       }},
      {"lock",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         c.setStrokeColor(p.ink);
         c.setLineWidth(s * 0.1);
         c.beginPath();
         // The arc's ends lie at 0.42, the top edge of the body filled below, so the two parts
         // join. Moving one means moving the other.
         c.addArc(x + s * 0.5, y + s * 0.42, s * 0.2, kPi, 2 * kPi, 0);
         c.strokePath();
         fillRoundedRect(c, CGRectMake(x + s * 0.2, y + s * 0.42, s * 0.6, s * 0.45), s * 0.06, p.ink);
       }},
      {"smiley",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         c.setStrokeColor(p.ink);
         c.setLineWidth(s * 0.07);
         c.strokeEllipseInRect(CGRectMake(x + s * 0.15, y + s * 0.15, s * 0.7, s * 0.7));
         fillCircle(c, {x + s * 0.38, y + s * 0.42}, s * 0.05, p.ink);
         fillCircle(c, {x + s * 0.62, y + s * 0.42}, s * 0.05, p.ink);
         c.setLineCap(CGLineCap::Round);
         c.beginPath();
         // From 36 to 144 degrees is the lower part of the circle with y growing downward, so the
         // mouth turns up at its ends.
         c.addArc(x + s * 0.5, y + s * 0.5, s * 0.2, kPi * 0.2, kPi * 0.8, 0);
         c.strokePath();
       }},
      {"keyboard",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         strokeRoundedRect(c, CGRectMake(x + s * 0.1, y + s * 0.25, s * 0.8, s * 0.5), s * 0.06, p.ink, s * 0.06);
         c.setFillColor(p.ink);
         // Two rows of five keys with the space bar under them. In a box 100 wide the keys start
         // at x 18, 31, 44, 57 and 70, and the last one ends at 78, within the frame's 10 to 90.
         for (int row = 0; row < 2; ++row)
           for (int col = 0; col < 5; ++col)
             c.fillRect(CGRectMake(x + s * (0.18 + col * 0.13), y + s * (0.33 + row * 0.12), s * 0.08, s * 0.07));
         c.fillRect(CGRectMake(x + s * 0.3, y + s * 0.6, s * 0.4, s * 0.07));
       }},
      {"refresh",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         c.setStrokeColor(p.ink);
         c.setLineWidth(s * 0.1);
         c.setLineCap(CGLineCap::Round);
         c.beginPath();
         // Sweeps from -63 to 243 degrees, which leaves a gap of 54 degrees centred on the top.
         c.addArc(x + s * 0.5, y + s * 0.5, s * 0.3, -kPi * 0.35, kPi * 1.35, 0);
         c.strokePath();
         // The point where the arc starts, from the same centre, radius and angle; the arrow head
         // is built around it. A change to the arc has to be repeated here, or the head comes
         // loose.
         const double ax = x + s * 0.5 + s * 0.3 * std::cos(-kPi * 0.35);
         const double ay = y + s * 0.5 + s * 0.3 * std::sin(-kPi * 0.35);
         fillPolygon(c, {{ax - s * 0.16, ay - s * 0.06}, {ax + s * 0.1, ay - s * 0.12}, {ax + s * 0.02, ay + s * 0.14}},
                     p.ink);
       }},
      {"mountain",
       [](CGContext& c, const CGRect& r, const Palette& p) {
         const double s = r.size.width, x = r.origin.x, y = r.origin.y;
         fillCircle(c, {x + s * 0.68, y + s * 0.32}, s * 0.08, p.ink);
         fillPolygon(c, {{x + s * 0.18, y + s * 0.74}, {x + s * 0.4, y + s * 0.42}, {x + s * 0.56, y + s * 0.62},
                         {x + s * 0.64, y + s * 0.54}, {x + s * 0.82, y + s * 0.74}},
                     p.ink);
       }},
  };
  return table;
}

// The mark of an entry in the box: a shape, or the text as a glyph.
bool drawMark(CGContext& c, const std::string& mark, const CGRect& box, double glyphScale,
              const Palette& colors) {
  // A lone "-" means no mark, which counts as success.
  if (mark == "-") return true;
  // A leading colon selects the shape table: ":plus" looks up "plus". An unknown name returns
  // false, which stops the run in main. Text without the colon is drawn as letters, even when it
  // is the name of a shape.
  if (mark.starts_with(":")) {
    auto shape = shapes().find(mark.substr(1));
    if (shape == shapes().end()) return false;
    shape->second(c, box, colors);
    return true;
  }
  // glyphScale matters only for text, where it sets the font size from the box height: a box 20
  // tall at 0.62 gives 12.4. Shapes have their margins in their own fractions.
  drawGlyph(c, mark, {CGRectGetMidX(box), CGRectGetMidY(box)}, box.size.height * glyphScale,
            colors.ink);
  return true;
}

// ---- weather icons: a list of elements joined by "+" ----

void cloud(CGContext& c, double s, const UIColor& fill, const UIColor& edge) {
  // The three ellipses and the rectangle go into one path, so a single fill gives one cloud with
  // one soft edge; filled one by one, each part would cast its edge onto the others.
  CGPath path;
  path.addEllipseInRect(CGRectMake(s * 0.14, s * 0.36, s * 0.36, s * 0.3));
  path.addEllipseInRect(CGRectMake(s * 0.3, s * 0.2, s * 0.42, s * 0.42));
  path.addEllipseInRect(CGRectMake(s * 0.52, s * 0.34, s * 0.34, s * 0.32));
  path.addRect(CGRectMake(s * 0.3, s * 0.46, s * 0.42, s * 0.2));
  c.saveGState();
  // With no offset the shadow surrounds the cloud evenly and serves as its outline. It belongs to
  // the saved state, so the restore below keeps it off the elements drawn later.
  c.setShadowWithColor(CGSize{0, 0}, s * 0.02, edge);
  c.setFillColor(fill);
  c.beginPath();
  c.addPath(path);
  c.fillPath();
  c.restoreGState();
}

// Draws the elements in the order they are written, later ones on top: "sun+cloud" puts the cloud
// in front of the sun. Here s is the picture's width and scales both axes. An unknown element
// returns false as soon as it is reached.
bool drawWeather(CGContext& c, const std::string& spec, double s) {
  std::vector<std::string> parts;
  std::stringstream in(spec);
  for (std::string part; std::getline(in, part, '+');) parts.push_back(part);
  // Searched in the whole text before anything is drawn, because the sun has to make room for a
  // cloud that comes after it.
  const bool withCloud = spec.find("cloud") != std::string::npos || spec.find("dark") != std::string::npos;
  const UIColor rain = hex(0x3f8fd8), sun = hex(0xf5a623), dust = hex(0xb8874a);
  for (const std::string& part : parts) {
    if (part == "sun") {
      // Next to a cloud the sun is smaller and moves to the upper left: with s 100 the centre is
      // (36, 34) and the radius 16, otherwise (50, 50) and 20.
      const CGPoint center = withCloud ? CGPoint{s * 0.36, s * 0.34} : CGPoint{s * 0.5, s * 0.5};
      const double radius = withCloud ? s * 0.16 : s * 0.2;
      for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        // Eight rays, 45 degrees apart, run from 1.35 to 1.8 times the radius, so a gap stays
        // between them and the disc: for a radius of 20, from 27 to 36.
        strokePolyline(c,
                       {{center.x + radius * 1.35 * std::cos(a), center.y + radius * 1.35 * std::sin(a)},
                        {center.x + radius * 1.8 * std::cos(a), center.y + radius * 1.8 * std::sin(a)}},
                       sun, s * 0.05);
      }
      fillCircle(c, center, radius, sun);
    } else if (part == "cloud") {
      cloud(c, s, hex(0xe9eef3), hex(0x8a96a3));
    } else if (part == "dark") {
      // Together with dust, "dark" is a brown disc in the middle instead of a cloud. The whole
      // text is searched, so either order gives the same choice.
      if (spec.find("dust") != std::string::npos) {
        fillCircle(c, {s * 0.5, s * 0.5}, s * 0.12, hex(0x7a5a33));
      } else {
        cloud(c, s, hex(0x8d96a0), hex(0x4f5761));
      }
    } else if (part.starts_with("rain")) {
      // The count has to follow the word directly, as in "rain3"; std::stoi throws when no number
      // is there.
      const int drops = std::stoi(part.substr(4));
      // Spreads the drops evenly between 0.2 and 0.8 of the width, with a gap at both ends too: 3
      // drops give a step of 0.15 and stand at 0.35, 0.5 and 0.65.
      const double step = 0.6 / (drops + 1);
      for (int i = 1; i <= drops; ++i) {
        const double x = s * (0.2 + step * i);
        strokePolyline(c, {{x + s * 0.04, s * 0.7}, {x - s * 0.04, s * 0.88}}, rain, s * 0.05);
      }
    } else if (part.starts_with("snow")) {
      const int flakes = std::stoi(part.substr(4));
      const double step = 0.6 / (flakes + 1);
      // Flakes use the same spacing as drops, so sleet needs them moved aside: in "rain1+snow1"
      // both would be centred at 0.5, and the offset puts the flake at 0.65.
      const double offset = spec.find("rain") != std::string::npos ? 0.15 : 0.0;
      for (int i = 1; i <= flakes; ++i) {
        const CGPoint center{s * (0.2 + offset + step * i), s * 0.8};
        // Three strokes through the centre, 60 degrees apart, make the six arms of a flake.
        for (int k = 0; k < 3; ++k) {
          const double a = k * kPi / 3;
          strokePolyline(c,
                         {{center.x - s * 0.06 * std::cos(a), center.y - s * 0.06 * std::sin(a)},
                          {center.x + s * 0.06 * std::cos(a), center.y + s * 0.06 * std::sin(a)}},
                         hex(0x6fa8dc), s * 0.03);
        }
      }
    } else if (part == "bolt") {
      fillPolygon(c, {{s * 0.52, s * 0.5}, {s * 0.4, s * 0.74}, {s * 0.5, s * 0.74}, {s * 0.44, s * 0.94},
                      {s * 0.64, s * 0.66}, {s * 0.54, s * 0.66}, {s * 0.62, s * 0.5}},
                  sun);
    } else if (part == "hail") {
      for (double x : {0.3, 0.72}) {
        fillCircle(c, {s * x, s * 0.82}, s * 0.05, hex(0x9fc5e8));
      }
    } else if (part == "ice") {
      strokePolyline(c, {{s * 0.2, s * 0.94}, {s * 0.8, s * 0.94}}, hex(0x9fc5e8), s * 0.04);
    } else if (part == "fog") {
      for (double row : {0.36, 0.5, 0.64})
        strokePolyline(c, {{s * 0.18, s * row}, {s * 0.82, s * row}}, hex(0x9aa3ad), s * 0.07);
    } else if (part == "dust") {
      // The positions are a fixed list rather than random ones, so every run places the grains
      // alike.
      for (auto [x, y] : std::vector<std::pair<double, double>>{
               {0.25, 0.3}, {0.55, 0.25}, {0.75, 0.45}, {0.35, 0.55}, {0.6, 0.7}, {0.25, 0.78}})
        fillCircle(c, {s * x, s * y}, s * 0.045, dust);
    } else if (part == "storm") {
      c.setStrokeColor(dust);
      c.setLineWidth(s * 0.06);
      c.setLineCap(CGLineCap::Round);
      c.beginPath();
      // The outer arc covers 270 degrees and is open at the upper right; the inner one covers 252
      // and is open at the lower left, which together suggest a whirl.
      c.addArc(s * 0.5, s * 0.5, s * 0.3, 0, kPi * 1.5, 0);
      c.strokePath();
      c.beginPath();
      c.addArc(s * 0.5, s * 0.5, s * 0.18, kPi, kPi * 2.4, 0);
      c.strokePath();
    } else if (part == "sand") {
      for (double row : {0.34, 0.52, 0.7}) {
        c.setStrokeColor(dust);
        c.setLineWidth(s * 0.06);
        c.setLineCap(CGLineCap::Round);
        c.beginPath();
        c.moveToPoint(s * 0.16, s * row);
        // One control point lies 0.1 above the row and the other 0.1 below it, which bends the
        // line into a wave that ends at the height where it began.
        c.addCurveToPoint(s * 0.34, s * (row - 0.1), s * 0.5, s * (row + 0.1), s * 0.84, s * row);
        c.strokePath();
      }
    } else if (part == "none") {
      c.setStrokeColor(hex(0xb0b0b0));
      c.setLineWidth(s * 0.05);
      c.setLineDash(0, {s * 0.08, s * 0.06});
      c.strokeEllipseInRect(CGRectMake(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
      // The dash pattern stays on the context until it is changed, so it is set back to a solid
      // line once the circle is drawn.
      c.setLineDash(0, {});
      drawGlyph(c, "?", {s * 0.5, s * 0.5}, s * 0.4, hex(0x909090));
    } else {
      return false;
    }
  }
  return true;
}

// ---- the looks ----

// The first character of a UTF-8 text (the logo's glyph is the first of the name).
std::string firstCharacter(const std::string& text) {
  if (text.empty()) return text;
  // The first byte of a UTF-8 character tells its length: 中 starts with 0xe4, which is below 0xf0,
  // so 3 bytes are taken. The cast matters because char may be signed, and 0xe4 would then be
  // negative and count as one byte. The text has to start at a character's first byte.
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  return text.substr(0, length);
}

// Chooses the drawing by the look's name and returns false for an unknown look or mark. The looks
// without a mark accept only "-" and test it after drawing; that is harmless, as main writes no
// picture when the result is false.
bool draw(CGContext& c, const Entry& e) {
  const double w = e.size.width, h = e.size.height;
  const CGRect whole = CGRectMake(0, 0, w, h);
  const Palette& p = e.colors;
  if (e.look == "mark") return drawMark(c, e.mark, whole, 0.72, p);
  if (e.look == "tile") {
    const CGRect inner = CGRectInset(whole, 1, 1);
    fillRoundedRect(c, inner, w * 0.2, p.tile);
    // The half point of inset puts the 1 point line just inside the tile's edge.
    strokeRoundedRect(c, CGRectInset(inner, 0.5, 0.5), w * 0.2, p.border, 1);
    // The box shrinks by 12 percent on each side to keep the mark off the border: a tile 30 wide
    // leaves 22.8 for it.
    return drawMark(c, e.mark, CGRectInset(whole, w * 0.12, h * 0.12), 0.62, p);
  }
  if (e.look == "bar") {
    // A light gradient with a hairline along the bottom; stretched between its caps.
    const UIColor top = p.night ? hex(0x2e2e2e) : hex(0xfafafa);
    const UIColor bottom = p.night ? hex(0x1f1f1f) : hex(0xe9e9e9);
    c.drawLinearGradient(CGGradient::withColors({top, bottom}), {0, 0}, {0, h}, 0);
    c.setFillColor(p.border);
    // Drawn after the gradient, which covers the full height and would hide the line.
    c.fillRect(CGRectMake(0, h - 1, w, 1));
    return e.mark == "-";
  }
  if (e.look == "field") {
    fillRoundedRect(c, CGRectInset(whole, 1, 1), 6, p.night ? hex(0x333333) : hex(0xffffff));
    strokeRoundedRect(c, CGRectInset(whole, 1.5, 1.5), 6, p.border, 1);
    return e.mark == "-";
  }
  if (e.look == "pattern") {
    c.setFillColor(p.night ? hex(0x222222) : hex(0xefefef));
    c.fillRect(whole);
    // Runs from the bottom left corner to the top right one, so in a repeated pattern the line
    // goes on in the tile diagonally next to it.
    strokePolyline(c, {{0, h}, {w, 0}}, p.night ? hex(0x2a2a2a) : hex(0xe6e6e6), 1);
    return e.mark == "-";
  }
  if (e.look == "badge") {
    // A radius of half the height makes the ends half circles: at height 20 the filled box is 18
    // tall with radius 9, and the outline's box is 17 tall with radius 8.5.
    fillRoundedRect(c, CGRectInset(whole, 1, 1), (h - 2) / 2, hex(0xd9342b));
    strokeRoundedRect(c, CGRectInset(whole, 1.5, 1.5), (h - 3) / 2, hex(0xffffff), 1.5);
    return e.mark == "-";
  }
  if (e.look == "plate") {
    // A dark button plate whose left end is a point; the title is drawn over it.
    CGPath path;
    const double r = 5, pointWidth = 12;
    // The outline starts at the tip, half way down the left side, and goes along the top, around
    // the two rounded right corners and back along the bottom; closing it draws the lower slope of
    // the point.
    path.moveToPoint({0.5, h / 2});
    path.addLineToPoint({pointWidth, 1});
    path.addArcToPoint({w - 1, 1}, {w - 1, h - 1}, r);
    path.addArcToPoint({w - 1, h - 1}, {pointWidth, h - 1}, r);
    path.addLineToPoint({pointWidth, h - 1});
    path.closeSubpath();
    // The gradient takes its shape from the clip. The state is restored before the outline is
    // stroked, or the clip would cut off the outer half of the line.
    c.saveGState();
    c.beginPath();
    c.addPath(path);
    c.clip();
    c.drawLinearGradient(CGGradient::withColors({hex(0x6a7480), hex(0x3c434c)}), {0, 0}, {0, h}, 0);
    c.restoreGState();
    c.setStrokeColor(hex(0x2a2f35));
    c.setLineWidth(1);
    c.beginPath();
    c.addPath(path);
    c.strokePath();
    return e.mark == "-";
  }
  if (e.look == "picture") {
    fillRoundedRect(c, CGRectInset(whole, 1, 1), 4, p.night ? hex(0x2a2a2a) : hex(0xe6e6e6));
    // A copy with only the ink replaced, so drawMark gives a pale mark. Shapes with fixed colours,
    // such as star-gold, keep theirs.
    Palette faint = p;
    faint.ink = p.night ? hex(0x4a4a4a) : hex(0xbdbdbd);
    return drawMark(c, e.mark, CGRectInset(whole, w * 0.1, h * 0.1), 0.5, faint);
  }
  if (e.look == "wordmark") {
    // The logo fills a square of side h at the left, and the name is centred in the rest, so the
    // picture has to be wider than tall. At 120 by 40 the disc is centred at x 20 and the name at
    // x 80.
    fillCircle(c, {h / 2, h / 2}, h / 2 - 1, hex(0xa54a00));
    drawGlyph(c, firstCharacter(e.mark), {h / 2, h / 2}, h * 0.55, hex(0xffffff));
    drawGlyph(c, e.mark, {h + (w - h) / 2, h / 2}, h * 0.55, hex(0x585858));
    return true;
  }
  if (e.look == "splash") {
    c.drawLinearGradient(CGGradient::withColors({hex(0xfbf7f2), hex(0xeadfd2)}), {0, 0}, {0, h}, 0);
    // Sizes follow the shorter side, so the logo fits upright and wide screens alike: at 320 by
    // 480 the disc has a radius of 44.8 and the name is centred 83.2 below the disc's centre.
    const double side = std::min(w, h);
    const CGPoint center{w / 2, h * 0.42};
    fillCircle(c, center, side * 0.14, hex(0xa54a00));
    drawGlyph(c, firstCharacter(e.mark), center, side * 0.15, hex(0xffffff));
    drawGlyph(c, e.mark, {w / 2, h * 0.42 + side * 0.26}, side * 0.07, hex(0x585858));
    return true;
  }
  // Only the width is passed on, so a weather picture has to be square for its elements to fit.
  if (e.look == "weather") return drawWeather(c, e.mark, w);
  return false;
}

// Reads a size such as "30x44". A missing x, a part that is no number, or a side that is not above
// zero gives false; size may be partly changed by then and must not be used.
bool parseSize(const std::string& text, CGSize& size) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    size.width = std::stod(text.substr(0, x));
    size.height = std::stod(text.substr(x + 1));
  } catch (...) {
    return false;
  }
  return size.width > 0 && size.height > 0;
}

// Stops at the first bad line and returns false, so main draws nothing from a list with a mistake
// in it. The entries read before that line stay in the vector.
bool readList(const char* path, std::vector<Entry>& entries) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Skipped lines are counted first, so the number in an error message matches the file. A line
    // holding only spaces is not skipped and is refused below.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry entry;
    std::string size, theme;
    std::optional<Palette> colors;
    // Fields are split at white space, so neither a name nor a mark can contain a space. The order
    // of the tests matters: size and theme are examined only after all five fields were read, and
    // colors is filled by the last test, which is what allows it to be dereferenced below.
    if (!(fields >> entry.name >> size >> entry.look >> entry.mark >> theme) ||
        !parseSize(size, entry.size) || !(colors = palette(theme))) {
      std::cerr << path << ":" << lineNumber << ": not a picture line\n";
      return false;
    }
    entry.colors = *colors;
    entries.push_back(entry);
  }
  return true;
}

}  // namespace
}  // namespace qimu

// Reads the whole list before drawing, then writes each entry at both scales. The exit status is 2
// for wrong arguments and 1 for the first failure; pictures written before a failure stay in the
// folder.
int main(int argc, char** argv) {
  using namespace qimu;
  if (argc != 3) {
    std::cerr << "usage: image_generator images.txt OUTPUT_FOLDER\n";
    return 2;
  }
  std::vector<Entry> entries;
  if (!readList(argv[1], entries)) return 1;
  const std::string folder = argv[2];
  for (const Entry& entry : entries) {
    // Each scale gets a context of its own, so no colour, line cap or dash carries over between
    // pictures. The looks work in points and the context's scale makes the pixels: 30x44 points
    // become 60x88 pixels at scale 2.
    for (double scale : {1.0, 2.0}) {
      CGContext context(entry.size, scale);
      if (!draw(context, entry)) {
        std::cerr << entry.name << ": unknown look or mark\n";
        return 1;
      }
      std::optional<UIImage> image = context.makeImage();
      const std::string path =
          appendPathComponent(folder, entry.name + (scale > 1 ? "@2x" : "") + ".png");
      // The image is tested first, since an empty optional has no data to write.
      if (!image || !writeFileAtomically(path, image->data())) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
      }
    }
  }
  // Counts the entries of the list; the files are twice as many.
  std::cout << entries.size() << " pictures written to " << folder << "\n";
  return 0;
}
