/*
 * Runs the exchange of one verification code between the user, the delegate and the site. refrush
 * and submit ask the delegate for a request, startRequest hooks it up and starts it, and
 * requestFinished or requestFailed lets the delegate judge the outcome and records it in the
 * flags, the cookies and the state line. Both steps share request_, so starting one drops the
 * other, and loading_ turns taps away while a step is being set up. Callbacks hold the panel
 * weakly through shared_from_this, so a shared_ptr must own it before controls are connected or a
 * request starts.
 */
#include "engine/login/kw_asc_view.h"

#include <filesystem>

#include "common/app/utility.h"
#include "common/text/nsstring_filter.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"
#include "platform/net/ns_mutable_url_request.h"
#include "platform/ui/interface_files.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/ui_screen.h"
#include "platform/ui/ui_window.h"
#include "platform/web/ui_web_view.h"

namespace qimu {

namespace {

// Time-out of the panel's own requests.
constexpr double kPanelRequestTimeout = 30;
// Delay before a new image is fetched after a refused code.
constexpr double kRefetchDelay = 0.5;

// Hides every image view under the view, at any depth: the web view's shadow images.
void hideGradientBackground(UIView& view) {
  // Image views are hidden, not removed, so the web view's own hierarchy stays as it was.
  for (const UIViewPtr& subview : view.subviews()) {
    if (dynamic_cast<UIImageView*>(subview.get())) subview->setHidden(true);
    hideGradientBackground(*subview);
  }
}

std::shared_ptr<UIButton> panelButton(const std::string& title, const CGRect& frame) {
  auto button = std::make_shared<UIButton>(UIButtonType::Custom, frame);
  button->setTitle(title, UIControlStateNormal);
  // Colour components run from 0 to 1: 143 / 255.0 gives about 0.56. The decimal point matters,
  // since integer division would give 0.
  button->setTitleColor(UIColor::colorWithRed(9 / 255.0, 143 / 255.0, 211 / 255.0, 1),
                        UIControlStateNormal);
  button->setBackgroundColor(UIColor::colorWithWhite(0.95, 1));
  button->layer()->setCornerRadius(4);
  button->layer()->setBorderWidth(1);
  button->layer()->setBorderColor(UIColor::colorWithWhite(0.85, 1));
  button->titleLabel()->setFont(UIFont::systemFontOfSize(15));
  return button;
}

}  // namespace

// Only the views are built here. shared_from_this does not work inside a constructor, so the
// actions have to wait for connectControls.
KWAscView::KWAscView(const CGRect& frame) : UIView(frame) { buildViews(); }

// The delayed refetch is registered under this raw pointer, so it is withdrawn before the object
// goes. Request and web view lose their delegates before they are stopped, so that stopping them
// does not call back into a panel being destroyed.
KWAscView::~KWAscView() {
  cancelled_ = true;
  RunLoop::main().cancelPerforms(this);
  if (request_) request_->clearDelegatesAndCancel();
  if (webView_) {
    webView_->setDelegate({});
    if (webView_->isLoading()) webView_->stopLoading();
  }
}

// The interface file's layout: a dimmed cover, and on it the inner panel with its title, the
// code image beside the button that fetches another, the field, the state line and the two
// buttons.
void KWAscView::buildViews() {
  setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // Centres the inner panel: in the default 320 by 480 frame it starts at x = (320 - 280) / 2 = 20
  // and y = (480 - 196) / 2 = 142. The flexible side margins keep it centred when the panel's
  // width changes later.
  const double left = (bounds().size.width - kPanelWidth) / 2;
  panelView_ = std::make_shared<UIView>(
      CGRectMake(left, (bounds().size.height - kPanelHeight) / 2, kPanelWidth, kPanelHeight));
  panelView_->setBackgroundColor(UIColor::whiteColor());
  panelView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin |
                                  UIViewAutoresizingFlexibleRightMargin);
  addSubview(panelView_);

  titleLabel_ = std::make_shared<UILabel>(CGRectMake(12, 8, 256, 22));
  titleLabel_->setText("请输入图中的验证码");
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
  titleLabel_->setBackgroundColor(UIColor::clearColor());
  panelView_->addSubview(titleLabel_);

