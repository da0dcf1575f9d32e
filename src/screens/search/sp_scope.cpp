/*
 * Runs one text search page by page. startSearch puts the escaped text into the address template
 * and starts a request; requestFinished parses the page, appends its items to results_ and keeps
 * its link info, from which searchNextPage builds the next address. Progress and outcomes go out
 * through requestStateBlock_, and the finish and failure handlers ignore a request that is no
 * longer mURLRequest(). The archive carries the search state but not the blocks, so these have to
 * be set again after decoding.
 */
#include "screens/search/sp_scope.h"

#include "platform/foundation/class_registry.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/http_request.h"

namespace qimu {
namespace {

constexpr std::string_view kTextMark = "%@";

}  // namespace

SPScopePtr SPScope::initWIthFormatURLString(std::string format, std::string scope) {
  auto made = std::make_shared<SPScope>();
  made->scope_ = std::move(scope);
  made->formatURLStr_ = std::move(format);
  return made;
}

// The delayed release is registered under this raw pointer, so it has to leave the run loop before
// the object goes.
SPScope::~SPScope() { RunLoop::main().cancelPerforms(this); }

std::shared_ptr<SPScope> SPScope::scopeSelf() {
  return std::static_pointer_cast<SPScope>(shared_from_this());
}

// ---- Archive ----

void SPScope::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(scope_), "scope");
  coder.encodeObject(textValue(formatURLStr_), "formatURLStr");
  coder.encodeObject(textValue(searchText_), "searchText");
  coder.encodeObject(recordListValue(results_), "results");
  coder.encodeObject(linkInfo_ ? Value(ObjectPtr(linkInfo_)) : Value(), "linkInfo");
  coder.encodeInteger(static_cast<int64_t>(urlEncode_), "urlEncode");
  coder.encodeObject(textValue(mCurrentPageURL_), "mCurrentPageURL");
}

// Link info, encoding and page address keep their current values when their key is absent. Stored
// results are appended, so decoding expects a scope whose results_ is still empty.
void SPScope::initWithCoder(KeyedUnarchiver& coder) {
  scope_ = decodeText(coder, "scope");
  formatURLStr_ = decodeText(coder, "formatURLStr");
  searchText_ = decodeText(coder, "searchText");
  if (coder.containsValueForKey("linkInfo")) {
    linkInfo_ = coder.decodeObject("linkInfo").objectAs<BBSLink>();
  }
  if (coder.containsValueForKey("urlEncode")) {
    urlEncode_ = static_cast<NSStringEncoding>(coder.decodeInteger("urlEncode"));
  }
  if (coder.containsValueForKey("mCurrentPageURL")) {
    mCurrentPageURL_ = decodeText(coder, "mCurrentPageURL");
  }
  if (auto stored = recordListFrom<BBSItem>(coder.decodeObject("results"))) {
    results_.insert(results_.end(), stored->begin(), stored->end());
  }
}

// ---- Searching ----

CFStringEncoding SPScope::escapeEncoding() const {
  const CFStringEncoding encoding = CFStringConvertNSStringEncodingToEncoding(urlEncode_);
  return encoding == kCFStringEncodingInvalidId ? kCFStringEncodingUTF8 : encoding;
}

// With the template "k=%@", the text "a&b" gives "k=a%26b", so the ampersand can't split the
// query. Only the first mark is replaced, and a template without one is used as it stands. Empty
// text, a missing template or text that can't be escaped gives no URL.
std::optional<URL> SPScope::searchURL(const OptString& text) const {
  if (!text || text->empty() || !formatURLStr_) return std::nullopt;
  std::optional<std::string> escaped = addPercentEscapesToQueryComponent(*text, escapeEncoding());
  if (!escaped) return std::nullopt;
  std::string address = *formatURLStr_;
  const size_t mark = address.find(kTextMark);
  if (mark != std::string::npos) address.replace(mark, kTextMark.size(), *escaped);
  return URL::parse(address);
}

// The URL is built first, so unusable text leaves a running request untouched. The old results and
// link are cleared only once the new request has started.
bool SPScope::startSearch(const OptString& text) {
  std::optional<URL> url = searchURL(text);
  if (!url) return false;
  releaseRequest();
  if (!startURLRequest(url)) return false;
  isNextPage_ = false;
  linkInfo_.reset();
  searchText_ = text;
  results_.clear();
  return true;
}

std::optional<URL> SPScope::nextPageUrl() const {
  if (!linkInfo_ || !linkInfo_->nextPageLink) return std::nullopt;
  const std::string& link = *linkInfo_->nextPageLink;
  // A link with "%" counts as already escaped: a second pass would turn "%20" into "%2520". One
  // with "#" is also parsed unchanged.
  if (link.find('%') != std::string::npos || link.find('#') != std::string::npos) {
    return URL::parse(link);
  }
  std::optional<std::string> escaped = addPercentEscapes(link, escapeEncoding());
  if (!escaped) return std::nullopt;
  return URL::parse(*escaped);
}

