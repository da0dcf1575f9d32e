#pragma once
// kivBBSSearchParser: the web search engine's result page read for the site: results become
// the site's thread entries (kivBBSItem); the engine's host and the main board's host are the
// site's configured hosts.
#include <memory>
#include <string>

#include "engine/parse/baidu_search_topic_parser.h"

namespace qimu {

class kivBBSSearchParser : public BaiduSearchTopicParser {
 public:
  std::string className() const override { return "kivBBSSearchParser"; }

  std::string BBSItemClass() const override { return "kivBBSItem"; }
  std::shared_ptr<BBSItem> newItem() const override;
  std::string searchEngineHost() const override;
  std::string mainBoardHostName() const override;
};

}  // namespace qimu
