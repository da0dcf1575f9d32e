#include "platform/web/ui_web_view.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/http_request.h"
#include "platform/net/post_resource_hosts.h"
#include "platform/ui/ui_pasteboard.h"
#include "platform/web/web_content_extent.h"
#include "platform/web/web_script.h"

namespace qimu {

namespace {

// Redirects a page may take before it fails.
constexpr int kMaxRedirects = 16;

Error loadError(const char* domain, long code, const std::string& description, const URL& url) {
  Error e = Error::withDescription(domain, code, description);
  e.userInfo.set(kNSURLErrorFailingURLStringErrorKey, Value(url.absoluteString()));
  return e;
}

Error cancelledError(const URL& url) {
  return loadError(kNSURLErrorDomain, kNSURLErrorCancelled, "cancelled", url);
}

// The web view's error for a failed exchange of the HTTP client.
Error errorForTransfer(const Error& transfer, const URL& url) {
  if (transfer.domain == kHTTPRequestErrorDomain) {
    switch (transfer.code) {
      case kHttpRequestTimedOutError:
        return loadError(kNSURLErrorDomain, kNSURLErrorTimedOut, "The request timed out.", url);
      case kHttpConnectionFailureError:
        return loadError(kNSURLErrorDomain, kNSURLErrorCannotConnectToHost,
                         "Could not connect to the server.", url);
      case kHttpRequestCancelledError: return cancelledError(url);
      case kHttpTooMuchRedirectionError:
        return loadError(kNSURLErrorDomain, kNSURLErrorHTTPTooManyRedirects,
                         "too many HTTP redirects", url);
      case kHttpUnableToCreateRequestError:
        return loadError(kNSURLErrorDomain, kNSURLErrorBadURL, "bad URL", url);
      default: break;
    }
  }
  return loadError(kNSURLErrorDomain, kNSURLErrorUnknown, transfer.localizedDescription(), url);
}

// "text/html; charset=GBK" -> "GBK".
std::string charsetOf(const std::string& contentType) {
  std::string l = asciiLowercase(contentType);
  size_t at = l.find("charset=");
  if (at == std::string::npos) return "";
  std::string c = contentType.substr(at + 8);
  c.erase(std::remove(c.begin(), c.end(), '"'), c.end());
  size_t end = c.find_first_of("; ");
  return end == std::string::npos ? c : c.substr(0, end);
}

std::string mimeOf(const std::string& contentType, const URL& url) {
  std::string l = asciiLowercase(contentType);
  size_t semi = l.find(';');
  if (semi != std::string::npos) l.resize(semi);
  while (!l.empty() && l.back() == ' ') l.pop_back();
  if (!l.empty()) return l;
  std::string ext = asciiLowercase(url.pathExtension());
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "css") return "text/css";
  if (ext == "js") return "application/javascript";
  if (ext == "html" || ext == "htm") return "text/html";
  return "application/octet-stream";
}

// A picture opened as the page shows alone, as a browser shows it: a document holding the
// picture itself (a data address, so nothing more is fetched). SVG stays a document of its own.
bool isWebViewPictureType(const std::string& mime) {
  return mime.rfind("image/", 0) == 0 && mime != "image/svg+xml";
}
std::string webViewPictureDocument(const std::string& mime, const Data& bytes) {
  return "<html><head><meta name=\"viewport\" content=\"width=device-width\"></head>"
         "<body style=\"margin:0\"><img alt=\"\" src=\"data:" + mime + ";base64," +
         base64Encode(bytes) + "\"></body></html>";
}

// The file path of a file URL (percent escapes decoded).
std::string filePath(const URL& url) {
  std::string path = url.path(), out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

// The largest file the web view reads, as the largest page it takes over the network.
constexpr uint64_t kWebViewFileBytes = kDefaultMaximumBodyBytes;

// Whether `url` is on the host and port `page` came from over http.
bool isOnWebViewPageHost(const URL& url, const URL& page) {
  return page.isHTTP() && url.scheme() == page.scheme() && url.host() == page.host() &&
         url.effectivePort() == page.effectivePort();
}

// Whether a part of `page` (a picture, script, sheet or frame) may be fetched from `url`. The
// page's markup may be a post's, or that of a page a post links to, which must not make the
// application read this machine's files or fetch from this machine or the networks it is on:
// a file is a part only of a page that is a file itself (the bundle's), and over http a part
// comes from the site's hosts or public addresses; a page that came from this machine or its
// networks (one a person opened there) keeps its own parts. Data addresses need nothing.
bool isWebViewPartFetchable(const URL& url, const URL& page) {
  if (url.scheme() == "file") return page.scheme() == "file";
  if (!url.isHTTP() || isFetchableForAPost(url)) return true;
  return isOnWebViewPageHost(url, page);
}

// Whether fetching the part `url` of `page` connects only to public addresses (whatever its
// host's name resolves to): every part but those of a page opened on this machine or its
// networks from the page's own host.
bool webViewPartNeedsPublicAddress(const URL& url, const URL& page) {
  return !(isOnWebViewPageHost(url, page) && !isFetchableForAPost(page));
}

// Whether the page shown (`page`, none before the first) may open `target` by a link, a
// window or its script: a file only from a page that is a file itself (the bundle's).
bool isWebViewPageNavigationAllowed(const URL& target, const std::optional<NSMutableURLRequest>& page) {
  if (target.scheme() != "file" || (page && page->URLValue().scheme() == "file")) return true;
  qlog("web view: a page from the network opens no file: " + target.absoluteString());
  return false;
}

// The bytes of a file the web view shows or a bundle page names: a regular file of a bounded
// size (nothing that could keep the main thread waiting, a FIFO or a device), and for a part
// one inside the bundle.
Result<Data> readWebViewFile(const URL& url, bool isPart) {
  std::string path = filePath(url);
  if (isPart) {
    // Where the path leads, links followed, must lie inside the bundle.
    std::error_code realFailed, bundleFailed;
    const std::filesystem::path real = std::filesystem::canonical(path, realFailed);
    const std::filesystem::path bundle = std::filesystem::canonical(Bundle::main().resourcePath(), bundleFailed);
    if (realFailed || bundleFailed) {
      return Error::withDescription(kNSURLErrorDomain, kNSURLErrorFileDoesNotExist,
                                    path + ": " + (realFailed ? realFailed : bundleFailed).message());
    }
    if (std::mismatch(bundle.begin(), bundle.end(), real.begin(), real.end()).first != bundle.end()) {
      return Error::withDescription(kNSURLErrorDomain, kNSURLErrorNoPermissionsToReadFile,
                                    path + ": a bundle page reads only the bundle's files");
    }
    path = real.string();
  }
  return FileManager::defaultManager().contentsOfRegularFileAtPath(path, kWebViewFileBytes);
}

}  // namespace

std::shared_ptr<UIWebView> UIWebView::initWithFrame(CGRect frame) {
  return std::make_shared<UIWebView>(frame);
}

UIWebView::UIWebView(const CGRect& frame) : UIView(frame), document_(WebDocument::blank()) {
  const CGRect b = bounds();
  scroll_ = std::make_shared<UIScrollView>(b);
  scroll_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  scroll_->setBackgroundColor(UIColor::clearColor());
  // The gradient shadows above, below and beside the page, seen when it is pulled past an end.
  const CGRect shadows[] = {
      CGRectMake(0, -kPageShadowSize, b.size.width, kPageShadowSize),
      CGRectMake(0, b.size.height, b.size.width, kPageShadowSize),
      CGRectMake(-kPageShadowSize, 0, kPageShadowSize, b.size.height),
      CGRectMake(b.size.width, 0, kPageShadowSize, b.size.height),
  };
  const UIViewAutoresizing masks[] = {
      UIViewAutoresizingFlexibleWidth,
      UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin,
      UIViewAutoresizingFlexibleHeight,
      UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleLeftMargin,
  };
  for (size_t i = 0; i < 4; ++i) {
    auto shadow = std::make_shared<UIImageView>(shadows[i]);
    shadow->setAutoresizingMask(masks[i]);
    scroll_->addSubview(shadow);
  }
  addSubview(scroll_);
}

UIWebView::~UIWebView() {
  for (auto& r : running_) r->clearDelegatesAndCancel();
  RunLoop::main().cancelPerforms(this);
}

std::weak_ptr<UIWebView> UIWebView::weakSelf() {
  return std::static_pointer_cast<UIWebView>(shared_from_this());
}

void UIWebView::dumpAttributes(std::vector<std::string>& out) const {
  UIView::dumpAttributes(out);
  if (request_) out.push_back("url=\"" + request_->URLValue().absoluteString() + "\"");
  if (isLoading()) out.push_back("loading");
}

std::string UIWebView::registeredUserAgent() {
  if (auto agent = UserDefaults::standard().stringForKey("UserAgent"); agent && !agent->empty()) {
    return *agent;
  }
  return kWebViewBuiltInUserAgent;
}

// ---- Navigation ----

void UIWebView::loadHTMLString(const std::string& html, const std::optional<URL>& baseURL) {
  NSMutableURLRequest request(baseURL ? *baseURL : *URL::parse("about:blank"));
  navigate(std::move(request), UIWebViewNavigationType::Other, HistoryMode::Push, html);
}

void UIWebView::loadRequest(const NSMutableURLRequest& request) {
  navigate(request, UIWebViewNavigationType::Other, HistoryMode::Push, std::nullopt);
}

void UIWebView::clickLink(std::string_view href, std::optional<size_t> linkIndex) {
  auto url = document_->resolve(href);
  if (!url || !isWebViewPageNavigationAllowed(*url, request_)) return;
  WebElement link;
  if (linkIndex) {
    const std::vector<WebElement> links = document_->elementsForXPath("//a[@href]");
    if (*linkIndex < links.size() &&
        document_->attribute(links[*linkIndex], "href") == std::optional<std::string>(href)) {
      link = links[*linkIndex];
    }
  }
  // Named while the delegate decides; the document stays alive (and the handle valid) till then.
  std::shared_ptr<WebDocument> keep = document_;
  clickedLink_ = link;
  struct ForgetClickedLink {
    WebElement& link;
    ~ForgetClickedLink() { link = WebElement(); }
  } forget{clickedLink_};
  // A link to a place on this page moves no page.
  if (url->hasFragment() && request_ &&
      url->withoutFragment() == request_->URLValue().withoutFragment()) {
    if (auto d = delegate()) d->webView(*this, requestFor(*url), UIWebViewNavigationType::LinkClicked);
    return;
  }
  navigate(requestFor(*url), UIWebViewNavigationType::LinkClicked, HistoryMode::Push, std::nullopt);
}

void UIWebView::openWindow(std::string_view href) {
  auto url = document_->resolve(href);
  if (!url || !isWebViewPageNavigationAllowed(*url, request_)) return;
  navigate(requestFor(*url), UIWebViewNavigationType::Other, HistoryMode::Push, std::nullopt);
}

NSMutableURLRequest UIWebView::requestFor(const URL& url) const {
  NSMutableURLRequest request(url);
  // The page that asks goes along as the referrer, as browsers send it.
  if (request_ && request_->URLValue().isHTTP()) {
    request.setValue(request_->URLValue().withoutFragment().absoluteString(), "Referer");
  }
  return request;
}

void UIWebView::reload() {
  if (history_.empty()) return;
  const HistoryEntry& entry = history_[historyIndex_];
  const auto type = entry.request.HTTPMethod() == "POST" ? UIWebViewNavigationType::FormResubmitted
                                                         : UIWebViewNavigationType::Reload;
  navigate(entry.request, type, HistoryMode::Replace, entry.html, historyIndex_);
}

void UIWebView::goBack() {
  if (!canGoBack()) return;
  const HistoryEntry& entry = history_[historyIndex_ - 1];
  navigate(entry.request, UIWebViewNavigationType::BackForward, HistoryMode::Move, entry.html,
           historyIndex_ - 1);
}

void UIWebView::goForward() {
  if (!canGoForward()) return;
  const HistoryEntry& entry = history_[historyIndex_ + 1];
  navigate(entry.request, UIWebViewNavigationType::BackForward, HistoryMode::Move, entry.html,
           historyIndex_ + 1);
}

bool UIWebView::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }

