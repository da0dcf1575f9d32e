#pragma once
// DownloadViewController: the base of every screen that loads a page (the thread reader, the
// editors, the lists). It is the screens' twin of the engine's DownloadObject: the same
// fields, hooks and rules of building, configuring, restarting and completing its one request
// (PageRequestBase), with its own application-wide restart counter and "response cache
// emptied" mark, shared by all screens and separate from DownloadObject's.
//
// What the screen base adds: currentRequestUserAgentString (the User-Agent a request of the
// screen carries, for the screens that load into a web view themselves) and isPOSTRequest,
// which turns requestFrom into the site's AJAX form POST (its fields are the subclass's to
// add). Destroying the screen releases its request. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/net/page_request_base.h"
#include "kit/kw_progress_view_controller.h"

namespace qimu {

class DownloadViewController : public KWProgressViewController, public PageRequestBase {
 public:
  // `init` / `initWithNibName:bundle:`: both flags NO (InitCommonViewController).
  DownloadViewController() { InitCommonViewController(); }
  explicit DownloadViewController(std::string nibName)
      : KWProgressViewController(std::move(nibName)) {
    InitCommonViewController();
  }
  ~DownloadViewController() override;

  std::string className() const override { return "DownloadViewController"; }

  // The User-Agent a request of this screen carries: none when userPCUserAgent answers NO,
  // else customRequestUserAgent or the desktop agent.
  std::optional<std::string> currentRequestUserAgentString();
  // NO in the base.
  virtual bool isPOSTRequest() { return false; }
  // A GET for the URL; with isPOSTRequest a form POST whose header table is exactly
  // "X-Requested-With", "Content-Type", "Referer" (the second board host) and
  // "Accept-Encoding" = "sdch", compressed responses off.
  std::shared_ptr<HttpRequest> requestFrom(const URL& url) override;

  // The screens' application-wide state (the current context's).
  static PageRequestClassState& classState();

 protected:
  PageRequestClassState& requestClassState() override { return classState(); }
  std::shared_ptr<const void> keepAliveForCallback() override { return weak_from_this().lock(); }
};

}  // namespace qimu
