#pragma once
// UIWebView: the platform's web view, headless. A view of its own (frame, subviews, the view
// tree), it holds a real document (WebDocument), loads
// pages from strings, files and the network (through the HTTP client), asks its delegate
// before every load, tells it when loads start, finish and fail, keeps a back/forward list,
// and answers the script statements of WebScript against its document. What depends on
// layout comes from its geometry source. Its first subview is the page scroller, a scroll
// view the size of the web view, holding the page's shadow image views at its edges (what
// callers hide to take away the gradient shown past the page's ends).
//
// Loads never end inside the call that starts them: start, finish and failure reach the
// delegate on later turns of the main run loop. A page's own loads (pictures, scripts, style
// sheets, frames) are each asked of the delegate (navigation type Other) before they go out;
// a frame has its own start/finish pair, so one page can give several. isLoading() is true
// while any load of the page is out. Everything runs on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/net/ns_mutable_url_request.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_image_view.h"
#include "platform/ui/selectable_content.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_view.h"
#include "platform/web/ui_web_view_navigation_type.h"
#include "platform/web/web_document.h"
#include "platform/web/web_geometry.h"

namespace qimu {

class UIWebView;
class HttpRequest;

// The web view's load errors.
inline constexpr char kNSURLErrorDomain[] = "NSURLErrorDomain";
inline constexpr char kWebKitErrorDomain[] = "WebKitErrorDomain";
enum : long {
  kNSURLErrorUnknown = -1,
  kNSURLErrorCancelled = -999,
  kNSURLErrorBadURL = -1000,
  kNSURLErrorTimedOut = -1001,
  kNSURLErrorUnsupportedURL = -1002,
  kNSURLErrorCannotConnectToHost = -1004,
  kNSURLErrorHTTPTooManyRedirects = -1007,
  kNSURLErrorFileDoesNotExist = -1100,
  kNSURLErrorNoPermissionsToReadFile = -1102,
  // WebKitErrorDomain: a load the delegate refused part way (a redirect).
  kWebKitErrorFrameLoadInterrupted = 102,
};
// The user-info key of the address that failed.
inline constexpr char kNSURLErrorFailingURLStringErrorKey[] = "NSErrorFailingURLStringKey";

// The agent the web views send when no "UserAgent" is registered in the user defaults.
inline constexpr char kWebViewBuiltInUserAgent[] =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 8_0 like Mac OS X) AppleWebKit/600.1.4 (KHTML, like "
    "Gecko) Mobile/12A365";

class UIWebViewDelegate {
 public:
  virtual ~UIWebViewDelegate() = default;
  // webView:shouldStartLoadWithRequest:navigationType: (YES by default).
  virtual bool webView(UIWebView&, const NSMutableURLRequest&, UIWebViewNavigationType) {
    return true;
  }
  virtual void webViewDidStartLoad(UIWebView&) {}
  virtual void webViewDidFinishLoad(UIWebView&) {}
  // webView:didFailLoadWithError:
  virtual void webView(UIWebView&, const Error&) {}
};

// A resource the page loaded (a picture, script, style sheet or frame document).
struct WebResource {
  URL url;
  std::string mimeType;
  Data data;
};

class UIWebView : public UIView, public SelectableContent {
 public:
  // Held by a std::shared_ptr (loads reach back to the view through it).
  explicit UIWebView(const CGRect& frame = CGRectZero);
  static std::shared_ptr<UIWebView> initWithFrame(CGRect frame);
  ~UIWebView() override;

  std::string className() const override { return "UIWebView"; }
  // The page's address and whether it is loading, for the view-tree dump.
  void dumpAttributes(std::vector<std::string>& out) const override;

  std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<UIWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Loading ----
  // Shows the HTML (UTF-8); links resolve against `baseURL`.
  void loadHTMLString(const std::string& html, const std::optional<URL>& baseURL);
  // Loads the page: method, headers and body as given; the request's cookie setting says
  // whether the shared store's cookies go out; the registered agent unless the request sets
  // "User-Agent". http, https, file and about:blank addresses load.
  void loadRequest(const NSMutableURLRequest& request);
  // Stops every load of the page; a load that was running fails with -999.
  void stopLoading();
  void reload();
  void goBack();
  void goForward();
  bool canGoBack() const;
  bool canGoForward() const;
  bool isLoading() const;
  // The request of the page shown (or being loaded); nothing before the first load.
  std::optional<NSMutableURLRequest> request() const;

  // ---- The page ----
  std::string stringByEvaluatingJavaScriptFromString(std::string_view script);
  // The document shown (an empty page before the first load).
  const std::shared_ptr<WebDocument>& document() const { return document_; }
  // What the page loaded, by address; nothing when it was not loaded.
  std::optional<WebResource> resource(const URL& url) const;
  // Layout answers (tests and the display set them).
  WebGeometry& geometry() { return geometry_; }
  // The page scroller.
  UIScrollView& scrollView() { return *scroll_; }
  // The depth of the shadow image views at the page scroller's edges.
  static constexpr double kPageShadowSize = 10;

  // What a person does on the page: a tap on a link (navigation type LinkClicked), a page
  // opening a window (Other), both with the address as the page writes it. `linkIndex`, when
  // the caller knows it, is the tapped link's place among the page's links (elements "a"
  // with an "href", in document order), so that the delegate can tell which link it was
  // (clickedLink()).
  void clickLink(std::string_view href, std::optional<size_t> linkIndex = std::nullopt);
  void openWindow(std::string_view href);
  // While the delegate is asked about a tapped link's navigation: the link element tapped,
  // when the tap named it (and it still reads the tapped address); null otherwise.
  WebElement clickedLink() const { return clickedLink_; }
  // A tap on an element of the page that has a click handler ("onclick"): the `index`-th
  // such element in document order, whose handler reads `handler` where the page is shown.
  // The handler runs as the page's statements do (`this` names the element). Nothing runs
  // when the document holds no such element there (it changed meanwhile); answers whether
  // the handler ran.
  bool runClickHandler(size_t index, std::string_view handler);

  // ---- Selection ----
  // The selected text (what "window.getSelection().toString()" answers).
  const std::string& selectedText() const { return selectedText_; }
  void setSelectedText(std::string text);
  // A person's selection on the page (the touch injection's): the selected text.
  void selectContent(const std::string& text) override { setSelectedText(text); }
  // Selects the elements an XPath expression names: their text becomes the selected text and
  // their markup (pictures included) the selection that copy() archives.
  void selectElements(std::string_view xpath);
  // The selection as the pasteboard receives it from the copy command: an item holding
  // "public.utf8-plain-text" (the text) and "Apple Web Archive pasteboard type" (a property
  // list: the selection's markup as "WebMainResource" and its loaded pictures as
  // "WebSubresources", each with "WebResourceData", "WebResourceMIMEType" and
  // "WebResourceURL"). Empty without a selection.
  std::vector<Dictionary> selectionPasteboardItems() const;
  // The copy command ("copy:"): writes those items to the general pasteboard. It can be
  // performed only while something is selected; copy() answers whether it wrote.
  bool copy();
  bool respondsToAction(std::string_view action) const override;
  bool performAction(std::string_view action, const ObjectPtr& sender) override;
  bool canPerformAction(std::string_view action, const ObjectPtr& sender) const override;

  // ---- Settings of the platform's web view (kept and readable) ----
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool v) { scalesPageToFit_ = v; }
  bool keyboardDisplayRequiresUserAction() const { return keyboardRequiresAction_; }
  void setKeyboardDisplayRequiresUserAction(bool v) { keyboardRequiresAction_ = v; }
  bool allowsInlineMediaPlayback() const { return inlineMedia_; }
  void setAllowsInlineMediaPlayback(bool v) { inlineMedia_ = v; }
  bool suppressesIncrementalRendering() const { return suppressIncremental_; }
  void setSuppressesIncrementalRendering(bool v) { suppressIncremental_ = v; }
  // Data detector types (0: none).
  unsigned dataDetectorTypes() const { return dataDetectors_; }
  void setDataDetectorTypes(unsigned v) { dataDetectors_ = v; }

  // ---- Snapshot ----
  // The page as a browser would show it, in one self-contained UTF-8 HTML text: the page's
  // base address kept as <base href>, its loaded style sheets and scripts put inline.
  // `adjust`, when given, changes that copy of the page last (the page itself is untouched).
  std::string snapshotHTML(const std::function<void(WebDocument&)>& adjust = {}) const;
  // Writes snapshotHTML() to the file (atomically), or answers why it cannot.
  Result<void> snapshot(const std::string& path) const;
  // Grows whenever what snapshotHTML() shows may have changed (a new document, a style sheet
  // or script arriving, an edit of the document), so that a caller re-takes the snapshot
  // only then.
  uint64_t contentVersion() const { return contentChanges_ + document_->changeCount(); }

  // The agent the web views send: the registered "UserAgent", else the built-in one.
  static std::string registeredUserAgent();

 private:
  struct HistoryEntry {
    NSMutableURLRequest request;
    std::optional<std::string> html;
  };
  enum class HistoryMode { Push, Replace, Move };

  std::weak_ptr<UIWebView> weakSelf();
  // Runs the statements against the document; `self` is what `this` names in them.
  std::string evaluate(std::string_view script, WebElement self);
  // The statements changed the document: the page scroller's size follows the content's
  // (web_content_extent.h), and an offset past the page's new end comes back to it.
  void followContentChange(double extentBefore, double extentAfter);
  // The document's estimated extent, measured again only when it or the width changed.
  double contentExtent();
  // A navigation of the main frame: asks the delegate, then loads.
  void navigate(NSMutableURLRequest request, UIWebViewNavigationType type, HistoryMode mode,
                std::optional<std::string> html, size_t historyIndex = 0);
  // Ends the running page load (if any) and reports it cancelled on a later turn.
  void interrupt();
  void startMain(uint64_t generation);
  void fetch(uint64_t generation, NSMutableURLRequest request, int hops, bool isMain,
             std::function<void(std::optional<Error>, Data, std::string contentType, URL)> done);
  void mainArrived(uint64_t generation, std::optional<Error> error, Data body,
                   const std::string& contentType, const URL& finalURL);
  void startSubresources(uint64_t generation);
  void partEnded(uint64_t generation, bool isFrame, std::optional<Error> error);
  bool stale(uint64_t generation) const { return generation != generation_; }
  void commitHistory();
  NSMutableURLRequest requestFor(const URL& url) const;

  std::weak_ptr<UIWebViewDelegate> delegate_;
  std::shared_ptr<WebDocument> document_;
  WebGeometry geometry_;
  std::shared_ptr<UIScrollView> scroll_;
  struct ExtentMeasure {
    const WebDocument* document = nullptr;
    uint64_t changes = 0;
    double width = 0;
    double extent = 0;
  };
  ExtentMeasure extentMeasure_;
  WebElement clickedLink_;
  std::string selectedText_;
  std::string selectionMarkup_;
  std::vector<std::string> selectionImages_;

  // The page load in progress.
  uint64_t generation_ = 0;
  size_t pending_ = 0;
  // Parts of the main frame still out: the document and its pictures, scripts and sheets.
  size_t mainParts_ = 0;
  bool started_ = false;
  std::optional<NSMutableURLRequest> loadingRequest_;
  std::optional<std::string> loadingHTML_;
  HistoryMode loadingMode_ = HistoryMode::Push;
  size_t loadingIndex_ = 0;
  std::vector<std::shared_ptr<HttpRequest>> running_;

  std::optional<NSMutableURLRequest> request_;
  std::vector<HistoryEntry> history_;
  size_t historyIndex_ = 0;
  std::vector<WebResource> resources_;
  // Changes of what the snapshot shows besides the edits of the document now on show.
  uint64_t contentChanges_ = 0;

  bool scalesPageToFit_ = false;
  bool keyboardRequiresAction_ = true;
  bool inlineMedia_ = false;
  bool suppressIncremental_ = false;
  unsigned dataDetectors_ = 1;
};

}  // namespace qimu