bool UIWebView::canGoForward() const {
  return !history_.empty() && historyIndex_ + 1 < history_.size();
}

bool UIWebView::isLoading() const { return pending_ > 0; }

std::optional<NSMutableURLRequest> UIWebView::request() const {
  return loadingRequest_ ? loadingRequest_ : request_;
}

void UIWebView::navigate(NSMutableURLRequest request, UIWebViewNavigationType type,
                         HistoryMode mode, std::optional<std::string> html, size_t historyIndex) {
  request.setMainDocumentURL(request.URLValue());
  if (auto d = delegate()) {
    if (!d->webView(*this, request, type)) return;
  }
  interrupt();
  const uint64_t generation = generation_;
  loadingRequest_ = std::move(request);
  loadingHTML_ = std::move(html);
  loadingMode_ = mode;
  loadingIndex_ = historyIndex;
  pending_ = 1;
  mainParts_ = 1;
  started_ = false;
  std::weak_ptr<UIWebView> weak = weakSelf();
  RunLoop::main().performAfter(0, this, "load", [weak, generation] {
    if (auto self = weak.lock()) self->startMain(generation);
  });
}

void UIWebView::stopLoading() { interrupt(); }

void UIWebView::interrupt() {
  const bool wasLoading = pending_ > 0;
  const bool wasStarted = started_;
  const URL url = loadingRequest_ ? loadingRequest_->URLValue() : URL();
  ++generation_;
  for (auto& r : running_) r->clearDelegatesAndCancel();
  running_.clear();
  RunLoop::main().cancelPerforms(this, "load");
  pending_ = 0;
  mainParts_ = 0;
  started_ = false;
  loadingRequest_.reset();
  loadingHTML_.reset();
  // A load the delegate saw start hears that it was cancelled, on a later turn.
  if (wasLoading && wasStarted) {
    std::weak_ptr<UIWebView> weak = weakSelf();
    RunLoop::main().performAfter(0, this, "cancelled", [weak, url] {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate()) d->webView(*self, cancelledError(url));
    });
  }
}

