#pragma once
// BBSSearchParser: a search result page. Every base getter answers nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSSearchParser : public BBSHtmlParser {
 public:
  using ItemList = std::vector<std::shared_ptr<BBSItem>>;

  std::string className() const override { return "BBSSearchParser"; }

  // The result summary text.
  virtual OptString searchResultInformation();
  // The results, as thread entries.
  virtual std::optional<ItemList> searchResultList();
  // The result pages.
  virtual std::optional<Array> searchResultPages();
  virtual std::shared_ptr<BBSLink> getLinkInfo();
  // The page's error text when the search failed.
  virtual OptString getErrorInfo();
  virtual std::optional<Array> getTopicSubItem();
  virtual std::optional<Array> getThreadTypes();
};

}  // namespace qimu
