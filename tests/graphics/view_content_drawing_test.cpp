// A rendered screen looks like the screen: the platform's views draw their content (text,
// pictures, controls, bars). Rendered trees are written as PNG, read back and checked at
// sample points and by where their ink falls, never against golden pictures.
#include "platform/graphics/view_content_drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "platform/graphics/cg_context.h"
#include "platform/graphics/view_rendering.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/ui_activity_indicator_view.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_bar.h"
#include "platform/ui/ui_page_control.h"
#include "platform/ui/ui_progress_view.h"
#include "platform/ui/ui_segmented_control.h"
#include "platform/ui/ui_switch.h"
#include "platform/ui/ui_tab_bar.h"
#include "platform/ui/ui_text_field.h"

namespace qimu {
namespace {

using ContentPixel = std::array<int, 4>;

// Full-strength primaries keep each channel at 0 or 255 after the round trip, so a sampled colour
// can't be mistaken for another within the tolerances used here.
const UIColor kContentRed(1, 0, 0, 1);
const UIColor kContentBlue(0, 0, 1, 1);
const UIColor kContentGreen(0, 1, 0, 1);

// A rendered tree, read back from its PNG.
class Picture {
 public:
  // Draws at scale 1, so one pixel is one point and the tests can pass view coordinates straight
  // to at(). The pixels are a copy taken now: a view changed afterwards needs a new Picture.
  explicit Picture(UIView& root) {
    CGContext context(root.bounds().size, 1);
    renderInContext(root, context);
    auto image = context.makeImage();
    EXPECT_TRUE(image);
    auto png = pngRepresentation(*image);
    EXPECT_TRUE(png);
    auto decoded = decodeImage(*UIImage::fromData(*png));
    EXPECT_TRUE(decoded);
    bitmap_ = *decoded;
  }
  // Rows lie one after the other without padding, four bytes to a pixel: in a picture 100 wide,
  // (2, 1) starts at byte (1 * 100 + 2) * 4 = 408. The point must lie inside the picture.
  ContentPixel at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * bitmap_.width + x) * 4;
    return {bitmap_.rgba[i], bitmap_.rgba[i + 1], bitmap_.rgba[i + 2], bitmap_.rgba[i + 3]};
  }
  // The box of the pixels in `rect` that differ from `background`; empty when none do.
  CGRect ink(CGRect rect, ContentPixel background = {255, 255, 255, 255}) const {
    // The minimums start above any coordinate and the maximums below, so the first differing pixel
    // sets all four. maxX still at -1 after the scan means that none was found.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    // The right and bottom edges are exclusive: a rect at y 30 with height 30 covers rows 30 to
    // 59, so neighbouring bands don't share a row.
    for (int y = int(rect.origin.y); y < int(CGRectGetMaxY(rect)); ++y) {
      for (int x = int(rect.origin.x); x < int(CGRectGetMaxX(rect)); ++x) {
        const ContentPixel p = at(x, y);
        int diff = 0;
        for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(p[c] - background[c]));
        // The largest difference of the four channels decides. Below 60 a pixel counts as
        // background, which drops the faint edges of smoothed glyphs; a grey of 204 on white
        // differs by 51 and isn't ink either.
        if (diff < 60) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    if (maxX < 0) return CGRectZero;
    // Both ends were hit, hence the + 1: ink in columns 3 to 7 is 5 wide.
    return CGRectMake(minX, minY, maxX - minX + 1, maxY - minY + 1);
  }

 private:
  Bitmap bitmap_;
};

// Alpha is compared like the colours, and the tolerance is inclusive: with 12, a channel of 243
// matches 255 and 242 does not.
bool nearContent(const ContentPixel& p, const ContentPixel& q, int tolerance = 12) {
  for (int c = 0; c < 4; ++c) {
    if (std::abs(p[c] - q[c]) > tolerance) return false;
  }
  return true;
}

// ink() compares with opaque white unless told otherwise, so the root has to paint that colour for
// empty areas to count as empty.
UIViewPtr whiteRoot(double width, double height) {
  auto root = std::make_shared<UIView>(CGRectMake(0, 0, width, height));
  root->setBackgroundColor(UIColor::whiteColor());
  return root;
}

// A picture of one colour.
UIImage solid(CGSize size, const UIColor& color) {
  CGContext context(size, 1);
  context.setFillColor(color);
  context.fillRect(CGRectMake(0, 0, size.width, size.height));
  return *context.makeImage();
}

// The labels sit in separate bands of one root, so the ink of a band measures one label and a
// single rendering serves them all.
TEST(ViewContentDrawingTest, LabelsDrawTheirTextAlignedAndBrokenAsSet) {
  auto root = whiteRoot(200, 150);
  // Adds the label to the root and returns it, so that a caller can still change it before the
  // picture is taken.
  auto make = [&](CGRect frame, NSTextAlignment alignment) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(std::string("标题"));
    label->setFont(UIFont::systemFontOfSize(20));
    label->setTextAlignment(alignment);
    root->addSubview(label);
    return label;
  };
  make(CGRectMake(0, 0, 200, 30), NSTextAlignment::Left);
  make(CGRectMake(0, 30, 200, 30), NSTextAlignment::Center);
  auto right = make(CGRectMake(0, 60, 200, 30), NSTextAlignment::Right);
  right->setTextColor(kContentRed);
  auto wrapped = make(CGRectMake(0, 90, 60, 60), NSTextAlignment::Left);
  wrapped->setText(std::string("很长的一段中文标题文字"));
  wrapped->setFont(UIFont::systemFontOfSize(14));
  // Zero lifts the limit on lines. Eleven characters of 14 points need about 154 points, and at
  // most four fit across 60, so the text takes at least three lines.
  wrapped->setNumberOfLines(0);
  wrapped->setLineBreakMode(NSLineBreakMode::ByWordWrapping);