void UIWebView::startMain(uint64_t generation) {
  if (stale(generation) || !loadingRequest_) return;
  started_ = true;
  if (auto d = delegate()) d->webViewDidStartLoad(*this);
  if (stale(generation)) return;
  const URL url = loadingRequest_->URLValue();
  std::weak_ptr<UIWebView> weak = weakSelf();
  if (loadingHTML_) {
    Data bytes(loadingHTML_->begin(), loadingHTML_->end());
    mainArrived(generation, std::nullopt, std::move(bytes), "text/html; charset=UTF-8", url);
    return;
  }
  fetch(generation, *loadingRequest_, 0, true,
        [weak, generation](std::optional<Error> error, Data body, std::string contentType,
                           URL finalURL) {
          if (auto self = weak.lock()) {
            self->mainArrived(generation, std::move(error), std::move(body), contentType, finalURL);
          }
        });
}

void UIWebView::fetch(uint64_t generation, NSMutableURLRequest request, int hops, bool isMain,
                      std::function<void(std::optional<Error>, Data, std::string, URL)> done) {
  const URL url = request.URLValue();
  const std::string scheme = url.scheme();
  std::weak_ptr<UIWebView> weak = weakSelf();
  // Answers that need no network still arrive on a later turn.
  auto later = [weak, generation, done](std::optional<Error> error, Data body, std::string type,
                                        URL at) {
    RunLoop::main().performAfter(0, weak.lock().get(), "load",
                                 [weak, generation, done, error, body, type, at] {
                                   auto self = weak.lock();
                                   if (!self || self->stale(generation)) return;
                                   done(error, body, type, at);
                                 });
  };
  if (url.absoluteString() == "about:blank") {
    later(std::nullopt, Data(), "text/html", url);
    return;
  }
  if (scheme == "file") {
    // A page from the network never leads to a file, by a redirect or as a part.
    if (hops > 0 || (!isMain && !isWebViewPartFetchable(url, request.mainDocumentURL()))) {
      later(loadError(kNSURLErrorDomain, kNSURLErrorNoPermissionsToReadFile,
                      "A page from the network reads no file.", url),
            Data(), "", url);
      return;
    }
    auto bytes = readWebViewFile(url, !isMain);
    if (!bytes) {
      qlog("web view: file not read: " + bytes.error().localizedDescription());
      later(loadError(kNSURLErrorDomain, kNSURLErrorFileDoesNotExist,
                      "The requested URL was not found on this server.", url),
            Data(), "", url);
    } else {
      later(std::nullopt, std::move(*bytes), mimeOf("", url), url);
    }
    return;
  }
  if (scheme != "http" && scheme != "https") {
    later(loadError(kNSURLErrorDomain, kNSURLErrorUnsupportedURL, "unsupported URL", url), Data(),
          "", url);
    return;
  }
  // A part's redirect is a fetch of the page's too.
  if (!isMain && !isWebViewPartFetchable(url, request.mainDocumentURL())) {
    later(loadError(kNSURLErrorDomain, kNSURLErrorCannotConnectToHost,
                    "Could not connect to the server.", url),
          Data(), "", url);
    return;
  }
  auto http = HttpRequest::requestWithURL(url);
  http->setPublicAddressesOnly(!isMain && webViewPartNeedsPublicAddress(url, request.mainDocumentURL()));
  http->setRequestMethod(request.HTTPMethod());
  if (!request.HTTPBody().empty()) http->setPostBody(request.HTTPBody());
  for (const auto& [name, value] : request.allHTTPHeaderFields().entries()) {
    http->addRequestHeader(name, value.stringValue());
  }
  if (!request.valueForHTTPHeaderField("User-Agent")) {
    http->addRequestHeader("User-Agent", registeredUserAgent());
  }
  http->setTimeOutSeconds(request.timeoutInterval() > 0 ? request.timeoutInterval() : 60);
  http->setShouldRedirect(false);
  const bool handleCookies = request.HTTPShouldHandleCookies();
  // With cookie handling off only a "Cookie" header set by hand goes out; what the page sets
  // is kept in the shared store all the same, as the browser engine keeps it.
  http->setUseCookiePersistence(handleCookies);
  if (!handleCookies) http->setRequestCookies({});
  std::weak_ptr<HttpRequest> weakHttp = http;
  auto finished = [weak, weakHttp, generation, request, hops, isMain, done, handleCookies,
                   url](HttpRequest& r) {
    auto self = weak.lock();
    if (!self || self->stale(generation)) return;
    std::erase_if(self->running_, [&](const auto& p) { return p.get() == &r; });
    if (auto error = r.error()) {
      done(errorForTransfer(*error, url), Data(), "", url);
      return;
    }
    if (!handleCookies) HttpCookieStorage::sharedStorage().setCookies(r.responseCookies(), url);
    const int status = r.responseStatusCode();
    auto location = r.responseHeader("Location");
    if (status >= 300 && status < 400 && status != 304 && location) {
      auto next = URL::parse(*location, url);
      if (!next) next = URL::parseEscapingInvalid(*location);
      if (!next || hops >= kMaxRedirects) {
        done(loadError(kNSURLErrorDomain, kNSURLErrorHTTPTooManyRedirects,
                       "too many HTTP redirects", url),
             Data(), "", url);
        return;
      }
      NSMutableURLRequest hop = request;
      hop.setURL(*next);
      hop.setMainDocumentURL(isMain ? *next : request.mainDocumentURL());
      if (status == 303 || ((status == 301 || status == 302) && request.HTTPMethod() == "POST")) {
        hop.setHTTPMethod("GET");
        hop.setHTTPBody(Data());
      }
      if (isMain) {
        // A redirect of the page is a navigation of its own, asked of the delegate.
        if (auto d = self->delegate()) {
          if (!d->webView(*self, hop, UIWebViewNavigationType::Other)) {
            done(loadError(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                           "Frame load interrupted", *next),
                 Data(), "", *next);
            return;
          }
          if (self->stale(generation)) return;
        }
        self->loadingRequest_ = hop;
      }
      self->fetch(generation, hop, hops + 1, isMain, done);
      return;
    }
    done(std::nullopt, r.responseData(), r.responseHeader("Content-Type").value_or(""), url);
  };
  http->setCompletionBlock(finished);
  http->setFailedBlock(finished);
  running_.push_back(http);
  http->startAsynchronous();
}

