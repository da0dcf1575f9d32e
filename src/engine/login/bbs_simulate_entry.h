#pragma once
// The entry to the hidden web-view replay: loading a page the way a browser would (with a
// given User-Agent and cookies, a filter over the page's own loads) and getting back the
// cookies the page set. The replay itself belongs to the web view; it installs itself here.
// Until it does, the account's replay requests do nothing and its cancel has nothing to stop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/record_coding.h"
#include "platform/net/http_cookie.h"

namespace qimu {

class BBSSimulateReplay {
 public:
  using Filter = std::function<bool(const std::string& url)>;
  using Completion = std::function<void(const std::optional<std::vector<HttpCookie>>& cookies)>;

  virtual ~BBSSimulateReplay() = default;
  // Loads the address (main thread); the completion gets the page's cookies, or nothing.
  virtual void simulateRequst(const OptString& url,
                              const std::optional<std::vector<HttpCookie>>& cookies,
                              const OptString& userAgent, Filter filter, Completion block) = 0;
  // Stops a running replay; its completion is never called.
  virtual void cancel() = 0;

  // The replay singleton; null until the web view installs one.
  static std::shared_ptr<BBSSimulateReplay> shareSimuate();
  static void setShareSimuate(std::shared_ptr<BBSSimulateReplay> replay);
};

}  // namespace qimu