  Picture picture(*root);
  const CGRect left = picture.ink(CGRectMake(0, 0, 200, 30));
  const CGRect centre = picture.ink(CGRectMake(0, 30, 200, 30));
  const CGRect red = picture.ink(CGRectMake(0, 60, 200, 30));
  // Stops here when nothing was drawn: the empty box starts at x 0 and would pass the check of the
  // left edge that follows.
  ASSERT_GT(left.size.width, 20);  // two glyphs of about the font size
  EXPECT_LT(left.origin.x, 4);
  EXPECT_NEAR(CGRectGetMidX(centre), 100, 3);
  EXPECT_GT(CGRectGetMaxX(red), 195);
  // The same text in the same font is equally wide wherever it stands; alignment may only move it.
  EXPECT_NEAR(left.size.width, centre.size.width, 2);
  // The ink of the red label is red.
  const ContentPixel inkPixel = picture.at(int(CGRectGetMidX(red)), int(CGRectGetMidY(red)));
  // The middle of the box may fall between two strokes, so that pixel only goes into the failure
  // message. The verdict comes from a search for one strongly red pixel, since edge pixels are
  // blended with the white behind them.
  bool reddish = false;
  for (int y = int(red.origin.y); y < int(CGRectGetMaxY(red)) && !reddish; ++y) {
    for (int x = int(red.origin.x); x < int(CGRectGetMaxX(red)); ++x) {
      const ContentPixel p = picture.at(x, y);
      if (p[0] > 200 && p[1] < 60 && p[2] < 60) reddish = true;
    }
  }
  EXPECT_TRUE(reddish) << inkPixel[0];
  // As many lines as the text needs.
  const CGRect lines = picture.ink(CGRectMake(0, 90, 60, 60));
  // More than 30 points of height can't come from one line of this font, which stays under 20 in
  // the check further down.
  EXPECT_GT(lines.size.height, 30);
  EXPECT_LE(CGRectGetMaxX(lines), 60);

  // One line: the rest is cut, with "…" at the tail.
  wrapped->setNumberOfLines(1);
  wrapped->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
  // The same label is still in the tree, so rendering again shows its new settings while the first
  // picture keeps the old ones.
  Picture one(*root);
  const CGRect single = one.ink(CGRectMake(0, 90, 60, 60));
  // Low height shows that there is one line, and ink beyond x 40 that this line uses most of the
  // 60 points before it is cut.
  EXPECT_LT(single.size.height, 20);
  EXPECT_GT(CGRectGetMaxX(single), 40);
}