void UIWebView::mainArrived(uint64_t generation, std::optional<Error> error, Data body,
                            const std::string& contentType, const URL& finalURL) {
  if (stale(generation)) return;
  if (error) {
    partEnded(generation, false, std::move(error));
    return;
  }
  const URL documentURL =
      loadingHTML_ && loadingRequest_->URLValue().absoluteString() == "about:blank" ? URL()
                                                                                     : finalURL;
  // Counted on from the last document's edits, so the version never goes back.
  contentChanges_ += document_->changeCount() + 1;
  const std::string mime = mimeOf(contentType, finalURL);
  document_ = !loadingHTML_ && isWebViewPictureType(mime)
                  ? WebDocument::parseString(webViewPictureDocument(mime, body), documentURL)
                  : WebDocument::parse(body, charsetOf(contentType), documentURL);
  geometry_.clear();
  extentMeasure_ = {};
  resources_.clear();
  selectedText_.clear();
  selectionMarkup_.clear();
  selectionImages_.clear();
  scroll_->setContentOffset({0, 0});
  commitHistory();
  startSubresources(generation);
}

void UIWebView::commitHistory() {
  HistoryEntry entry{*loadingRequest_, loadingHTML_};
  switch (loadingMode_) {
    case HistoryMode::Push:
      if (!history_.empty()) history_.resize(historyIndex_ + 1);
      history_.push_back(std::move(entry));
      historyIndex_ = history_.size() - 1;
      break;
    case HistoryMode::Replace:
      if (historyIndex_ < history_.size()) history_[historyIndex_] = std::move(entry);
      break;
    case HistoryMode::Move:
      if (loadingIndex_ < history_.size()) historyIndex_ = loadingIndex_;
      break;
  }
  request_ = loadingRequest_;
}

