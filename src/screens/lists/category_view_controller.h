#pragma once
// CategoryViewController: the topic list of one board: its favourite toggle, the board the
// write button hands to the new-topic composer, the list cache, and channels built from the
// board's sub-boards and thread types. Created from the interface file "TopicViewController"
// and pushed by the board list and the area screens. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_area.h"
#include "engine/model/bbs_topic.h"
#include "screens/lists/topic_view_controller.h"

namespace qimu {

class CategoryViewController : public TopicViewController {
 public:
  // Seconds after a channel is chosen before its first page is fetched.
  static constexpr double kChannelLoadDelay = 0.1;

  CategoryViewController() = default;
  explicit CategoryViewController(std::string nibName) : TopicViewController(std::move(nibName)) {}
  std::string className() const override { return "CategoryViewController"; }

  const BBSTopicPtr& topic() const { return topic_; }
  void setTopic(BBSTopicPtr topic) { topic_ = std::move(topic); }
  const BBSAreaPtr& area() const { return area_; }
  void setArea(BBSAreaPtr area) { area_ = std::move(area); }
  bool hotTopic() const { return hotTopic_; }
  void setHotTopic(bool hot) { hotTopic_ = hot; }
  const std::optional<Array>& subTopics() const { return subTopics_; }
  const std::optional<Array>& subThreadTypes() const { return subThreadTypes_; }
  const Array& sectionArray() const { return sectionArray_; }

  // ---- Hooks ----
  bool needCacheTopic() override { return true; }
  OptString navTitleViewText() override;
  bool haveFavorBtn() override { return true; }
  bool isFavor() override { return topic_ && topic_->favor; }
  // Flips the board's mark, stores it among the favourite boards (saved), re-picks the image.
  void favorChanged(const ObjectPtr& sender) override;
  ObjectPtr postThreadObject() override { return topic_; }
  Array getSectionArray() override;
  void didSelecteChannel(ChannelView& channelView, long index) override;
  void doSupTopicParse(BBSTopicParser& parser) override;

  void viewDidLoad() override;

 protected:
  // Empties the list and fetches the first page again 0.1 s later.
  void restartChannel();

 private:
  BBSTopicPtr topic_;
  BBSAreaPtr area_;
  bool hotTopic_ = false;
  std::optional<Array> subTopics_;
  std::optional<Array> subThreadTypes_;
  Array sectionArray_;
};

}  // namespace qimu
