#pragma once
// KWKeyboardExView: the bar the editors put above the keyboard, a row of picture buttons
// (pictures, phrases, smilies, keyboard). A tap hands the button's index in the bar to the
// action delegate. Made from its interface file "KWKeyboardExView". Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_view.h"

namespace qimu {

class KWKeyboardExView;

// Held weakly; the call is optional.
class KWKeyboardExViewActionDelegate {
 public:
  virtual ~KWKeyboardExViewActionDelegate() = default;
  // `KWKeyboardExView:ActionIndex:`: the index of the tapped item in the bar's item list.
  virtual void KWKeyboardExViewActionIndex(KWKeyboardExView& bar, long index) {
    (void)bar;
    (void)index;
  }
};

class KWKeyboardExView : public UIView {
 public:
  KWKeyboardExView() : KWKeyboardExView(CGRectZero) {}
  explicit KWKeyboardExView(const CGRect& frame) : UIView(frame) {}
  ~KWKeyboardExView() override;
  std::string className() const override { return "KWKeyboardExView"; }

  static constexpr char kInterfaceFile[] = "KWKeyboardExView";
  static constexpr double kHeight = 34;
  // The bar as its interface file builds it.
  static std::shared_ptr<KWKeyboardExView> makeFromInterfaceFile();

  std::shared_ptr<KWKeyboardExViewActionDelegate> ActionDelegate() const {
    return actionDelegate_.lock();
  }
  void setActionDelegate(std::weak_ptr<KWKeyboardExViewActionDelegate> delegate) {
    actionDelegate_ = std::move(delegate);
  }
  const std::vector<std::shared_ptr<UIButton>>& mItemList() const { return mItemList_; }

  // Replaces the bar's items with these buttons (each keeps its frame, calls itemAction:).
  void addCustomItem(const std::vector<std::shared_ptr<UIButton>>& items);
  // Takes every item that is on the bar off it and out of the list.
  void clearAllItem();
  // A new picture button framed by getItemRectIndex.
  std::shared_ptr<UIButton> buttomItemNormalImage(const std::optional<UIImage>& image, long index,
                                                 bool forwordRight);
  // A 30 x 30 square at y 0: x = 14 + 55 x index from the left (flag YES), else the bar's
  // width - 44 - 55 x index.
  CGRect getItemRectIndex(long index, bool forwardRight) const;
  // A button's action: its index in the list goes to the action delegate.
  void itemAction(const ObjectPtr& sender);

  // Ready-made items (from the right): the keyboard at index 1, the smilies and the camera at
  // index 0.
  std::shared_ptr<UIButton> KeyBoardItem();
  std::shared_ptr<UIButton> SmileItem();
  std::shared_ptr<UIButton> CameraItem();

  // A gradient from the top (white by day, RGB 30 at night) to the bottom (RGB 222, 223, 236
  // by day, RGB 10 at night), then hairlines at y 1 and at the bar's height.
  void drawRect(const CGRect& rect) override;

 private:
  std::weak_ptr<KWKeyboardExViewActionDelegate> actionDelegate_;
  std::vector<std::shared_ptr<UIButton>> mItemList_;
};

}  // namespace qimu