void UIWebView::startSubresources(uint64_t generation) {
  const URL page = request_->URLValue();
  for (const WebSubresource& sub : document_->subresources()) {
    // A data address carries its content: nothing to fetch.
    if (sub.url.scheme() == "data") continue;
    if (!isWebViewPartFetchable(sub.url, page)) continue;
    NSMutableURLRequest subRequest(sub.url);
    subRequest.setMainDocumentURL(page);
    if (page.isHTTP()) subRequest.setValue(page.withoutFragment().absoluteString(), "Referer");
    if (auto d = delegate()) {
      if (!d->webView(*this, subRequest, UIWebViewNavigationType::Other)) continue;
      if (stale(generation)) return;
    }
    const bool isFrame = sub.kind == WebSubresource::Kind::Frame;
    ++pending_;
    if (!isFrame) ++mainParts_;
    if (isFrame) {
      if (auto d = delegate()) d->webViewDidStartLoad(*this);
      if (stale(generation)) return;
    }
    std::weak_ptr<UIWebView> weak = weakSelf();
    fetch(generation, subRequest, 0, false,
          [weak, generation, isFrame](std::optional<Error> error, Data body,
                                      std::string contentType, URL at) {
            auto self = weak.lock();
            if (!self || self->stale(generation)) return;
            if (!error) {
              self->resources_.push_back({at, mimeOf(contentType, at), std::move(body)});
              ++self->contentChanges_;
            }
            // A picture or script that fails is no failure of the page.
            self->partEnded(generation, isFrame, isFrame ? std::move(error) : std::nullopt);
          });
  }
  // The document itself is in; the page finishes once its pictures, scripts and sheets are.
  partEnded(generation, false, std::nullopt);
}

