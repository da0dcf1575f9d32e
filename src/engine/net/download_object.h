#pragma once
// DownloadObject: the page-request base of the engine's objects that are not screens (the
// search scopes derive from it). It owns one request at a time and shapes it through the hooks
// of PageRequestBase; a subclass overrides only the hooks that differ. Its restart counter and
// its "response cache emptied" mark are shared by every DownloadObject and are separate from
// the screens' request base. Destroying it releases its request (a running load is cancelled).
#include <memory>
#include <string>

#include "engine/net/page_request_base.h"
#include "platform/foundation/object.h"

namespace qimu {

class DownloadObject : public Object, public PageRequestBase {
 public:
  // init: both flags NO (InitCommonViewController).
  DownloadObject() { InitCommonViewController(); }
  static std::shared_ptr<DownloadObject> create() { return std::make_shared<DownloadObject>(); }
  ~DownloadObject() override = default;

  std::string className() const override { return "DownloadObject"; }

  // The application-wide state of this base (the current context's).
  static PageRequestClassState& classState();

 protected:
  PageRequestClassState& requestClassState() override { return classState(); }
  std::shared_ptr<const void> keepAliveForCallback() override { return weak_from_this().lock(); }
};

}  // namespace qimu
