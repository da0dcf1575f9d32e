#pragma once
// kivPostThreadParser: the site's new-topic form page ("/subject/add" on the main board
// host). It reads the hidden fields of the form: the editor area's "sid" and "inframe", and
// the submit link's "currformid" and "fmtoken" that the site's new-topic sender posts back.
// Without a body every getter answers nothing.
#include <optional>
#include <string>

#include "engine/parse/bbs_post_thread_parser.h"

namespace qimu {

class kivPostThreadParser : public BBSPostThreadParser {
 public:
  std::string className() const override { return "kivPostThreadParser"; }

  // The thread address behind the only-author button ("gzbtn"/"btn_klz" with
  // "qvyrefer=true"), without "?only=1&qvyrefer=true", made absolute on the main board.
  OptString getPostThreadLink() override;
  // Nothing.
  std::shared_ptr<BBSItem> getPostItem() override;
  // {"sid", "inframe"} from the inputs of the editor area (a div of class "bjqarea"), each
  // when an input carries it with a value; nothing without the area or inputs.
  std::optional<Dictionary> getPostThreadParams() override;
  // {"currformid", "fmtoken"} of the submit link; nothing without that link.
  std::optional<Dictionary> postThreadParams();
};

}  // namespace qimu