void UIWebView::partEnded(uint64_t generation, bool isFrame, std::optional<Error> error) {
  if (stale(generation)) return;
  if (pending_ > 0) --pending_;
  if (!isFrame && error) {
    // The page itself failed: nothing of it stays loading.
    for (auto& r : running_) r->clearDelegatesAndCancel();
    running_.clear();
    pending_ = 0;
    mainParts_ = 0;
    loadingRequest_.reset();
    loadingHTML_.reset();
    started_ = false;
    if (auto d = delegate()) d->webView(*this, *error);
    return;
  }
  bool report = isFrame;
  if (!isFrame && mainParts_ > 0) report = --mainParts_ == 0;
  if (pending_ == 0) {
    loadingRequest_.reset();
    loadingHTML_.reset();
    started_ = false;
  }
  if (!report) return;
  if (auto d = delegate()) {
    if (error) {
      d->webView(*this, *error);
    } else {
      d->webViewDidFinishLoad(*this);
    }
  }
}

// ---- The page ----

std::string UIWebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
  return evaluate(script, WebElement());
}

bool UIWebView::runClickHandler(size_t index, std::string_view handler) {
  const std::vector<WebElement> handled = document_->elementsForXPath("//*[@onclick]");
  if (index >= handled.size()) return false;
  const WebElement element = handled[index];
  if (document_->attribute(element, "onclick") != std::optional<std::string>(handler)) return false;
  evaluate(handler, element);
  return true;
}

