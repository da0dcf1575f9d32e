#pragma once
// SPScope: one search scope of the in-site search: a title on the scope bar, the URL format of
// the web search engine's result page (one "%@" for the words searched), the request that
// fetches its pages and the results gathered page after page for the last text searched.
// Archived with its last text and results, so that they come back after a restart; the three
// blocks that tie it to a screen are never archived.
//
// The text is escaped as one query component before it goes into the address, so that "C#",
// "a&b", "1+1" or "x=y" search for themselves.
//
// Request states given to requestStateBlock: 1 started, 2 progress, 0 a page arrived (with
// the page's results and progress 1), -1 failed (with the request's error). Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/bbs_item.h"
#include "engine/model/bbs_link.h"
#include "engine/net/download_object.h"
#include "engine/parse/bbs_search_parser.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/string_encoding.h"

namespace qimu {

class SPScope;
using SPScopePtr = std::shared_ptr<SPScope>;

class SPScope : public DownloadObject, public Coding {
 public:
  enum RequestState : int { kStateFailed = -1, kStateFinished = 0, kStateStarted = 1, kStateProgress = 2 };
  using ResultList = std::vector<BBSItemPtr>;
  // The name of the parser class for result pages.
  using ParserClassBlock = std::function<std::optional<std::string>(SPScope& scope)>;
  // Without a request: may answer a request for the URL. With one: edits its headers.
  using ConfigBlock = std::function<std::shared_ptr<HttpRequest>(
      SPScope& scope, HttpRequest* request, const URL& url, Dictionary* requestHead)>;
  using RequestStateBlock =
      std::function<void(SPScope& scope, HttpRequest* request, int state,
                         const std::optional<ResultList>& result, float progress,
                         const std::optional<Error>& error)>;

  SPScope() = default;
  // `initWIthFormatURLString:withScope:`.
  static SPScopePtr initWIthFormatURLString(std::string format, std::string scope);
  ~SPScope() override;
  std::string className() const override { return "SPScope"; }

  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  // ---- Fields ----
  const OptString& scope() const { return scope_; }
  const OptString& scopeName() const { return scope_; }
  void setScope(OptString scope) { scope_ = std::move(scope); }
  const OptString& formatURLStr() const { return formatURLStr_; }
  void setFormatURLStr(OptString format) { formatURLStr_ = std::move(format); }
  const OptString& searchText() const { return searchText_; }
  const ResultList& results() const { return results_; }
  NSStringEncoding urlEncode() const { return urlEncode_; }
  void setUrlEncode(NSStringEncoding encoding) { urlEncode_ = encoding; }
  bool isNextPage() const { return isNextPage_; }
  const std::shared_ptr<BBSLink>& linkInfo() const { return linkInfo_; }
  const OptString& mCurrentPageURL() const { return mCurrentPageURL_; }

  void setParserClassBlock(ParserClassBlock block) { parserClassBlock_ = std::move(block); }
  void setConfigBlock(ConfigBlock block) { configBlock_ = std::move(block); }
  void setRequestStateBlock(RequestStateBlock block) { requestStateBlock_ = std::move(block); }

  // ---- Searching ----
  // The format filled with the escaped text; nothing for a missing or empty text.
  std::optional<URL> searchURL(const OptString& text) const;
  std::optional<URL> searchURL() const { return searchURL(searchText_); }
  // A first page for the text; YES when its request started (only then are the old results
  // dropped and the text kept).
  bool startSearch(const OptString& text);
  // The next result page, appended to the results; YES when its request started.
  bool searchNextPage();
  bool haveNextPage() const { return nextPageUrl().has_value(); }
  // The next page's link as a URL: used as it is when it holds "%" or "#", else escaped.
  std::optional<URL> nextPageUrl() const;
  // Cancels the running request.
  void stopSearch();
  // Drops the three blocks, then stopSearch.
  void clearSearch();

  // ---- Parsing ----
  std::optional<std::string> parserClass();
  std::shared_ptr<BBSSearchParser> searchParserFromRequest(HttpRequest* request);

  // ---- Page-request hooks ----
  std::shared_ptr<HttpRequest> requestFrom(const URL& url) override;
  virtual std::shared_ptr<HttpRequest> customRequestFrom(const URL& url) {
    (void)url;
    return nullptr;
  }
  void customConfig(HttpRequest& request, Dictionary& requestHead) override;
  void requestStarted(HttpRequest& request) override;
  void requestFinished(HttpRequest& request) override;
  void requestFailed(HttpRequest& request) override;
  void setProgress(float fraction) override;

 private:
  std::shared_ptr<SPScope> scopeSelf();
  CFStringEncoding escapeEncoding() const;
  void report(HttpRequest* request, int state, const std::optional<ResultList>& result,
              float progress, const std::optional<Error>& error);
  // Lets the request go on the next turn of the main loop, unless another took its place.
  void releaseRequestLater(HttpRequest& request);

  OptString scope_;
  OptString formatURLStr_;
  OptString searchText_;
  ResultList results_;
  NSStringEncoding urlEncode_ = NSUTF8StringEncoding;
  bool isNextPage_ = false;
  std::shared_ptr<BBSLink> linkInfo_;
  OptString mCurrentPageURL_;
  ParserClassBlock parserClassBlock_;
  ConfigBlock configBlock_;
  RequestStateBlock requestStateBlock_;
};

}  // namespace qimu
