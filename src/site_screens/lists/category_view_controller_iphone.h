#pragma once
// CategoryViewController_iPhone: the site's board screen. Eight fixed channels (newest
// replies, newest posts, hot, ...) in place of the board's own, each page fetched by a form
// POST to the site's list endpoint with the board's ids, the channel and the page number,
// two threads per row; a thread listed already is not listed again. Main thread.
#include <string>
#include <utility>

#include "common/collections/ordered_dictionary.h"
#include "screens/lists/category_view_controller.h"

namespace qimu {

class CategoryViewController_iPhone : public CategoryViewController {
 public:
  CategoryViewController_iPhone() = default;
  explicit CategoryViewController_iPhone(std::string nibName)
      : CategoryViewController(std::move(nibName)) {}
  std::string className() const override { return "CategoryViewController_iPhone"; }

  std::string parserClass() override { return "kivTopicParser"; }
  bool needDoubleCell() override { return true; }
  bool isFilterSameItem() override { return true; }
  // The form POST of the channel and the page (the URL itself is not used); nothing without
  // a URL, the area's index or the board.
  std::shared_ptr<HttpRequest> requestFrom(const URL& url) override;
  Array getSectionArray() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  void viewDidLoad() override;

  // Channel title to [subKind, targetDiv], in order.
  const std::shared_ptr<OrderedDictionary>& sectionKey() const { return sectionKey_; }
  const std::pair<std::string, std::string>& currentKey() const { return currentKey_; }

  // The eight channels of a board, in order: title, subKind, targetDiv.
  struct Channel {
    const char* title;
    const char* subKind;
    const char* targetDiv;
  };
  static const std::vector<Channel>& channels();

 private:
  std::shared_ptr<OrderedDictionary> sectionKey_;
  std::pair<std::string, std::string> currentKey_;
};

}  // namespace qimu