std::string UIWebView::evaluate(std::string_view script, WebElement self) {
  WebScriptEnvironment env;
  env.self = self;
  env.document = document_.get();
  env.geometry = &geometry_;
  env.scroll = scroll_.get();
  env.selectedText = selectedText_;
  env.userAgent = registeredUserAgent();
  std::vector<std::pair<NSMutableURLRequest, UIWebViewNavigationType>> opened;
  env.navigate = [&](const NSMutableURLRequest& r, UIWebViewNavigationType type) {
    opened.emplace_back(r, type);
  };
  // The document stays alive through the evaluation even if a navigation replaces it.
  std::shared_ptr<WebDocument> keep = document_;
  const uint64_t changesBefore = document_->changeCount();
  // The page's size follows an edit only once the browser showing it has reported one (no
  // statement sets it): until then there is nothing to scale, and nothing is measured.
  const bool sizeKnown = scroll_->contentSize().height > 0;
  const double extentBefore = sizeKnown ? contentExtent() : 0;
  std::string answer = WebScript::evaluate(script, env);
  if (sizeKnown && keep == document_ && document_->changeCount() != changesBefore) {
    followContentChange(extentBefore, contentExtent());
  }
  for (auto& [r, type] : opened) {
    if (!isWebViewPageNavigationAllowed(r.URLValue(), request_)) continue;
    NSMutableURLRequest request = r;
    if (request_ && request_->URLValue().isHTTP() && !request.valueForHTTPHeaderField("Referer")) {
      request.setValue(request_->URLValue().withoutFragment().absoluteString(), "Referer");
    }
    navigate(std::move(request), type, HistoryMode::Push, std::nullopt);
  }
  return answer;
}

double UIWebView::contentExtent() {
  const double width = scroll_->bounds().size.width;
  ExtentMeasure& m = extentMeasure_;
  if (m.document != document_.get() || m.changes != document_->changeCount() || m.width != width) {
    m = ExtentMeasure{document_.get(), document_->changeCount(), width,
                      estimatedContentExtent(*document_, geometry_, width)};
  }
  return m.extent;
}

void UIWebView::followContentChange(double extentBefore, double extentAfter) {
  // The page's size as last known (the browser showing it reports it), grown or shrunk with
  // the content; unknown until then.
  const CGSize known = scroll_->contentSize();
  if (!(known.height > 0) || !(extentBefore > 0)) return;
  const double height = known.height * extentAfter / extentBefore;
  const CGSize viewSize = scroll_->bounds().size;
  scroll_->setContentSize(CGSize{known.width, std::max(height, viewSize.height)});
  // A page that no longer reaches where it is scrolled to shows its end, as a browser's does.
  const CGPoint offset = scroll_->contentOffset();
  const double lastTop = std::max(0.0, height - viewSize.height);
  if (offset.y > lastTop) scroll_->setContentOffset(CGPoint{offset.x, lastTop});
}

std::optional<WebResource> UIWebView::resource(const URL& url) const {
  for (const auto& r : resources_) {
    if (r.url == url) return r;
  }
  return std::nullopt;
}

// ---- Selection ----

void UIWebView::setSelectedText(std::string text) {
  selectedText_ = std::move(text);
  selectionMarkup_.clear();
  selectionImages_.clear();
}

void UIWebView::selectElements(std::string_view xpath) {
  selectedText_.clear();
  selectionMarkup_.clear();
  selectionImages_.clear();
  for (WebElement e : document_->elementsForXPath(xpath)) {
    selectedText_ += document_->textContent(e);
    selectionMarkup_ += document_->outerHTML(e);
    if (document_->tagName(e) == "img") {
      if (auto src = document_->attribute(e, "src")) selectionImages_.push_back(*src);
    }
  }
  // Pictures inside the selected elements.
  const std::string inner = std::string(xpath) + "//img";
  for (const std::string& src : document_->valuesForXPath(inner + "/@src")) {
    selectionImages_.push_back(src);
  }
}

bool UIWebView::copy() {
  std::vector<Dictionary> items = selectionPasteboardItems();
  if (items.empty()) return false;
  UIPasteboard::generalPasteboard().setItems(std::move(items));
  return true;
}

namespace {
constexpr std::string_view kCopyAction = "copy:";
}  // namespace

bool UIWebView::respondsToAction(std::string_view action) const {
  return action == kCopyAction || UIView::respondsToAction(action);
}

bool UIWebView::performAction(std::string_view action, const ObjectPtr& sender) {
  if (action == kCopyAction) return copy();
  return UIView::performAction(action, sender);
}

