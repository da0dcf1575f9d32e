#pragma once
// kivBBSCustomParser: the two account pages the site's account class fetches itself: the
// passport host's answer to the login form (the member's id and name, or the form's error
// message) and the member's union home page (the unions the member belongs to). Made with
// initWithGBKData on the login answer, with initWithHTMLString (or initWithHTMLData) on the
// union page. Without a body every getter answers nothing. Usable from the login thread:
// nothing mutable is shared between parsers.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse/bbs_html_parser.h"
#include "site/model/kiv_union_bbs_topic.h"

namespace qimu {

class kivBBSCustomParser : public BBSHtmlParser {
 public:
  using UnionList = std::vector<std::shared_ptr<kivUnionBBSTopic>>;

  std::string className() const override { return "kivBBSCustomParser"; }

  // {"uid", "name"}, each only when found; nothing when neither is.
  std::optional<Dictionary> getLoginUserInfo();
  // The whole text of the login form's error message; nothing without one.
  OptString getLoginErrorMessage();
  // The member's unions (favourites, each with its id, name, badge, level and member count);
  // nothing when there is none.
  std::optional<UnionList> userUnionList();
};

}  // namespace qimu
