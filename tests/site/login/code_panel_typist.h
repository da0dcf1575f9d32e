#pragma once
// typeWrongThenRightCode(panel, typed): one turn of a person at the sample site's code panel,
// for a repeating timer to call. Once the panel shows an image and waits for no request, it
// types a wrong code the first time and the site's code the second, and submits it; `typed`
// counts the codes sent, and after two it does nothing.
#include <string>

#include "engine/login/kw_asc_view.h"
#include "sample-site/member_endpoints.h"

namespace qimu::testing {

inline void typeWrongThenRightCode(const KWAscViewPtr& panel, int& typed) {
  // The status line is empty while an image is shown.
  if (!panel || !panel->imagePath() || panel->currentRequest() || typed == 2) return;
  if (!panel->statusText().empty()) return;
  panel->mTextField().setText(typed == 0 ? std::string("zzzz")
                                         : std::string(sample::kSampleCaptchaCode));
  ++typed;
  panel->submit();
}

}  // namespace qimu::testing
