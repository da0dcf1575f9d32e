#pragma once
// Action sheets: a title and a column of buttons, numbered the platform's way: the
// destructive button first (index 0) when there is one, then the other buttons in the order
// given, the cancel button last. The delegate hears the tap, then the sheet's dismissal.
//
// A sheet comes on screen as an alert that stands for it (kind "UIActionSheet"), so the
// AlertResponder answers it like any alert, with the same button order, and a blocking caller
// runs the main loop nested until the delegate hears the answer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_alert_view.h"

namespace qimu {

class UIActionSheet;
class UIBarButtonItem;
class UITabBar;
class UIToolbar;
class UIView;

// Held weakly: a sheet never keeps its delegate alive.
class UIActionSheetDelegate {
 public:
  virtual ~UIActionSheetDelegate() = default;
  // `actionSheet:clickedButtonAtIndex:`: the sheet is still on screen.
  virtual void actionSheet(UIActionSheet& sheet, long buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
  // `actionSheet:didDismissWithButtonIndex:`: the sheet is off screen.
  virtual void actionSheetDidDismiss(UIActionSheet& sheet, long buttonIndex) {
    (void)sheet;
    (void)buttonIndex;
  }
};

enum class UIActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

// Hold it in a std::shared_ptr (create() does); the screen keeps a shown sheet alive until
// it is answered or dismissed.
class UIActionSheet : public Object, public UIAlertViewDelegate {
 public:
  UIActionSheet(std::optional<std::string> title, std::weak_ptr<UIActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle,
                std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<UIActionSheet> create(std::optional<std::string> title,
                                               std::weak_ptr<UIActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles = {});

  std::string className() const override { return "UIActionSheet"; }

  const std::optional<std::string>& title() const { return title_; }
  std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  UIActionSheetStyle actionSheetStyle() const { return style_; }
  void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

  // Adds a button after the others (after the cancel button too, as on the platform); answers
  // its index.
  long addButtonWithTitle(std::string title);
  long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
  std::optional<std::string> buttonTitleAtIndex(long index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index) { cancelIndex_ = index; }
  long destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
  // The first button that is neither destructive nor cancel; -1 when there is none.
  long firstOtherButtonIndex() const { return firstOtherIndex_; }

  bool isVisible() const;
  // Where the sheet was last shown, while it is up (cleared when it is dismissed): the view
  // it came up in (the bar for the bar forms, the bar button item's bar when the item is
  // shown in one), the rectangle of that view it points at (the whole view's bounds for the
  // view and bar forms), and the bar button item it points at.
  std::shared_ptr<UIView> shownInView() const { return shownIn_.lock(); }
  const std::optional<CGRect>& shownFromRect() const { return shownFrom_; }
  std::shared_ptr<UIBarButtonItem> shownFromBarButtonItem() const { return shownFromItem_.lock(); }

  // `showInView:`: up over the view (a null view: the key window).
  void showInView(const std::shared_ptr<UIView>& view);
  // `showFromToolbar:` and `showFromTabBar:`: up over the bar, as a phone shows it from the
  // bottom of the screen.
  void showFromToolbar(const std::shared_ptr<UIToolbar>& toolbar);
  void showFromTabBar(const std::shared_ptr<UITabBar>& tabBar);
  // `showFromBarButtonItem:animated:`: pointing at the item (its custom view's or button's
  // frame in the bar that shows it; over the key window when no bar shows it).
  void showFromBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
  // `showFromRect:inView:animated:`: pointing at a rectangle of the view.
  void showFromRect(const CGRect& rect, const std::shared_ptr<UIView>& view, bool animated);
  // The user taps the button at `index`; false when the sheet is not up or has no such button.
  bool tapButton(long index);
  void dismissWithClickedButtonIndex(long index, bool animated);

  // The alert standing for the sheet while it is on screen (null when it is not; the alert
  // holds the sheet while up, so the sheet must not hold the alert).
  std::shared_ptr<UIAlertView> presentation() const { return presentation_.lock(); }

  void alertView(UIAlertView& alertView, long buttonIndex) override;
  void alertViewDidDismiss(UIAlertView& alertView, long buttonIndex) override;

 private:
  std::optional<std::string> title_;
  std::weak_ptr<UIActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  long cancelIndex_ = -1;
  long destructiveIndex_ = -1;
  long firstOtherIndex_ = -1;
  long tag_ = 0;
  UIActionSheetStyle style_ = UIActionSheetStyle::Automatic;
  // Puts the sheet on screen (once: a sheet that is up stays where it is).
  void present(const std::shared_ptr<UIView>& view, std::optional<CGRect> rect,
               const std::shared_ptr<UIBarButtonItem>& item);

  std::weak_ptr<UIView> shownIn_;
  std::optional<CGRect> shownFrom_;
  std::weak_ptr<UIBarButtonItem> shownFromItem_;
  std::weak_ptr<UIAlertView> presentation_;
};

}  // namespace qimu
