#pragma once
// kivBBSPost: the site's post, with the site's quote formats for replies.
#include <memory>
#include <string>

#include "engine/model/bbs_post.h"

namespace qimu {

class kivBBSPost : public BBSPost {
 public:
  static std::shared_ptr<kivBBSPost> create();

  // The quote block a reply carries: nothing without the poster's name or id. The name is
  // escaped as HTML text, the id for the attribute and the query; the body stays HTML.
  OptString quote() const;
  // "[引用：NAME]\n---------------------\n": the heading the reply editor starts with.
  std::string referContent() const override;
  // The same heading with "\r\n" line ends: removed from the user's text before sending.
  std::string referHideContent() const;

  std::string className() const override { return "kivBBSPost"; }
};

}  // namespace qimu
