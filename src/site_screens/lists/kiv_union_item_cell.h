#pragma once
// kivUnionItemCell: a row of the union ranking: the union's name and favourite mark (the
// board row's), its rank (the first three in brown), its level and its badge. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_label.h"
#include "screens/lists/topic_cell.h"

namespace qimu {

class kivUnionItemCell : public TopicCell {
 public:
  // The objects of the class's interface file, freshly made (its library's set-up registers it).
  static std::vector<ObjectPtr> interfaceFileObjects();
  kivUnionItemCell() : TopicCell("kivUnionItemCell") {}
  ~kivUnionItemCell() override;
  std::string className() const override { return "kivUnionItemCell"; }

  void setUnionOutlets(std::shared_ptr<UILabel> rank, std::shared_ptr<UILabel> level,
                       std::shared_ptr<UIImageView> icon);
  const std::shared_ptr<UILabel>& rankLabel() const { return rankLabel_; }
  const std::shared_ptr<UILabel>& levelLabel() const { return levelLabel_; }
  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }

  void updateUI() override;
  void updateBackground() override;

  // The rank's colour: brown for ranks 1 to 3, else the text colour.
  static UIColor rankColor(const OptString& rank);

 private:
  void cancelIconLoad();

  std::shared_ptr<UILabel> rankLabel_;
  std::shared_ptr<UILabel> levelLabel_;
  std::shared_ptr<UIImageView> iconView_;
  uint64_t iconLoad_ = 0;
};

}  // namespace qimu