TEST(ViewContentDrawingTest, ImageViewsPlaceTheirPictureByContentMode) {
  const UIImage red = solid(CGSize{10, 10}, kContentRed);
  // Each row lists points the 10 x 10 red picture must cover and points where the white root must
  // still show. Center in 40 x 40 puts the picture at 15 to 25 on both axes, so (20, 20) is red
  // while (5, 5) and (30, 30) stay white.
  struct Case {
    UIViewContentMode mode;
    CGRect frame;
    // ScaleAspectFit in 40 x 20 doubles the picture to 20 x 20 and centres it at x 10 to 30: (11,
    // 2) is just inside, (2, 10) and (37, 10) are in the side margins. ScaleToFill leaves no
    // margin, so its white list is empty.
    std::vector<CGPoint> redAt, whiteAt;
  } cases[] = {
      {UIViewContentMode::ScaleToFill, CGRectMake(0, 0, 40, 20), {{1, 1}, {38, 18}}, {}},
      {UIViewContentMode::Center, CGRectMake(0, 0, 40, 40), {{20, 20}}, {{5, 5}, {30, 30}}},
      {UIViewContentMode::ScaleAspectFit, CGRectMake(0, 0, 40, 20), {{20, 10}, {11, 2}}, {{2, 10}, {37, 10}}},
      {UIViewContentMode::TopLeft, CGRectMake(0, 0, 40, 40), {{2, 2}}, {{20, 20}}},
      {UIViewContentMode::BottomRight, CGRectMake(0, 0, 40, 40), {{37, 37}}, {{20, 20}}},
  };
  for (const auto& c : cases) {
    // The rows share their checks, so the mode's number is added to a failure to tell which row it
    // came from.
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto root = whiteRoot(c.frame.size.width, c.frame.size.height);
    auto view = std::make_shared<UIImageView>(c.frame);
    view->setImage(red);
    view->setContentMode(c.mode);
    root->addSubview(view);
    Picture picture(*root);
    for (CGPoint p : c.redAt) EXPECT_TRUE(nearContent(picture.at(int(p.x), int(p.y)), {255, 0, 0, 255}));
    for (CGPoint p : c.whiteAt)
      EXPECT_TRUE(nearContent(picture.at(int(p.x), int(p.y)), {255, 255, 255, 255}));
  }
  // Checked by its numbers alone. The larger of the scales 40 / 10 and 40 / 20 wins, so 10 x 20
  // becomes 40 x 80; centring gives y = (40 - 80) / 2 = -20, an overhang of 20 at the top and at
  // the bottom.
  EXPECT_EQ(contentModeRect(CGSize{10, 20}, CGRectMake(0, 0, 40, 40), UIViewContentMode::ScaleAspectFill),
            CGRectMake(0, -20, 40, 80));
}

TEST(ViewContentDrawingTest, ButtonsShowTheirStatesPicturesAndTitle) {
  auto root = whiteRoot(100, 40);
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, CGRectMake(0, 0, 100, 40));
  // One flat colour per state, so stretching 4 x 4 over 100 x 40 can't alter the sampled colour
  // and the colour alone tells which state was drawn.
  button->setBackgroundImage(solid(CGSize{4, 4}, kContentBlue), UIControlStateNormal);
  button->setBackgroundImage(solid(CGSize{4, 4}, kContentGreen), UIControlStateHighlighted);
  button->setTitle(std::string("确定"), UIControlStateNormal);
  button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
  root->addSubview(button);
  // Layout is settled before each picture, so that the button's contents match the state just set.
  button->layoutIfNeeded();
  Picture normal(*root);
  EXPECT_TRUE(nearContent(normal.at(2, 2), {0, 0, 255, 255}));
  // Measured against the blue of the background picture, which leaves only the white title as ink.
  const CGRect title = normal.ink(CGRectMake(0, 0, 100, 40), {0, 0, 255, 255});
  EXPECT_NEAR(CGRectGetMidX(title), 50, 3) << "the white title is centred";
  EXPECT_GT(title.size.width, 15);
  // Only the state changes between the two pictures; the corner sampled lies clear of the title in
  // both.
  button->setHighlighted(true);
  button->layoutIfNeeded();
  Picture highlighted(*root);
  EXPECT_TRUE(nearContent(highlighted.at(2, 2), {0, 255, 0, 255}));
}

