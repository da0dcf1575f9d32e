#pragma once
// BBSPostThreadParser: the new-topic form page. Every base getter answers nothing.
#include <memory>
#include <optional>
#include <string>

#include "engine/model/bbs_item.h"
#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSPostThreadParser : public BBSHtmlParser {
 public:
  std::string className() const override { return "BBSPostThreadParser"; }

  // The address of the new-topic page.
  virtual OptString getPostThreadLink();
  // An item for the page.
  virtual std::shared_ptr<BBSItem> getPostItem();
  // The hidden fields of the new-topic form.
  virtual std::optional<Dictionary> getPostThreadParams();
};

}  // namespace qimu
