#pragma once
// ChannelView: a row of tappable titles (board channels, the all-boards / favourites / unions
// switch, search scopes). One title is selected; a tap on another selects it and tells the
// delegate. The row is measured with the title font, centred in the view, and grows the view
// when it is wider than the view (a ChannelScrollView then scrolls it).
//
// An item is a text (its title) or a dictionary with "title", "image" (the name of an
// application picture, drawn above the title in thumbnail style) and "image_s" (the picture
// of the selected item). An item that yields no title is not measured, drawn or selectable.
// Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class ChannelView;

// Both calls are optional (the defaults do nothing). Held weakly.
class ChannelDelegate {
 public:
  virtual ~ChannelDelegate() = default;
  // `didSelecteChannel:index:`: after selectedItem changed and the redraw was asked for.
  virtual void didSelecteChannel(ChannelView& channelView, long index) {
    (void)channelView;
    (void)index;
  }
  // `willSelectChannel:index:`: before selectedItem changes.
  virtual void willSelectChannel(ChannelView& channelView, long index) {
    (void)channelView;
    (void)index;
  }
};

class ChannelView : public UIView {
 public:
  // Seconds the underline takes to move to a newly tapped item.
  static constexpr double kUnderlineMoveDuration = 0.2;

  ChannelView() : ChannelView(CGRectZero) {}
  explicit ChannelView(const CGRect& frame);
  ~ChannelView() override;
  std::string className() const override { return "ChannelView"; }

  // ---- Items ----
  const Array& items() const { return items_; }
  // Keeps the items and measures them (refreshRect).
  void setItems(Array items);
  // The item's title, "image" name or "image_s" name; nothing for an index outside the
  // items, an item of another kind or a dictionary without the key. A text item is its own
  // title and has no pictures.
  std::optional<std::string> getItemString(long index) const;
  std::optional<std::string> getItemImage(long index) const;
  std::optional<std::string> getItemSelectImage(long index) const;

  // ---- Measuring ----
  // Measures the row: the title rectangles, the row's width, its left edge; grows the view
  // when the row is wider; places the underline; asks for a redraw. Nothing without items
  // (the last measurement stays).
  void refreshRect();
  // The width of the whole row with its side paddings, from the last measurement.
  double totalWidth() const { return totalWidth_; }
  // The first title's left edge, from the last measurement.
  double xOffset() const { return xOffset_; }
  // One rectangle per item (nothing for an item without a title), from the last measurement.
  const std::vector<std::optional<CGRect>>& rectArray() const { return rectArray_; }

  // ---- Selection ----
  long selectedItem() const { return selectedItem_; }
  // Only stores the index.
  void setSelectedItem(long index) { selectedItem_ = index; }
  std::shared_ptr<ChannelDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ChannelDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Look ----
  const UIFont& font() const { return font_; }
  void setFont(UIFont font) { font_ = std::move(font); }
  double gapWidth() const { return gapWidth_; }
  void setGapWidth(double width) { gapWidth_ = width; }
  bool thumbnailStyle() const { return thumbnailStyle_; }
  void setThumbnailStyle(bool thumbnail) { thumbnailStyle_ = thumbnail; }
  double thumbnailWeight() const { return thumbnailWeight_; }
  void setThumbnailWeight(double weight) { thumbnailWeight_ = weight; }
  const std::optional<UIColor>& titleNormalColor() const { return titleNormalColor_; }
  void setTitleNormalColor(std::optional<UIColor> color) { titleNormalColor_ = std::move(color); }
  const std::optional<UIColor>& titleSelectedColor() const { return titleSelectedColor_; }
  void setTitleSelectedColor(std::optional<UIColor> color) {
    titleSelectedColor_ = std::move(color);
  }
  const std::optional<UIColor>& backgroundSelectedColor() const { return backgroundSelectedColor_; }
  void setBackgroundSelectedColor(std::optional<UIColor> color) {
    backgroundSelectedColor_ = std::move(color);
  }
  const std::optional<UIColor>& backgroundNormalColor() const { return backgroundNormalColor_; }
  void setBackgroundNormalColor(std::optional<UIColor> color) {
    backgroundNormalColor_ = std::move(color);
  }
  // When set, the selected item is marked by an underline of this colour (the underline
  // keeps the colour it was made with).
  const std::optional<UIColor>& selectUnderLineColor() const { return selectUnderLineColor_; }
  void setSelectUnderLineColor(std::optional<UIColor> color) {
    selectUnderLineColor_ = std::move(color);
  }
  const UIViewPtr& underLine() const { return underLine_; }
  void setUnderLine(UIViewPtr view) { underLine_ = std::move(view); }

