#pragma once
// RootViewController: the home tab "热帖". The hot threads of the main board's front page, a
// picture carousel above them that the title button shows and hides, and the in-site search
// through the web search engine's advanced search restricted to the main board's host, in four
// scopes (全部, 标题, 一周, 一月) unless the scopes file holds others. Search requests carry the
// front page as Referer. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "screens/search/search_topic_view_controller.h"

namespace qimu {

class RootViewController : public SearchTopicViewController {
 public:
  static constexpr char kTitle[] = "溪鸣热帖";

  RootViewController() = default;
  explicit RootViewController(std::string nibName) : SearchTopicViewController(std::move(nibName)) {}
  ~RootViewController() override;
  std::string className() const override { return "RootViewController"; }

  // The main board's front page (the hot list, and the search requests' Referer).
  static std::string frontPageURL();
  // The result page format of the web search engine for one scope.
  static std::string searchFormat(const std::string& lm, const std::string& q5);
  // 全部, 标题, 一周, 一月.
  static std::vector<SPScopePtr> defaultScopes();

  // ---- Hooks ----
  void loadCacheScopes() override;
  bool hasWeather() override;
  bool hasPostThread() override { return true; }
  OptString navTitleViewText() override { return std::string(kTitle); }
  bool needDoubleCell() override { return false; }
  // Only while the carousel is switched on and there are pictures.
  bool needTopPicCell() override;
  std::string parserClass() override { return "kivHotTopicParser"; }
  std::string searchParserClass() override { return "kivBBSSearchParser"; }
  std::string searchCellClass() override { return "kivSearchCell"; }
  void customConfigSearchRequest(HttpRequest& request, Dictionary& requestHead) override;

  // The title button's action: shows or hides the carousel (not while loading, and only with
  // pictures).
  void revertSection(const ObjectPtr& sender);
  bool carouselShown() const { return carouselShown_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

 private:
  bool carouselShown_ = false;
};

}  // namespace qimu