  // The rows keep a margin of 12 within the width of 280: the image ends at 162, and the button
  // beside it runs from 172 to 268.
  webView_ = std::make_shared<UIWebView>(CGRectMake(12, 36, 150, 50));
  webView_->setScalesPageToFit(true);
  panelView_->addSubview(webView_);
  refreshButton_ = panelButton("换一张", CGRectMake(172, 36, 96, 50));
  panelView_->addSubview(refreshButton_);

  textField_ = std::make_shared<UITextField>(CGRectMake(12, 94, 256, 32));
  textField_->setBorderStyle(UITextBorderStyle::RoundedRect);
  textField_->setPlaceholder(std::string("验证码"));
  textField_->setFont(UIFont::systemFontOfSize(16));
  textField_->traits().autocorrectionType = UITextAutocorrectionType::No;
  textField_->traits().autocapitalizationType = UITextAutocapitalizationType::None;
  textField_->setReturnKeyType(UIReturnKeyType::Done);
  panelView_->addSubview(textField_);

  stateLabel_ = std::make_shared<UILabel>(CGRectMake(12, 130, 256, 18));
  stateLabel_->setFont(UIFont::systemFontOfSize(12));
  stateLabel_->setTextColor(UIColor::colorWithWhite(0.45, 1));
  stateLabel_->setBackgroundColor(UIColor::clearColor());
  panelView_->addSubview(stateLabel_);

  cancelButton_ = panelButton("取消", CGRectMake(12, 152, 122, 34));
  panelView_->addSubview(cancelButton_);
  submitButton_ = panelButton("提交", CGRectMake(146, 152, 122, 34));
  panelView_->addSubview(submitButton_);
}

// The buttons' actions reach the panel weakly; made once the panel is owned (a panel made by
// frame gets them when it is first placed).
void KWAscView::connectControls() {
  // Both the factories and didMoveToSuperview come here. Without the flag a second pass would add
  // every target again, and one tap would run its step twice.
  if (controlsConnected_) return;
  controlsConnected_ = true;
  std::weak_ptr<Object> weak = shared_from_this();
  auto action = [weak](const char* name, void (KWAscView::*step)(const Value&)) {
    return TargetAction(weak, name, [weak, step](const ObjectPtr&) {
      if (auto self = std::static_pointer_cast<KWAscView>(weak.lock())) ((*self).*step)(Value());
    });
  };
  refreshButton_->addTarget(action("refrush:", &KWAscView::refrush), UIControlEventTouchUpInside);
  submitButton_->addTarget(action("submit:", &KWAscView::submit), UIControlEventTouchUpInside);
  cancelButton_->addTarget(action("cancel:", &KWAscView::cancel), UIControlEventTouchUpInside);
  // The keyboard's return key submits too.
  textField_->addTarget(action("submit:", &KWAscView::submit),
                        UIControlEventEditingDidEndOnExit);
}

std::shared_ptr<KWAscView> KWAscView::makeFromInterfaceFile() {
  auto panel = std::make_shared<KWAscView>();
  panel->connectControls();
  return panel;
}

std::shared_ptr<KWAscView> KWAscView::loadPanel() {
  std::shared_ptr<KWAscView> panel = Utility::loadNib<KWAscView>("KWAscView");
  if (!panel) return nullptr;
  panel->connectControls();
  panel->InitSize();
  return panel;
}

