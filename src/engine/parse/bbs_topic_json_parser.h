#pragma once
// BBSTopicJSONParser: a topic list delivered as JSON. Every getter answers nothing; a site
// overrides them to read jsonResultObject.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/model/bbs_pic_item.h"
#include "engine/parse/bbs_json_parser.h"

namespace qimu {

class BBSTopicJSONParser : public BBSJSONParser {
 public:
  using ItemList = std::vector<std::shared_ptr<BBSItem>>;
  using PicItemList = std::vector<std::shared_ptr<BBSPicItem>>;

  std::string className() const override { return "BBSTopicJSONParser"; }

  virtual std::optional<ItemList> getAllItems();
  virtual std::shared_ptr<BBSLink> getLinkInfo();
  virtual std::optional<PicItemList> getAllPicItems();
  virtual std::optional<Array> getTopicSubItem();
  virtual std::optional<Array> getThreadTypes();
};

}  // namespace qimu
