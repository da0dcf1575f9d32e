#pragma once
// TopicCell: the row of one board in a list, with its description and its favourite mark
// (a button the list attaches to its favourite toggle). BankCell is the same row in the board
// index, its separator indented. Both come from the interface file named after their class.
// Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_topic.h"
#include "kit/kw_table_view_cell.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_color.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"

namespace qimu {

class TopicCell : public KWTableViewCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  // The length of the mark's flip (the platform's default animation length).
  static constexpr double kFlipDuration = 0.2;

  TopicCell() : TopicCell("TopicCell") {}
  explicit TopicCell(std::string reuseIdentifier);
  std::string className() const override { return "TopicCell"; }

  // ---- Outlets ----
  void setOutlets(std::shared_ptr<UILabel> title, std::shared_ptr<UILabel> description,
                  std::shared_ptr<UIImageView> indicator, std::shared_ptr<UIButton> button);
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UILabel>& topicDes() const { return topicDes_; }
  const std::shared_ptr<UIImageView>& indicatorView() const { return indicatorView_; }
  const std::shared_ptr<UIButton>& button() const { return button_; }

  const BBSTopicPtr& item() const { return item_; }
  // Keeps a new board; updateUI in every case.
  void setItem(BBSTopicPtr item);
  // The theme, then the board's name and description.
  virtual void updateUI();
  void updateBackground() override;
  // The mark for the board's favourite flag, in the theme; animated: a flip from the right.
  void updatIndicator(bool animated);
  bool isNight() const;
  bool revert() const { return revert_; }
  void setRevert(bool revert) { revert_ = revert; }
  virtual std::optional<UIColor> cellColor1() { return std::nullopt; }
  virtual std::optional<UIColor> cellColor2() { return std::nullopt; }

  // The mark's picture for the flag and the theme.
  static std::string markImageName(bool favourite, bool night);

 private:
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UILabel> topicDes_;
  std::shared_ptr<UIImageView> indicatorView_;
  std::shared_ptr<UIButton> button_;
  BBSTopicPtr item_;
  bool revert_ = false;
};

class BankCell : public TopicCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  BankCell() : TopicCell("BankCell") {}
  std::string className() const override { return "BankCell"; }
  // From x = 42 to the width less 20, at the bottom edge.
  CGPoint startPoint() const override;
  CGPoint endPoint() const override;
};

// The board row's layout of the interface files (320 x 44: the mark and its button at the
// left, the name over the description); subclasses' interface files start from it.
void layOutTopicCell(TopicCell& cell);

}  // namespace qimu
