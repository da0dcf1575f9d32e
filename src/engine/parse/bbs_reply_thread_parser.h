#pragma once
// BBSReplyThreadParser: the reply-page parser class; it declares nothing of its own.
#include <string>

#include "engine/parse/bbs_html_parser.h"

namespace qimu {

class BBSReplyThreadParser : public BBSHtmlParser {
 public:
  std::string className() const override { return "BBSReplyThreadParser"; }
};

}  // namespace qimu
