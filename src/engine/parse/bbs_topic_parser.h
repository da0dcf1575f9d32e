#pragma once
// BBSTopicParser: a topic list (board, hot page, member lists, unions). Every base getter
// answers nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSTopicParser : public BBSHtmlParser {
 public:
  using ItemList = std::vector<std::shared_ptr<BBSItem>>;
  using PicItemList = std::vector<std::shared_ptr<BBSPicItem>>;

  // init: currentPage 1.
  BBSTopicParser();
  std::string className() const override { return "BBSTopicParser"; }

  // The rows of the list.
  virtual std::optional<ItemList> getAllItems();
  virtual std::shared_ptr<BBSLink> getLinkInfo();
  // The picture rows of the list.
  virtual std::optional<PicItemList> getAllPicItems();
  // Clears the cancel flag.
  void startParser() override;
  // The board's sub-boards ({"name", "link"} dictionaries or BBSTopicSub records).
  virtual std::optional<Array> getTopicSubItem();
  virtual std::optional<Array> getThreadTypes();
};

}  // namespace qimu
