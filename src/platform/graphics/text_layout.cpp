#include "platform/graphics/text_layout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/foundation/ascii_text.h"
#include "platform/graphics/text_layout_cairo.h"

namespace qimu {

namespace {

// The system font: Noto Sans CJK covers Latin and Chinese alike, so mixed text keeps one line
// height; fontconfig's sans-serif stands in where it is missing.
constexpr const char* kSystemFamilies = "Noto Sans CJK SC,sans-serif";

const std::set<std::string>& installedFamilies() {
  static const std::set<std::string> families = [] {
    std::set<std::string> out;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** list = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &list, &n);
    for (int i = 0; i < n; ++i) out.insert(asciiLowercase(pango_font_family_get_name(list[i])));
    g_free(list);
    return out;
  }();
  return families;
}

void applyFontOptions(PangoContext* context) {
  // Outlines unhinted, metrics and glyph positions unrounded: the same widths at every scale,
  // the font's own advances, as a browser showing the text at any zoom lays them out (Pango
  // rounds each glyph's position to a whole unit by default, which makes "123" at 15 points a
  // point narrower than its glyphs, and a label sized to it too small for it).
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

// A measuring context per thread (Pango's font maps are per thread).
PangoContext* measuringContext() {
  struct Holder {
    PangoContext* context = nullptr;
    ~Holder() {
      if (context) g_object_unref(context);
    }
  };
  thread_local Holder holder;
  if (!holder.context) {
    holder.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    applyFontOptions(holder.context);
  }
  return holder.context;
}

PangoFontDescription* describe(const UIFont& font) {
  PangoFontDescription* d = pango_font_description_new();
  const std::string family = resolvedFontFamily(font);
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  const double size = font.pointSize > 0 ? font.pointSize : 12;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  return d;
}

double roundUp(double v) { return std::ceil(v - 1e-6); }

struct LayoutRequest {
  const std::string* text;
  const UIFont* font;
  double width = 0;   // <= 0: one unbroken line of any length
  double height = 0;  // <= 0: any number of lines
  NSLineBreakMode mode = NSLineBreakMode::ByWordWrapping;
  NSTextAlignment alignment = NSTextAlignment::Left;
  bool singleLine = false;
};

struct Laid {
  PangoLayout* layout = nullptr;
  int shownLines = 0;   // lines drawn (the rest are cut off)
  CGSize size;          // rounded up to whole points
  bool truncated = false;
  ~Laid() {
    if (layout) g_object_unref(layout);
  }
};

bool truncating(NSLineBreakMode mode) {
  return mode == NSLineBreakMode::ByTruncatingHead || mode == NSLineBreakMode::ByTruncatingTail ||
         mode == NSLineBreakMode::ByTruncatingMiddle;
}

PangoEllipsizeMode ellipsize(NSLineBreakMode mode) {
  switch (mode) {
    case NSLineBreakMode::ByTruncatingHead: return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakMode::ByTruncatingTail: return PANGO_ELLIPSIZE_END;
    default: return PANGO_ELLIPSIZE_NONE;
  }
}

// Lays the text out in `layout` (made on a measuring or drawing context) by the request.
void layOut(Laid& out, PangoLayout* layout, const LayoutRequest& r) {
  out.layout = layout;
  PangoFontDescription* d = describe(*r.font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, r.text->c_str(), static_cast<int>(r.text->size()));
  pango_layout_set_alignment(layout, r.alignment == NSTextAlignment::Center  ? PANGO_ALIGN_CENTER
                                     : r.alignment == NSTextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
  pango_layout_set_justify(layout, r.alignment == NSTextAlignment::Justified);
  const double lineHeight = fontMetrics(*r.font).lineHeight;

  if (r.singleLine) {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (r.width > 0 && truncating(r.mode)) {
      pango_layout_set_width(layout, static_cast<int>(r.width * PANGO_SCALE));
      pango_layout_set_ellipsize(layout, ellipsize(r.mode));
    }
  } else {
    if (r.width > 0) {
      pango_layout_set_width(layout, static_cast<int>(r.width * PANGO_SCALE));
      pango_layout_set_wrap(layout, r.mode == NSLineBreakMode::ByCharWrapping
                                        ? PANGO_WRAP_CHAR
                                        : PANGO_WRAP_WORD_CHAR);
    }
    if (r.height > 0 && truncating(r.mode)) {
      const int fit = std::max(1, static_cast<int>(std::floor(r.height / lineHeight + 1e-6)));
      pango_layout_set_ellipsize(layout, ellipsize(r.mode));
      pango_layout_set_height(layout, -fit);
    }
  }

  const int total = pango_layout_get_line_count(layout);
  int shown = total;
  if (!r.singleLine && r.height > 0 && !truncating(r.mode)) {
    shown = std::min(total, std::max(1, static_cast<int>(std::floor(r.height / lineHeight + 1e-6))));
  }
  out.shownLines = shown;
  out.truncated = shown < total || pango_layout_is_ellipsized(layout);

  // The size of the shown lines.
  double width = 0;
  double height = 0;
  for (int i = 0; i < shown; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    width = std::max(width, logical.width / double(PANGO_SCALE));
    height += std::max(lineHeight, logical.height / double(PANGO_SCALE));
  }
  if (r.width > 0) {
    if (width > r.width) out.truncated = out.truncated || r.singleLine;
    width = std::min(width, r.width);
  }
  // Whole points, but never wider than the width given.
  out.size = CGSize{r.width > 0 ? std::min(roundUp(width), r.width) : roundUp(width),
                    roundUp(height)};
}

}  // namespace

bool isFontFamilyInstalled(const std::string& family) {
  if (asciiLowercase(family) == "system") return true;
  return installedFamilies().count(asciiLowercase(family)) > 0;
}

std::string resolvedFontFamily(const UIFont& font) {
  if (asciiLowercase(font.familyName) == "system" || !isFontFamilyInstalled(font.familyName))
    return kSystemFamilies;
  return font.familyName;
}

FontMetrics fontMetrics(const UIFont& font) {
  PangoFontDescription* d = describe(font);
  PangoFontMetrics* m = pango_context_get_metrics(measuringContext(), d, nullptr);
  FontMetrics out;
  out.ascender = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
  out.descender = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
  const int height = pango_font_metrics_get_height(m);
  out.lineHeight = height > 0 ? height / double(PANGO_SCALE) : out.ascender - out.descender;
  out.pointSize = font.pointSize;
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  return out;
}

namespace {

Laid measure(const LayoutRequest& r) {
  Laid laid;
  layOut(laid, pango_layout_new(measuringContext()), r);
  return laid;
}

}  // namespace

CGSize measureTextLine(const std::string& text, const UIFont& font) {
  LayoutRequest r{&text, &font};
  r.singleLine = true;
  return measure(r).size;
}

CGSize measureTextLineForWidth(const std::string& text, const UIFont& font, double width,
                               NSLineBreakMode mode) {
  LayoutRequest r{&text, &font};
  r.singleLine = true;
  r.width = std::max(0.0, width);
  r.mode = mode;
  if (width <= 0) return CGSize{0, measure(r).size.height};
  return measure(r).size;
}

CGSize measureTextConstrained(const std::string& text, const UIFont& font, CGSize size,
                              NSLineBreakMode mode) {
  LayoutRequest r{&text, &font};
  r.width = size.width;
  r.height = size.height;
  r.mode = mode;
  return measure(r).size;
}

TextLines layoutLines(const std::string& text, const UIFont& font, CGSize size,
                      NSLineBreakMode mode) {
  LayoutRequest r{&text, &font};
  r.width = size.width;
  r.height = size.height;
  r.mode = mode;
  Laid laid = measure(r);
  TextLines out;
  out.truncated = laid.truncated;
  out.size = laid.size;
  const char* base = pango_layout_get_text(laid.layout);
  for (int i = 0; i < laid.shownLines; ++i) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(laid.layout, i);
    std::string shown;
    // The runs give what the line shows: text items, and the ellipsis where one was put.
    for (GSList* run = line->runs; run; run = run->next) {
      auto* glyphs = static_cast<PangoGlyphItem*>(run->data);
      const PangoItem* item = glyphs->item;
      const bool isEllipsis =
          pango_layout_is_ellipsized(laid.layout) && glyphs->glyphs->num_glyphs == 1 &&
          item->length > 0 && std::string(base + item->offset, size_t(item->length)) != "…" &&
          g_utf8_strlen(base + item->offset, item->length) > 1;
      if (isEllipsis) {
        shown += "…";
      } else {
        shown.append(base + item->offset, size_t(item->length));
      }
    }
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
    out.lines.push_back(std::move(shown));
  }
  return out;
}

CGSize drawTextLayout(cairo_t* cr, const std::string& text, const UIFont& font, CGPoint origin,
                      double width, double height, NSLineBreakMode mode, NSTextAlignment alignment,
                      bool singleLine) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  applyFontOptions(pango_layout_get_context(layout));
  pango_layout_context_changed(layout);
  LayoutRequest r{&text, &font};
  r.width = width;
  r.height = height;
  r.mode = mode;
  r.alignment = alignment;
  r.singleLine = singleLine;
  Laid laid;
  layOut(laid, layout, r);
  cairo_save(cr);
  // What does not fit is cut off: at the width for a clipped single line, below the last
  // shown line for wrapped text.
  if (width > 0 || laid.shownLines < pango_layout_get_line_count(layout)) {
    double clipHeight = 0;
    for (int i = 0; i < laid.shownLines; ++i) {
      PangoRectangle logical;
      pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
      clipHeight += std::max(fontMetrics(font).lineHeight, logical.height / double(PANGO_SCALE));
    }
    const double clipWidth = width > 0 ? width : laid.size.width + 1;
    cairo_rectangle(cr, origin.x, origin.y, clipWidth, clipHeight);
    cairo_clip(cr);
  }
  if (singleLine && width > 0 && !truncating(mode)) {
    // An unbroken line placed by the alignment within the width.
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double natural = logical.width / double(PANGO_SCALE);
    double x = origin.x;
    if (alignment == NSTextAlignment::Center) x += (width - natural) / 2;
    if (alignment == NSTextAlignment::Right) x += width - natural;
    cairo_move_to(cr, x, origin.y);
  } else {
    cairo_move_to(cr, origin.x, origin.y);
  }
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return laid.size;
}

}  // namespace qimu

// Fontconfig keeps its font cache for the life of the process by design; leak checking in the
// sanitizer builds is told so wherever text is laid out.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