TEST(ViewContentDrawingTest, TextFieldsShowTextOrPlaceholderInTheirBorder) {
  auto root = whiteRoot(200, 80);
  auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 180, 30));
  field->setBorderStyle(UITextBorderStyle::Line);
  field->setPlaceholder(std::string("用户名"));
  field->setFont(UIFont::systemFontOfSize(15));
  root->addSubview(field);
  auto plain = std::make_shared<UITextField>(CGRectMake(10, 45, 180, 30));
  plain->setText("secret");
  plain->setSecureTextEntry(true);
  root->addSubview(plain);
  Picture picture(*root);
  // Column 10 is the first one of the field's frame, so the line is drawn inside the frame and not
  // around it.
  EXPECT_TRUE(nearContent(picture.at(10, 25), {0, 0, 0, 255})) << "the line border";
  // Two points are taken off each side to keep the black border out; otherwise the box would
  // measure the border instead of the text.
  const CGRect placeholder = picture.ink(CGRectMake(12, 12, 176, 26));
  ASSERT_GT(placeholder.size.width, 30);
  // The placeholder is grey, never black.
  for (int y = int(placeholder.origin.y); y < int(CGRectGetMaxY(placeholder)); ++y) {
    for (int x = int(placeholder.origin.x); x < int(CGRectGetMaxX(placeholder)); ++x) {
      // One channel is enough for a grey. White gaps and smoothed edges are lighter than the text
      // itself, so the limit catches its darkest pixels.
      EXPECT_GT(picture.at(x, y)[0], 120);
    }
  }
  // A secure field shows dots, dark ones.
  const CGRect dots = picture.ink(CGRectMake(10, 45, 180, 30));
  // ink() skips pixels close to white, so this width comes from clearly visible marks.
  EXPECT_GT(dots.size.width, 20);
}

TEST(ViewContentDrawingTest, ControlsDrawTheirState) {
  auto root = whiteRoot(320, 200);
  // The frame gives only the place: the samples below count on a switch being 51 points wide
  // whatever size it is given. The second one starts at 60, clear of the first.
  auto on = std::make_shared<UISwitch>(CGRectMake(0, 0, 0, 0));
  on->setOn(true);
  auto off = std::make_shared<UISwitch>(CGRectMake(60, 0, 0, 0));
  auto pages = std::make_shared<UIPageControl>(CGRectMake(0, 40, 100, 20));
  pages->setNumberOfPages(3);
  pages->setCurrentPage(2);
  // Grey 0.8 is read back as 0.8 * 255 = 204.
  pages->setPageIndicatorTintColor(UIColor(0.8, 1));
  pages->setCurrentPageIndicatorTintColor(kContentRed);
  auto progress = std::make_shared<UIProgressView>(CGRectMake(0, 70, 100, 2));
  progress->setProgress(0.5);
  auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"日", "夜"});
  segments->setFrame(CGRectMake(0, 80, 100, 30));
  segments->setSelectedSegmentIndex(1);
  auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
  spinner->setFrame(CGRectMake(200, 0, 20, 20));
  spinner->startAnimating();
  auto stopped = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
  stopped->setFrame(CGRectMake(240, 0, 20, 20));
  // The controls are pointers to different classes, so the list needs its element type spelled
  // out.
  for (const UIViewPtr& v : std::vector<UIViewPtr>{on, off, pages, progress, segments, spinner, stopped})
    root->addSubview(v);
  Picture picture(*root);

  // The switch that is on is green with its thumb on the right; the other white, thumb left.
  EXPECT_TRUE(nearContent(picture.at(12, 15), {76, 217, 100, 255}, 20));
  // 15 points in from the right end is inside the thumb. A red channel above 230 tells the thumb
  // from the green track, whose red is 76.
  const ContentPixel thumbOn = picture.at(51 - 15, 15);
  EXPECT_GT(thumbOn[0], 230);
  // 40 points into the second switch is right of its thumb, so this samples the track.
  EXPECT_TRUE(nearContent(picture.at(60 + 40, 15), {255, 255, 255, 255}));
  // Dots 16 points apart, centred; the current one red.
  const double firstDot = (100 - (7 + 32)) / 2.0;
  // Three dots of 7 points at steps of 16 span 7 + 32 = 39, which leaves 30.5 on either side of
  // 100. The third dot's middle is then at 30.5 + 32 + 3.5 = 66, and y 50 is the middle of the
  // control.
  EXPECT_TRUE(nearContent(picture.at(int(firstDot + 32 + 3.5), 50), {255, 0, 0, 255}));
  EXPECT_TRUE(nearContent(picture.at(int(firstDot + 3.5), 50), {204, 204, 204, 255}));
  // Half the track filled.
  const ContentPixel filled = picture.at(20, 70), track = picture.at(80, 70);
  EXPECT_TRUE(nearContent(filled, {0, 122, 255, 255}));
  // The fill ends at x 50, so x 80 lies on the bare track. Its green must be above 150, where the
  // filled part has 122.
  EXPECT_GT(track[1], 150);
  EXPECT_FALSE(nearContent(track, filled));
  // The selected segment is filled with the tint, the other is not.
  EXPECT_TRUE(nearContent(picture.at(75, 85), {0, 122, 255, 255}));
  // The segments meet at x 50. Both samples are taken five points below the top edge, inside the
  // outline and above the titles.
  EXPECT_TRUE(nearContent(picture.at(25, 85), {255, 255, 255, 255}));
  // A running spinner shows; a stopped one that hides shows nothing.
  EXPECT_GT(picture.ink(CGRectMake(200, 0, 20, 20)).size.width, 10);
  EXPECT_EQ(picture.ink(CGRectMake(240, 0, 20, 20)), CGRectZero);
}

