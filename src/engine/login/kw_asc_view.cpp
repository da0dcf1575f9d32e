#include "engine/login/kw_asc_view.h"

#include <filesystem>

#include "common/text/nsstring_filter.h"
#include "common/app/utility.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/ui/interface_files.h"

namespace qimu {

QIMU_REGISTER_CLASS(KWAscView, "KWAscView", "");
// The headless panel; the forum screens' own panel registers this file first when it exists.
QIMU_REGISTER_INTERFACE_FILE("KWAscView",
                             [] { return std::vector<ObjectPtr>{std::make_shared<KWAscView>()}; });

namespace {

// Time-out of the panel's own requests.
constexpr double kPanelRequestTimeout = 30;
// Delay before a new image is fetched after a refused code.
constexpr double kRefetchDelay = 0.5;

}  // namespace

std::shared_ptr<KWAscView> KWAscView::loadPanel() {
  return Utility::loadNib<KWAscView>("KWAscView");
}

void KWAscView::startRequest(Step step, const std::shared_ptr<HttpRequest>& request) {
  request->setTimeOutSeconds(kPanelRequestTimeout);
  std::weak_ptr<KWAscView> weak = std::static_pointer_cast<KWAscView>(shared_from_this());
  request->setCompletionBlock([weak, step](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFinished(step, r);
  });
  request->setFailedBlock([weak, step](HttpRequest& r) {
    if (auto self = weak.lock()) self->requestFailed(step, r);
  });
  request->setDownloadProgressBlock([weak](HttpRequest&, uint64_t done, uint64_t total) {
    auto self = weak.lock();
    if (!self || total == 0) return;
    if (auto delegate = self->delegate()) {
      delegate->KWAscViewHandleHTTPRequestProgress(*self, static_cast<float>(done) / total);
    }
  });
  request_ = request;
  request->startAsynchronous();
}

void KWAscView::refrush(const Value&) {
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  std::shared_ptr<HttpRequest> request =
      owner ? owner->KWAscViewStartHttpRequestEvent(*this, kKWAscViewEventGetCode) : nullptr;
  if (!request) {
    statusText_ = "不能获得验证信息。";
    return;
  }
  if (request_) request_->clearDelegatesAndCancel();
  startRequest(Step::UIImage, request);
  veritySuccess_ = false;
  submitted_.reset();
  statusText_ = "获取验证信息。。。。。。";
}

void KWAscView::submit(const Value&) {
  if (request_ && request_->isExecuting()) return;
  const std::optional<std::string>& typed = textField_.text();
  if (!typed || typed->empty()) return;
  submitted_ = typed;
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  if (owner && !owner->KWAscViewNeedSubmit(*this)) {
    veritySuccess_ = true;
    return;
  }
  std::shared_ptr<HttpRequest> request =
      owner ? owner->KWAscViewStartHttpRequestEvent(*this, kKWAscViewEventSubmit) : nullptr;
  if (!request) {
    statusText_ = "提交验证信息失败。";
    return;
  }
  startRequest(Step::Submit, request);
  statusText_ = "提交验证信息。。。";
}

void KWAscView::requestFinished(Step step, HttpRequest& request) {
  request_.reset();
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  if (step == Step::UIImage) {
    cookies_.clear();
    if (owner && owner->KWAscViewHandleGetVerityCodeRequest(*this, request)) {
      statusText_.clear();
      cookies_ = request.responseCookies();
    }
    return;
  }
  if (owner && owner->KWAscViewHandleSubmitVerityCodeRequest(*this, request)) {
    veritySuccess_ = true;
    statusText_ = "提交验证成功";
    cookies_ = request.responseCookies();
    return;
  }
  veritySuccess_ = false;
  statusText_ = "提交验证失败";
  textField_.setText(std::string());
  if (owner && owner->KWAscViewAutoGetCode(*this)) {
    std::weak_ptr<KWAscView> weak = std::static_pointer_cast<KWAscView>(shared_from_this());
    RunLoop::main().performAfter(kRefetchDelay, this, "refrush", [weak] {
      if (auto self = weak.lock()) self->refrush();
    });
  }
}

void KWAscView::requestFailed(Step step, HttpRequest& request) {
  request_.reset();
  statusText_ = step == Step::Submit ? "提交验证信息失败，请重试" : "获取验证信息失败，请重试。";
  if (std::shared_ptr<KWAscViewHandleDelegate> owner = delegate()) {
    owner->KWAscViewHandleRequestError(*this, request, request.error());
  }
  veritySuccess_ = false;
}

void KWAscView::cancel(const Value&) {
  cancelled_ = true;
  RunLoop::main().cancelPerforms(this);
  if (request_) {
    request_->clearDelegatesAndCancel();
    request_.reset();
  }
}

std::optional<std::string> KWAscView::userInputMessage() const {
  const std::optional<std::string>& typed = textField_.text();
  if (!typed) return std::nullopt;
  return filterAllWarningString(*typed);
}

bool KWAscView::loadVerityImageData(const std::optional<Data>& data) {
  if (!data) return false;
  std::error_code ignored;
  std::filesystem::create_directories(AppHome::documentsPath(), ignored);
  std::string path = AppHome::documentsPath() + "/verityimage.png";
  if (!writeFileAtomically(path, *data)) return false;
  imagePath_ = path;
  return true;
}

}  // namespace qimu
