#pragma once
// RoadRequest: one page fetched through the engine's page-request base and waited for on the
// main loop, the way the demo walks the engine while the screens are not there. It answers
// the request hooks as the thread reader and the topic lists do: "Accept-Encoding" "sdch" with
// compressed responses off, the login session's cookies (the settings' requestUseCustomCookies;
// nothing when nobody is logged in, so the shared cookie store serves) and the response's
// cookies dropped. Everything else (60 s time-out, desktop User-Agent, cache policy, restarts)
// is the base's. Hold it by a shared_ptr; main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/download_object.h"
#include "platform/foundation/data.h"

namespace qimu {

class RoadRequest : public DownloadObject {
 public:
  // Loads `address` and runs the main loop until the load ends. The body of a 200 answer, or
  // nothing with `error` saying why (no request, a failure or time-out, another status, an
  // empty body).
  SharedData fetch(const std::string& address, std::string& error);
  // The address the last load ended at (after redirects).
  const std::string& finalURL() const { return finalURL_; }

  bool isSetRequestAcceptEncodingSDCH() override { return true; }
  std::optional<std::vector<HttpCookie>> requestUseCustomCookies() override;
  void responseRequestCookies(const std::vector<HttpCookie>& /*cookies*/) override {}
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;

 private:
  bool done_ = false;
  SharedData body_;
  std::string error_;
  std::string finalURL_;
};

}  // namespace qimu
