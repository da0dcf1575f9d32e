#pragma once
// FavorViewController_iPhone: the site's favourites and history, the class of the tab "书签":
// it names the two channels. Main thread.
#include <string>

#include "screens/lists/favor_view_controller.h"

namespace qimu {

class FavorViewController_iPhone : public FavorViewController {
 public:
  static constexpr char kHistoryTitle[] = "历史记录";
  static constexpr char kFavouritesTitle[] = "我的收藏";

  FavorViewController_iPhone() = default;
  explicit FavorViewController_iPhone(std::string nibName)
      : FavorViewController(std::move(nibName)) {}
  std::string className() const override { return "FavorViewController_iPhone"; }

  Array topSectionScrollViewItems() override {
    return {Value(kHistoryTitle), Value(kFavouritesTitle)};
  }
};

}  // namespace qimu