  // ---- Paddings ----
  double paddingTop() const { return paddingTop_; }
  void setPaddingTop(double v) { paddingTop_ = v; }
  double paddingBottom() const { return paddingBottom_; }
  void setPaddingBottom(double v) { paddingBottom_ = v; }
  double paddingLeft() const { return paddingLeft_; }
  void setPaddingLeft(double v) { paddingLeft_ = v; }
  double paddingRight() const { return paddingRight_; }
  void setPaddingRight(double v) { paddingRight_ = v; }
  // Above 0: every title rectangle is this wide and as tall as the view.
  double fixedWidth() const { return fixedWidth_; }
  void setFixedWidth(double v) { fixedWidth_ = v; }
  double selectedPaddingTop() const { return selectedPaddingTop_; }
  void setSelectedPaddingTop(double v) { selectedPaddingTop_ = v; }
  double selectedPaddingBottom() const { return selectedPaddingBottom_; }
  void setSelectedPaddingBottom(double v) { selectedPaddingBottom_ = v; }
  double selectedPaddingLeft() const { return selectedPaddingLeft_; }
  void setSelectedPaddingLeft(double v) { selectedPaddingLeft_ = v; }
  double selectedPaddingRight() const { return selectedPaddingRight_; }
  void setSelectedPaddingRight(double v) { selectedPaddingRight_ = v; }

  // ---- Drawing and touches ----
  void drawRect(const CGRect& rect) override;
  void touchesBegan(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesMoved(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  void touchesCancelled(const std::vector<UITouchPtr>& touches, UIEvent* event) override;
  // Selects the item under a touch that did not move (see selectItemAt).
  void touchesEnded(const std::vector<UITouchPtr>& touches, UIEvent* event) override;

  // The item whose tap area (its rectangle widened by the selected paddings, the view's full
  // height) holds the point, first match in item order; nothing when none does.
  std::optional<long> itemAtPoint(CGPoint point) const;

  void dumpAttributes(std::vector<std::string>& out) const override;

 private:
  std::optional<std::string> itemValue(long index, std::string_view key) const;
  // The underline's place under the selected item; nothing when it has no rectangle.
  std::optional<CGRect> underLineFrame() const;
  // A tap on an item: will-select, the new index, the underline's move, the redraw,
  // did-select. Nothing for the selected item.
  void selectTappedItem(long index);

  long selectedItem_ = 0;
  UIFont font_ = UIFont::systemFontOfSize(15);
  double xOffset_ = 0;
  double totalWidth_ = 0;
  std::vector<std::optional<CGRect>> rectArray_;
  std::weak_ptr<ChannelDelegate> delegate_;
  double gapWidth_ = 30;
  bool touchBegin_ = false;
  bool thumbnailStyle_ = false;
  Array items_;
  std::optional<UIColor> titleNormalColor_;
  std::optional<UIColor> titleSelectedColor_;
  std::optional<UIColor> backgroundSelectedColor_;
  std::optional<UIColor> backgroundNormalColor_;
  double thumbnailWeight_ = 0.6;
  double paddingBottom_ = 0;
  double paddingLeft_ = 10;
  double paddingRight_ = 10;
  double paddingTop_ = 0;
  double fixedWidth_ = 0;
  double selectedPaddingBottom_ = 0;
  double selectedPaddingLeft_ = 10;
  double selectedPaddingRight_ = 10;
  double selectedPaddingTop_ = 0;
  std::optional<UIColor> selectUnderLineColor_;
  UIViewPtr underLine_;
};

}  // namespace qimu
