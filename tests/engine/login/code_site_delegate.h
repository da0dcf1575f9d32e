#pragma once
// The hooks of a verification-code panel's delegate against the test site: the image comes
// from kCodeImageUrl, the typed code goes to kCodeCheckUrl as the body of a POST, and the
// site's answer "ok" accepts it. `Base` is the delegate type served (an account, or a plain
// panel delegate); `events` counts the events the panel asked a request for.
#include <map>
#include <memory>

#include "engine/login/kw_asc_view.h"
#include "platform/net/http_request.h"

namespace qimu::testing {

inline constexpr char kCodeImageUrl[] = "http://captcha.example.com/image";
inline constexpr char kCodeCheckUrl[] = "http://bbs.example.com/check";

template <class Base>
class CodeSiteDelegate : public Base {
 public:
  std::shared_ptr<HttpRequest> KWAscViewStartHttpRequestEvent(KWAscView& panel,
                                                              int event) override {
    ++events[event];
    if (event == kKWAscViewEventGetCode) {
      return HttpRequest::requestWithURL(*URL::parse(kCodeImageUrl));
    }
    if (event != kKWAscViewEventSubmit) return nullptr;
    auto request = HttpRequest::requestWithURL(*URL::parse(kCodeCheckUrl));
    request->setPostBody(dataFromString(panel.userInputMessage().value_or("")));
    return request;
  }
  bool KWAscViewHandleGetVerityCodeRequest(KWAscView& panel, HttpRequest& request) override {
    return panel.loadVerityImageData(request.responseData());
  }
  bool KWAscViewHandleSubmitVerityCodeRequest(KWAscView&, HttpRequest& request) override {
    return request.responseString() == "ok";
  }

  std::map<int, int> events;
};

}  // namespace qimu::testing