bool UIWebView::canPerformAction(std::string_view action, const ObjectPtr& sender) const {
  if (action == kCopyAction) return !selectedText_.empty();
  return UIView::canPerformAction(action, sender);
}

std::vector<Dictionary> UIWebView::selectionPasteboardItems() const {
  if (selectedText_.empty() && selectionMarkup_.empty()) return {};
  Dictionary item;
  item.set("public.utf8-plain-text", Value(selectedText_));
  Dictionary main;
  const std::string markup = selectionMarkup_.empty() ? selectedText_ : selectionMarkup_;
  main.set("WebResourceData", Value(Data(markup.begin(), markup.end())));
  main.set("WebResourceMIMEType", Value(std::string("text/html")));
  main.set("WebResourceTextEncodingName", Value(std::string("UTF-8")));
  main.set("WebResourceURL", Value(request_ ? request_->URLValue().absoluteString() : ""));
  Dictionary archive;
  archive.set("WebMainResource", Value(main));
  Array subresources;
  for (const std::string& src : selectionImages_) {
    auto url = document_->resolve(src);
    if (!url) continue;
    auto loaded = resource(*url);
    if (!loaded) continue;
    Dictionary sub;
    sub.set("WebResourceData", Value(loaded->data));
    sub.set("WebResourceMIMEType", Value(loaded->mimeType));
    sub.set("WebResourceURL", Value(url->absoluteString()));
    subresources.push_back(Value(sub));
  }
  if (!subresources.empty()) archive.set("WebSubresources", Value(subresources));
  if (auto data = propertyListXMLData(Value(archive))) {
    item.set("Apple Web Archive pasteboard type", Value(*data));
  }
  return {item};
}

// ---- Snapshot ----

std::string UIWebView::snapshotHTML(const std::function<void(WebDocument&)>& adjust) const {
  auto copy = WebDocument::parseString(document_->serialize(), document_->documentURL());
  WebElement head = copy->head();
  if (!head) {
    head = copy->createElement("head");
    copy->prependChild(copy->documentElement(), head);
  }
  // Loaded style sheets and scripts go inline, so the file needs nothing but its pictures.
  for (WebElement link : copy->getElementsByTagName("link")) {
    auto rel = asciiLowercase(copy->attribute(link, "rel").value_or(""));
    auto href = copy->attribute(link, "href");
    if (rel.find("stylesheet") == std::string::npos || !href) continue;
    auto url = copy->resolve(*href);
    auto loaded = url ? resource(*url) : std::nullopt;
    if (!loaded) continue;
    WebElement style = copy->createElement("style");
    copy->setTextContent(style, std::string(loaded->data.begin(), loaded->data.end()));
    copy->insertBefore(style, link);
    copy->remove(link);
  }
  for (WebElement script : copy->getElementsByTagName("script")) {
    auto src = copy->attribute(script, "src");
    if (!src) continue;
    auto url = copy->resolve(*src);
    auto loaded = url ? resource(*url) : std::nullopt;
    if (!loaded) continue;
    copy->removeAttribute(script, "src");
    copy->setTextContent(script, std::string(loaded->data.begin(), loaded->data.end()));
  }
  // The text is UTF-8 now, whatever the page's charset was.
  for (WebElement meta : copy->getElementsByTagName("meta")) {
    if (copy->attribute(meta, "charset") ||
        asciiLowercase(copy->attribute(meta, "http-equiv").value_or("")) == "content-type") {
      copy->remove(meta);
    }
  }
  WebElement charset = copy->createElement("meta");
  copy->setAttribute(charset, "charset", "utf-8");
  // The page's address, so that its links and pictures resolve as they did.
  const URL base = document_->baseURL();
  if (!base.isEmpty() && (base.isHTTP() || base.scheme() == "file")) {
    for (WebElement old : copy->getElementsByTagName("base")) copy->remove(old);
    WebElement baseElement = copy->createElement("base");
    copy->setAttribute(baseElement, "href", base.absoluteString());
    copy->prependChild(head, baseElement);
  }
  copy->prependChild(head, charset);
  if (adjust) adjust(*copy);
  std::string html = copy->serialize();
  copy->collectGarbage();
  return html;
}

Result<void> UIWebView::snapshot(const std::string& path) const {
  std::string html = snapshotHTML();
  return writeFileAtomically(path, Data(html.begin(), html.end()));
}

}  // namespace qimu
