#pragma once
// UnionAreaTopicViewController: the tab "联盟": the site's union ranking, one union per row.
// A row's button keeps the union among the user's unions of the group "联盟"; a tapped row
// opens the union's threads. Main thread.
#include <string>

#include "screens/lists/area_topic_view_controller.h"

namespace qimu {

class UnionAreaTopicViewController : public AreaTopicViewController {
 public:
  static constexpr char kRankingTitle[] = "联盟排行榜";

  UnionAreaTopicViewController() = default;
  explicit UnionAreaTopicViewController(std::string nibName)
      : AreaTopicViewController(std::move(nibName)) {}
  std::string className() const override { return "UnionAreaTopicViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The settings' weather switch.
  bool hasWeather() override;
  bool hasPostThread() override { return true; }
  std::string itemCellClass() override { return "kivUnionItemCell"; }
  std::string parserClass() override { return "kivUnionTopicParser"; }
  std::shared_ptr<CategoryViewController> getCategoryController() override;
  using TopicViewController::normalCellHeight;
  double normalCellHeight(const NSIndexPath& indexPath) override {
    (void)indexPath;
    return kRowHeight;
  }

  // The union host's ranking page.
  static std::string rankingURL();
};

}  // namespace qimu