// Leaves results_ alone, so the next page's items land behind those already there. isNextPage_
// ends up true only if a request really started.
bool SPScope::searchNextPage() {
  std::optional<URL> url = nextPageUrl();
  isNextPage_ = url && startURLRequest(url);
  return isNextPage_;
}

void SPScope::stopSearch() { releaseRequest(); }

// The blocks go first, so a report made while the request is being released finds no block and
// returns.
void SPScope::clearSearch() {
  parserClassBlock_ = nullptr;
  configBlock_ = nullptr;
  requestStateBlock_ = nullptr;
  stopSearch();
}

// ---- Parsing ----

std::optional<std::string> SPScope::parserClass() {
  if (!parserClassBlock_) return std::nullopt;
  return parserClassBlock_(*this);
}

// Null covers a missing body, no class name, an unregistered class and data the parser rejects;
// requestFinished treats them all alike.
std::shared_ptr<BBSSearchParser> SPScope::searchParserFromRequest(HttpRequest* request) {
  if (!request) return nullptr;
  SharedData body = NeedResponseData(*request);
  if (!body) return nullptr;
  std::optional<std::string> name = parserClass();
  if (!name) return nullptr;
  auto parser = ClassRegistry::shared().createAs<BBSSearchParser>(*name);
  if (!parser || !parser->initWithGBKData(*body)) return nullptr;
  return parser;
}

// ---- Page-request hooks ----

std::shared_ptr<HttpRequest> SPScope::requestFrom(const URL& url) {
  // The block has two roles: called with a null request and head it may supply the request itself,
  // while customConfig hands it an existing request to adjust.
  if (configBlock_) {
    if (auto request = configBlock_(*this, nullptr, url, nullptr)) return request;
  }
  if (auto request = customRequestFrom(url)) return request;
  return DownloadObject::requestFrom(url);
}

void SPScope::customConfig(HttpRequest& request, Dictionary& requestHead) {
  if (configBlock_) configBlock_(*this, &request, request.url(), &requestHead);
}

// The block is called through a local copy because it may call clearSearch, which empties
// requestStateBlock_ during the call.
void SPScope::report(HttpRequest* request, int state, const std::optional<ResultList>& result,
                     float progress, const std::optional<Error>& error) {
  if (!requestStateBlock_) return;
  // The block may drop this scope's last owner.
  RequestStateBlock block = requestStateBlock_;
  std::shared_ptr<SPScope> keep = scopeSelf();
  block(*this, request, state, result, progress, error);
}

void SPScope::requestStarted(HttpRequest& request) {
  report(&request, kStateStarted, std::nullopt, 0, std::nullopt);
}

void SPScope::setProgress(float fraction) {
  report(mURLRequest().get(), kStateProgress, std::nullopt, fraction, std::nullopt);
}

void SPScope::requestFinished(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  const std::string address = request.url().absoluteString();
  // Kept in readable, unescaped form; if unescaping fails, the raw address is used.
  mCurrentPageURL_ = replacePercentEscapes(address, escapeEncoding()).value_or(address);
  std::optional<ResultList> page;
  std::optional<Error> error;
  if (std::shared_ptr<BBSSearchParser> parser = searchParserFromRequest(&request)) {
    parser->setMHtmlUrl(mCurrentPageURL_);
    // page holds this page's items alone, while results_ gathers those of all pages since
    // startSearch. Without a list, page stays empty, which differs from a list of no items.
    if (auto list = parser->searchResultList()) {
      page = ResultList(list->begin(), list->end());
      results_.insert(results_.end(), page->begin(), page->end());
    }
    // Replaced on every parsed page, so a last page without a next link makes nextPageUrl return
    // nothing.
    linkInfo_ = parser->getLinkInfo();
    if (OptString message = parser->getErrorInfo()) {
      error = Error::withDescription(className(), -1, *message);
    }
  } else {
    // An unparsable page is still reported as kStateFinished, so a receiver has to look at the
    // error as well as the state.
    error = request.error();
  }
  report(&request, kStateFinished, page, 1.0f, error);
  releaseRequestLater(request);
}

void SPScope::requestFailed(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  report(&request, kStateFailed, std::nullopt, 1.0f, request.error());
  releaseRequestLater(request);
}

// Release waits for a later run loop turn, as the request is still inside its own callback here.
// Both checks compare identity: if the block has already started another search, or one starts
// before the perform runs, the newer request is left alone. The weak references keep neither
// object alive meanwhile.
void SPScope::releaseRequestLater(HttpRequest& request) {
  if (&request != mURLRequest().get()) return;
  std::weak_ptr<SPScope> weak = scopeSelf();
  std::weak_ptr<HttpRequest> finished = mURLRequest();
  RunLoop::main().performAfter(0, this, "releaseRequest", [weak, finished] {
    auto scope = weak.lock();
    auto current = finished.lock();
    if (scope && current && scope->mURLRequest() == current) scope->releaseRequest();
  });
}

}  // namespace qimu