// The panel's own frame is set first, because that can shift the inner panel sideways. On phones
// the inner frame is then read back and only its y is changed, which keeps the new x.
void KWAscView::InitSize() {
  CGRect screen = UIScreen::mainScreen()->bounds();
  screen.origin = CGPoint{0, 0};
  setFrame(screen);
  panelView_->setClipsToBounds(true);
  panelView_->layer()->setCornerRadius(8);
  panelView_->layer()->setBorderWidth(2);
  panelView_->layer()->setBorderColor(UIColor::colorWithRed(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
  if (Utility::isiPhone()) {
    CGRect rect = panelView_->frame();
    rect.origin.y = kPhonePanelTop;
    panelView_->setFrame(rect);
  }
  webView_->setBackgroundColor(UIColor::clearColor());
  webView_->setOpaque(false);
  hideGradientBackground(*webView_);
}

// A negative originY lifts the panel: with host bounds starting at 0, -60 places its top 60 points
// above the host's. The offset is remembered even when no window is found. Without a key window
// the application's first window is used.
void KWAscView::addToHost(double originY) {
  frameOriginY_ = originY;
  std::shared_ptr<UIApplication> application = UIApplication::sharedApplication();
  std::shared_ptr<UIWindow> window = application ? application->keyWindow() : nullptr;
  if (!window) {
    std::vector<std::shared_ptr<UIWindow>> windows = application ? application->windows()
                                                                 : std::vector<std::shared_ptr<UIWindow>>{};
    if (!windows.empty()) window = windows.front();
  }
  if (!window) return;
  UIView* host = window->subviews().empty() ? window.get() : window->subviews().back().get();
  CGRect frame = host->bounds();
  frame.origin.y += originY;
  setFrame(frame);
  host->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
}

// Runs on removal too, when superview() is null. placed_ then turns false, which is how a thread
// polling hasSuperview learns that the panel has gone.
void KWAscView::didMoveToSuperview() {
  placed_ = superview() != nullptr;
  if (placed_) connectControls();
}

// statusText_ and the label are written on the main thread only, so the two stay in step. A call
// from another thread returns before the text has changed.
void KWAscView::setStateText(const std::string& text) {
  if (isMainThread()) {
    statusText_ = text;
    stateLabel_->setText(text);
    return;
  }
  // The state line belongs to the main thread: set there, without waiting.
  std::weak_ptr<Object> weak = shared_from_this();
  dispatchMain([weak, text] {
    if (auto self = std::static_pointer_cast<KWAscView>(weak.lock())) self->setStateText(text);
  });
}

bool KWAscView::isDownloading() const { return request_ && request_->isExecuting(); }

// The blocks are set before the start so that no answer can be missed. They carry the step,
// because one pair of handlers serves both kinds of request, and a panel that has gone away is
// simply skipped.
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
    // A total of 0 means the size is not known, and dividing by it would give no usable progress.
    // Otherwise 50 of 200 bytes is reported as 0.25; the cast to float comes before the division,
    // which would else be cut to 0.
    if (!self || total == 0) return;
    if (auto delegate = self->delegate()) {
      delegate->KWAscViewHandleHTTPRequestProgress(*self, static_cast<float>(done) / total);
    }
  });
  // One request at a time: one still running is dropped unanswered.
  if (request_) request_->clearDelegatesAndCancel();
  request_ = request;
  request->startAsynchronous();
}

// loading_ covers only the set-up, not the download. A tap while an image is still coming
// therefore gets through, and startRequest replaces the running request.
void KWAscView::refrush(const Value&) {
  if (loading_) return;
  loading_ = true;
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  std::shared_ptr<HttpRequest> request =
      owner ? owner->KWAscViewStartHttpRequestEvent(*this, kKWAscViewEventGetCode) : nullptr;
  if (!request) {
    // Without a request the panel cannot go on: it stays busy, so later taps do nothing until
    // it is closed.
    setStateText("不能获得验证信息。");
    return;
  }
  startRequest(Step::UIImage, request);
  loading_ = false;
  // A new image calls for a new code, so an earlier acceptance no longer counts.
  veritySuccess_ = false;
  setStateText("获取验证信息。。。。。。");
}

// An empty field returns before loading_ is set, so the user can type and try again.
void KWAscView::submit(const Value&) {
  if (loading_) return;
  std::optional<std::string> typed = userInputMessage();
  if (!typed || typed->empty()) return;
  loading_ = true;
  submitted_ = typed;
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  // When the delegate needs no check by the site, typing is enough: the panel counts as successful
  // without a request, and its cookies stay those of the image.
  if (owner && !owner->KWAscViewNeedSubmit(*this)) {
    loading_ = false;
    veritySuccess_ = true;
    return;
  }
  std::shared_ptr<HttpRequest> request =
      owner ? owner->KWAscViewStartHttpRequestEvent(*this, kKWAscViewEventSubmit) : nullptr;
  if (!request) {
    setStateText("提交验证信息失败。");
    return;
  }
  startRequest(Step::Submit, request);
  setStateText("提交验证信息。。。");
  loading_ = false;
}

