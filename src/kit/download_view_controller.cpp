/*
 * Supplies what a page-loading screen does differently from PageRequestBase: where its shared
 * state lives, which User-Agent it reports and how its request is built. requestFrom asks
 * isPOSTRequest on each call and leaves the work to the base when the answer is false.
 */
#include "kit/download_view_controller.h"

#include "engine/net/kw_mutable_url_request.h"
#include "kit/kit_hosts.h"
#include "platform/foundation/app_context.h"

namespace qimu {
namespace {

// The context looks state up by type, so this wrapper gives the screens an entry distinct from any
// other PageRequestClassState.
struct ScreenRequestState {
  PageRequestClassState state;
};

}  // namespace

PageRequestClassState& DownloadViewController::classState() {
  return AppContext::current().state<ScreenRequestState>().state;
}

DownloadViewController::~DownloadViewController() { releaseRequest(); }

std::optional<std::string> DownloadViewController::currentRequestUserAgentString() {
  if (!userPCUserAgent()) return std::nullopt;
  std::optional<std::string> agent = customRequestUserAgent();
  return agent ? *agent : KWMutableURLRequest::PCUserAgent();
}

std::shared_ptr<HttpRequest> DownloadViewController::requestFrom(const URL& url) {
  if (!isPOSTRequest()) return PageRequestBase::requestFrom(url);
  std::shared_ptr<HttpRequest> request = HttpRequest::requestWithURL(url);
  request->setRequestHeaders(Dictionary{
      {"X-Requested-With", Value("XMLHttpRequest")},
      {"Content-Type", Value("application/x-www-form-urlencoded")},
      {"Referer", Value("http://" + kit_hosts::secondBoardHost())},
      {"Accept-Encoding", Value("sdch")},
  });
  request->setRequestMethod("POST");
  request->setAllowCompressedResponse(false);
  return request;
}

}  // namespace qimu
