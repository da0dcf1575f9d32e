/*
 * Shows the topics of a single board and turns the sub-boards and thread types found in its parsed
 * page into selectable channels. The board is handed over before the view loads, since loading
 * takes the address and title from it. Parsing fills one array of name and link entries; the
 * strip's titles are read from it, and a chosen index leads back into it for the address to load
 * next. Toggling the favourite mark can also reach same-named boards in the settings' area tree.
 */
#include "screens/lists/category_view_controller.h"

#include "engine/app/settings.h"
#include "engine/model/bbs_topic_sub.h"
#include "platform/ui/ui_navigation_item.h"
#include "platform/ui/ui_table_view.h"
#include "engine/app/favourite_boards.h"

namespace qimu {

namespace {

bool isNamedLink(const Value& entry) {
  const Dictionary* fields = entry.dictionary();
  return fields && fields->contains("name") && fields->contains("link");
}

}  // namespace

void CategoryViewController::viewDidLoad() {
  setContentSizeForViewInPopover(CGSizeMake(320, 660));
  if (topic_) {
    setTopicURL(topic_->link);
    setTitle(topic_->name);
  }
  TopicViewController::viewDidLoad();
  if (topic_) navigationItem()->setTitle(topic_->name);
}

OptString CategoryViewController::navTitleViewText() {
  return topic_ ? topic_->name : std::nullopt;
}

void CategoryViewController::favorChanged(const ObjectPtr&) {
  if (!topic_) return;
  // Has to run first: the loop below copies the mark that this call has just flipped.
  toggleFavouriteBoard(topic_, area_);
  if (hotTopic_) {
    // The same-named board of each area of the tree takes the same mark.
    if (std::optional<BBSAreaList> areas = Settings::defaultSetting()->bbsArray()) {
      for (const BBSAreaPtr& group : *areas) {
        if (!group || !group->list) continue;
        for (const BBSTopicPtr& board : *group->list) {
          // The search stops at the first match in an area, then goes on with the next area.
          if (board && board->name == topic_->name) {
            board->favor = topic_->favor;
            break;
          }
        }
      }
    }
  }
  updateFavorButtonState();
}

Array CategoryViewController::getSectionArray() {
  // The names keep the order of sectionArray_, whose entries are all dictionaries, so position n
  // here is the index didSelecteChannel looks up.
  Array names;
  for (const Value& entry : sectionArray_) {
    if (const Dictionary* fields = entry.dictionary()) names.push_back(fields->get("name"));
  }
  return names;
}

void CategoryViewController::restartChannel() {
  cleanContents();
  if (tableView()) tableView()->reloadData();
  scheduleStartLoading(kChannelLoadDelay);
}

void CategoryViewController::didSelecteChannel(ChannelView&, long index) {
  if (index < 0 || static_cast<size_t>(index) >= sectionArray_.size()) return;
  const Dictionary* fields = sectionArray_[static_cast<size_t>(index)].dictionary();
  if (const std::string* link = fields ? fields->get("link").string() : nullptr) setTopicURL(*link);
  restartChannel();
}

void CategoryViewController::doSupTopicParse(BBSTopicParser& parser) {
  // Once sub-boards have been found, later parses leave the channels as they are.
  if (subTopics_ && !subTopics_->empty()) return;
  subTopics_ = parser.getTopicSubItem();
  sectionArray_.clear();
  if (subTopics_) {
    for (const Value& entry : *subTopics_) {
      if (isNamedLink(entry)) sectionArray_.push_back(entry);
    }
  }
  if (!subThreadTypes_ || subThreadTypes_->empty()) {
    subThreadTypes_ = parser.getThreadTypes();
    if (subThreadTypes_) {
      for (const Value& entry : *subThreadTypes_) {
        if (isNamedLink(entry)) {
          sectionArray_.push_back(entry);
        } else if (auto sub = entry.objectAs<BBSTopicSub>(); sub && sub->name && sub->link) {
          // Typed entries are rewritten as dictionaries because getSectionArray and
          // didSelecteChannel read nothing else.
          sectionArray_.push_back(Value(Dictionary{{"link", Value(*sub->link)},
                                                   {"name", Value(*sub->name)}}));
        }
      }
    }
  }
  loadSection();
}

}  // namespace qimu