// request_ is let go first, so isDownloading no longer reports this request while the delegate
// judges it. Without a delegate either answer counts as not good.
void KWAscView::requestFinished(Step step, HttpRequest& request) {
  request_.reset();
  std::shared_ptr<KWAscViewHandleDelegate> owner = delegate();
  if (step == Step::UIImage) {
    // Cleared even if the image turns out unusable, so cookies of an earlier image never mix with
    // those of the next.
    cookies_.clear();
    if (owner && owner->KWAscViewHandleGetVerityCodeRequest(*this, request)) {
      setStateText("");
      appendCookies(request);
    }
    loading_ = false;
    return;
  }
  // The cookies of an accepted code join those of its image: two from the image and one from the
  // check leave three.
  if (owner && owner->KWAscViewHandleSubmitVerityCodeRequest(*this, request)) {
    veritySuccess_ = true;
    setStateText("提交验证成功");
    appendCookies(request);
    loading_ = false;
    return;
  }
  veritySuccess_ = false;
  // Must be cleared before the refetch below runs, as refrush does nothing while the panel is
  // busy.
  loading_ = false;
  setStateText("提交验证失败");
  textField_->setText(std::string());
  if (owner && owner->KWAscViewAutoGetCode(*this)) {
    std::weak_ptr<KWAscView> weak = std::static_pointer_cast<KWAscView>(shared_from_this());
    // Registered under this pointer, so cancel and the destructor can withdraw it during the half
    // second of waiting.
    RunLoop::main().performAfter(kRefetchDelay, this, "refrush", [weak] {
      if (auto self = weak.lock()) self->refrush();
    });
  }
}

// Handles requests that ended without an answer to judge; a refused code arrives in
// requestFinished instead. The state text is set before the delegate is told, so a text the
// delegate sets from there on the main thread remains. No new image is fetched from here, but
// clearing loading_ lets the user retry.
void KWAscView::requestFailed(Step step, HttpRequest& request) {
  request_.reset();
  qlog("不能获得验证码。");
  setStateText(step == Step::Submit ? "提交验证信息失败，请重试" : "获取验证信息失败，请重试。");
  if (std::shared_ptr<KWAscViewHandleDelegate> owner = delegate()) {
    owner->KWAscViewHandleRequestError(*this, request, request.error());
  }
  loading_ = false;
  veritySuccess_ = false;
}

// Appends without looking for duplicates: a cookie sent with both the image and the check is
// listed twice, the later one last.
void KWAscView::appendCookies(HttpRequest& request) {
  const std::vector<HttpCookie> answered = request.responseCookies();
  cookies_.insert(cookies_.end(), answered.begin(), answered.end());
}

// Does not take the panel off the screen; whoever shows it has to watch isCancel. The flag is
// never set back, so a cancelled panel stays cancelled.
void KWAscView::cancel(const Value&) {
  cancelled_ = true;
  RunLoop::main().cancelPerforms(this);
  if (request_) {
    request_->clearDelegatesAndCancel();
    request_.reset();
  }
}

std::optional<std::string> KWAscView::userInputMessage() const {
  if (!textField_) return std::nullopt;
  return filterControlString(textField_->text());
}

// The result tells whether the file was written, not whether the web view has shown it. A failure
// to create the folder is ignored here because the write then fails and answers false. Each image
// replaces the previous one under the same name, and the atomic write keeps a half-written file
// from being displayed.
bool KWAscView::loadVerityImageData(const std::optional<Data>& data) {
  if (!data) return false;
  std::error_code ignored;
  std::filesystem::create_directories(AppHome::documentsPath(), ignored);
  std::string path = appendPathComponent(AppHome::documentsPath(), "verityimage.png");
  if (!writeFileAtomically(path, *data)) return false;
  imagePath_ = path;
  if (std::optional<URL> url = URL::parse("file://" + path)) {
    if (webView_->isLoading()) webView_->stopLoading();
    webView_->loadRequest(NSMutableURLRequest(*url));
  }
  return true;
}

// With no base address, relative links in the markup have nothing to resolve against. imagePath_
// keeps naming the last image file.
void KWAscView::loadVerityXMLString(const std::string& markup) {
  if (webView_->isLoading()) webView_->stopLoading();
  webView_->loadHTMLString(markup, std::nullopt);
}

}  // namespace qimu