TEST(ViewContentDrawingTest, BarsDrawTheirBackgroundsTitlesAndBadges) {
  auto root = whiteRoot(320, 120);
  auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44));
  bar->setBarTintColor(kContentRed);
  TextAttributes white;
  white.textColor = UIColor::whiteColor();
  bar->setTitleTextAttributes(white);
  // A single item leaves nothing to go back to, so no back button can push the title off centre.
  bar->setItems({std::make_shared<UINavigationItem>(std::string("设置"))});
  auto tabs = std::make_shared<UITabBar>(CGRectMake(0, 60, 320, 49));
  auto item = UITabBarItem::initWithTitle("消息", std::nullopt, 0);
  item->setBadgeValue(std::string("3"));
  tabs->setItems({item, UITabBarItem::initWithTitle("设置", std::nullopt, 1)});
  tabs->setBarTintColor(UIColor::whiteColor());
  root->addSubview(bar);
  root->addSubview(tabs);
  // The bars must be laid out before the rendering, and before the badge's frame is read below.
  root->layoutIfNeeded();
  bar->layoutIfNeeded();
  tabs->layoutIfNeeded();
  Picture picture(*root);
  EXPECT_TRUE(nearContent(picture.at(3, 3), {255, 0, 0, 255}));
  // Measured against the red of the bar. The strip from 100 to 220 has the same middle as the bar,
  // 160.
  const CGRect title = picture.ink(CGRectMake(100, 0, 120, 44), {255, 0, 0, 255});
  EXPECT_NEAR(CGRectGetMidX(title), 160, 3) << "the white title, centred";
  // The badge is a red mark at the first tab's top right.
  const CGRect badge = tabs->itemViews()[0]->badgeView()->frame();
  // The badge's frame is relative to its tab, so the bar's top of 60 is added; the first tab
  // starts at the left edge and needs no shift in x. Four points left of the middle and three
  // below the top keeps the sample off the digit.
  const ContentPixel mark = picture.at(int(CGRectGetMidX(badge) - 4), int(60 + badge.origin.y + 3));
  EXPECT_GT(mark[0], 200);
  EXPECT_LT(mark[1], 100);
  // Both titles show.
  EXPECT_GT(picture.ink(CGRectMake(0, 60 + 30, 160, 19)).size.width, 10);
  // Two tabs share 320 points, 160 each. The strip from y 90 to 109 ends at the bar's bottom edge
  // and leaves out the badge above it.
  EXPECT_GT(picture.ink(CGRectMake(160, 60 + 30, 160, 19)).size.width, 10);
}

TEST(ViewContentDrawingTest, AnEmptyPictureTakesABarsBackgroundAndHairlineAway) {
  // An empty picture is a value of its own with zero size. It has no pixels to encode, so both
  // encoders return nothing.
  const UIImage empty = UIImage::emptyImage();
  EXPECT_EQ(empty.size(), CGSizeZero);
  EXPECT_FALSE(pngRepresentation(empty));
  EXPECT_FALSE(jpegRepresentation(empty, 0.8));

  auto root = std::make_shared<UIView>(CGRectMake(0, 0, 100, 60));
  // Green, because a bar's usual light background would hardly stand out from a white root.
  root->setBackgroundColor(kContentGreen);
  auto plain = std::make_shared<UITabBar>(CGRectMake(0, 0, 100, 30));
  auto bare = std::make_shared<UITabBar>(CGRectMake(0, 30, 100, 30));
  // Setting an empty picture is not the same as setting none: the bar above has none set and draws
  // its standard look, while this one must draw nothing.
  bare->setBackgroundImage(empty);
  bare->setShadowImage(empty);
  root->addSubview(plain);
  root->addSubview(bare);
  Picture picture(*root);
  EXPECT_FALSE(nearContent(picture.at(50, 15), {0, 255, 0, 255})) << "a bar draws its background";
  EXPECT_EQ(picture.ink(CGRectMake(0, 30, 100, 30), {0, 255, 0, 255}), CGRectZero)
      << "no background and no hairline on the top edge";
}

}  // namespace
}  // namespace qimu
