#include "engine/net/page_request_base.h"

#include <algorithm>
#include <span>

#include "common/charsets/kw_charset_convert.h"
#include "common/collections/nsdictionary_ex.h"
#include "common/text/nsstring_filter.h"
#include "engine/model/reading_choices.h"
#include "engine/net/kw_mutable_url_request.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/string_encoding.h"
#include "platform/foundation/text_reading.h"
#include "platform/net/content_type_charset.h"
#include "platform/net/cookie_domain.h"
#include "platform/net/response_cache.h"

namespace qimu {

// The callbacks of a request reach its owner through this link, which the owner cuts when
// it goes away; a request that outlives its owner then reports to nobody.
struct PageRequestBase::Link {
  PageRequestBase* owner = nullptr;
};

namespace {

// Removes every header named like `name` in another letter case.
void removeOtherCases(Dictionary& headers, std::string_view name) {
  for (bool again = true; again;) {
    again = false;
    for (const auto& [key, value] : headers.entries()) {
      if (key != name && asciiEqualsIgnoringCase(key, name)) {
        std::string copy = key;
        headers.remove(copy);
        again = true;
        break;
      }
    }
  }
}

}  // namespace

std::vector<HttpCookie> cookiesForHost(const std::vector<HttpCookie>& cookies,
                                       const std::string& host) {
  std::vector<HttpCookie> matching;
  if (host.empty()) return matching;
  const std::string lowHost = asciiLowercase(host);
  for (const HttpCookie& cookie : cookies) {
    std::string domain = asciiLowercase(cookie.domain());
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (domain.empty()) continue;
    if (cookieDomainMatches(lowHost, domain)) matching.push_back(cookie);
  }
  return matching;
}

bool isCacheServerErrorPage(const EncodedText& body) {
  return body.contains("<p>Kestry cache server</p>") &&
         body.contains("503 Service Unavailable") &&
         body.contains("Error 503 Service Unavailable") &&
         body.contains("Kestry Cache Meditation:");
}

namespace {

// The encoding a page's text is judged in: the charset the page declares (in its first KiB,
// where a browser looks, and where the parser reads it from), else its Content-Type's, else
// the site's GBK. The GB family is read as GB 18030, its superset, as browsers read a page
// labelled GB2312 or GBK. A UTF-16 or UTF-32 form is judged as GB 18030 too: markup in one
// holds zero bytes, which the check of the start refuses, so a body that passes it is not in
// the form it names (a browser reads a page that declares one as a byte-wide charset too).
CFStringEncoding pageEncoding(const HeaderList& headers, const Data& body) {
  CFStringEncoding encoding = kCFStringEncodingInvalidId;
  const std::span<const uint8_t> start(body.data(), std::min<size_t>(body.size(), 1024));
  if (std::optional<std::string> declared = KWCharsetConvert::IANANameFromScanHTMLData(start)) {
    encoding = CFStringConvertIANACharSetNameToEncoding(*declared);
  }
  if (encoding == kCFStringEncodingInvalidId) {
    if (std::optional<std::string> type = headerValue(headers, "Content-Type")) {
      encoding = encodingOfContentType(*type);
    }
  }
  switch (encoding) {
    case kCFStringEncodingInvalidId:
    case kCFStringEncodingGBK_95:
    case kCFStringEncodingDOSChineseSimplif:
    case kCFStringEncodingGB_2312_80:
    case kCFStringEncodingEUC_CN:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      return kCFStringEncodingGB_18030_2000;
    default:
      return encoding;
  }
}

// The most marks of one kind a page's text of `characters` may hold in a stretch.
size_t marksAllowed(size_t perStretch, size_t characters) {
  const size_t share =
      characters >= kPageTextStretch ? perStretch : perStretch * characters / kPageTextStretch;
  return std::max(share, kPageMarksAllowed);
}

}  // namespace

std::optional<std::string> whyNotAPage(const HeaderList& headers, const Data& body) {
  if (body.size() >= 2 && body[0] == 0x1f && body[1] == 0x8b) {
    return "the answer is compressed (gzip) without saying so: it is no page";
  }
  // As much of the start as a browser reads to tell binary data from text.
  const size_t head = std::min<size_t>(body.size(), 1024);
  for (size_t i = 0; i < head; ++i) {
    const uint8_t c = body[i];
    // The bytes that never stand in text (tab, line feed, form feed, carriage return and
    // escape do).
    if (c <= 0x08 || c == 0x0b || (c >= 0x0e && c <= 0x1a) || (c >= 0x1c && c <= 0x1f)) {
      return "the answer is binary data: it is no page";
    }
  }
  // The whole body, read once in its charset: a page is text there, but for a few stray
  // bytes a real site leaves (a character cut in two by the site's own shortening). A charset
  // that cannot be read here is judged as the site's.
  CFStringEncoding encoding = pageEncoding(headers, body);
  std::optional<TextReading> reading = readAsText(body, encoding, kPageTextStretch);
  if (!reading && encoding != kCFStringEncodingGB_18030_2000) {
    encoding = kCFStringEncodingGB_18030_2000;
    reading = readAsText(body, encoding, kPageTextStretch);
  }
  if (!reading) return "the answer cannot be read as text here: it is no page";
  const std::string where = "(" + CFStringGetNameOfEncoding(encoding) + ": ";
  const size_t strays = reading->undecodable + reading->nonText;
  if (reading->densestStrays > marksAllowed(kPageStraysPerStretch, reading->characters)) {
    return "the answer is not text in its charset " + where + std::to_string(strays) + " of " +
           std::to_string(reading->characters) + " characters cannot be read, " +
           std::to_string(reading->densestStrays) + " within " + std::to_string(kPageTextStretch) +
           "): it is no page";
  }
  if (reading->densestPrivateUse > marksAllowed(kPagePrivateUsePerStretch, reading->characters)) {
    return "the answer is not text in its charset " + where + std::to_string(reading->privateUse) +
           " of " + std::to_string(reading->characters) + " characters are private-use ones, " +
           std::to_string(reading->densestPrivateUse) + " within " +
           std::to_string(kPageTextStretch) + "): it is no page";
  }
  return std::nullopt;
}

PageRequestBase::PageRequestBase() : link_(std::make_shared<Link>()) { link_->owner = this; }

PageRequestBase::~PageRequestBase() {
  releaseRequest();
  link_->owner = nullptr;
}

std::shared_ptr<HttpRequest> PageRequestBase::requestFrom(const URL& url) {
  return HttpRequest::requestWithURL(url);
}

std::optional<URL> PageRequestBase::requestURLFormat(const std::string& address) {
  return URL::parse(address);
}

void PageRequestBase::configurationRequest(HttpRequest& request) {
  request.setTimeOutSeconds(requestTimeout());
  std::shared_ptr<Link> link = link_;
  // Only the owner's current request reaches it: a released request reports to nobody.
  auto current = [link](HttpRequest& r) -> PageRequestBase* {
    PageRequestBase* owner = link->owner;
    return owner && owner->request_.get() == &r ? owner : nullptr;
  };
  request.setStartedBlock([current](HttpRequest& r) {
    if (auto* owner = current(r)) {
      auto hold = owner->keepAliveForCallback();
      owner->requestStarted(r);
    }
  });
  request.setCompletionBlock([current](HttpRequest& r) {
    if (auto* owner = current(r)) {
      auto hold = owner->keepAliveForCallback();
      owner->requestFinishedInner(r);
    }
  });
  request.setFailedBlock([current](HttpRequest& r) {
    if (auto* owner = current(r)) {
      auto hold = owner->keepAliveForCallback();
      owner->requestFailedInner(r);
    }
  });
  auto progress = [current](HttpRequest& r, uint64_t done, uint64_t total) {
    if (total == 0) return;
    if (auto* owner = current(r)) {
      owner->setProgress(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)));
    }
  };
  request.setDownloadProgressBlock(progress);
  request.setUploadProgressBlock(progress);
}

void PageRequestBase::checkSetRequest(HttpRequest& request) {
  Dictionary& head = request.requestHeaders();
  if (!isContainOfKey(head, "Content-Type") && isAutoAddHeaderContentType()) {
    head.set("Content-Type", Value("application/x-www-form-urlencoded"));
  }
  if (isSetRequestAcceptEncodingSDCH() && !isContainOfKey(head, "Accept-Encoding")) {
    head.set("Accept-Encoding", Value("sdch"));
    request.setAllowCompressedResponse(false);
  }
  customConfig(request, head);
}

void PageRequestBase::private_SetRequest(HttpRequest& request) {
  if (!userPCUserAgent()) return;
  std::optional<std::string> agent = customRequestUserAgent();
  Dictionary& head = request.requestHeaders();
  removeOtherCases(head, "User-Agent");
  head.set("User-Agent", Value(agent ? *agent : KWMutableURLRequest::PCUserAgent()));
}

void PageRequestBase::customCacheConfig(HttpRequest& request) {
  CachePolicy policy =
      CachePolicy::AskServerIfModifiedWhenStale | CachePolicy::FallbackToCacheIfLoadFails;
  if (!userReflushEvent_) policy |= CachePolicy::OnlyLoadIfNotCached;
  request.setCachePolicy(policy);

  if (!reqeustToLocalFileCache()) {
    PageRequestClassState& state = requestClassState();
    if (!state.responseCacheCleared) {
      std::shared_ptr<ResponseCache> shared = ResponseCache::sharedCache();
      shared->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::SessionDuration);
      shared->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::Permanently);
      state.responseCacheCleared = true;
    }
    return;
  }
  const int32_t mode = readingChoices()->cacheModal();
  if (mode == 0) return;
  std::shared_ptr<ResponseCache> defaultCache = HttpRequest::defaultCache();
  if (!defaultCache) request.setDownloadCache(ResponseCache::sharedCache());
  if (mode == 1) request.setCacheStoragePolicy(CacheStoragePolicy::SessionDuration);
  if (mode == 2) request.setCacheStoragePolicy(CacheStoragePolicy::Permanently);
  request.setDownloadDestinationPath(
      defaultCache ? defaultCache->pathToStoreCachedResponseDataForRequest(request) : "");
}

bool PageRequestBase::startURLRequest(const std::optional<URL>& url) {
  releaseRequest();
  if (!url) return false;
  std::shared_ptr<HttpRequest> request = requestFrom(*url);
  request_ = request;
  if (!request) return false;
  request->setUserInfo(Dictionary{{"name", Value(url->absoluteString())}});
  configurationRequest(*request);
  checkSetRequest(*request);
  if (requestReadsPage()) {
    request->setResponseCheck(
        [](const HeaderList& headers, const Data& body) { return whyNotAPage(headers, body); });
  }
  if (std::optional<std::vector<HttpCookie>> cookies = requestUseCustomCookies()) {
    request->setUseCookiePersistence(false);
    std::vector<HttpCookie> sent = cookiesForHost(*cookies, request->originalURL().host());
    // A Secure cookie of the session goes only over https.
    if (asciiLowercase(request->originalURL().scheme()) != "https") {
      std::erase_if(sent, [](const HttpCookie& cookie) { return cookie.isSecure(); });
    }
    request->setRequestCookies(std::move(sent));
  }
  private_SetRequest(*request);
  customCacheConfig(*request);
  request->startAsynchronous();
  return true;
}

void PageRequestBase::releaseRequest() {
  std::shared_ptr<HttpRequest> request = std::move(request_);
  request_.reset();
  if (!request) return;
  if (request->isExecuting() && !request->isFinished()) {
    request->clearDelegatesAndCancel();
    requestCancel(*request);
  }
}

bool PageRequestBase::isDownloading() const { return request_ && request_->isExecuting(); }

void PageRequestBase::requestCancel(HttpRequest& /*request*/) { endUserReflushEvent(); }

SharedData PageRequestBase::NeedResponseData(const HttpRequest& request) {
  SharedData data = request.responseBody();
  if (!data->empty()) return data;
  if (!request.downloadDestinationPath().empty()) {
    if (std::optional<Data> contents =
            FileManager::defaultManager().contentsAtPath(request.downloadDestinationPath())) {
      return std::make_shared<const Data>(std::move(*contents));
    }
  }
  return nullptr;
}

std::optional<std::string> PageRequestBase::NeedResponseString(const HttpRequest& request) {
  if (!request.responseData().empty()) return request.responseString();
  SharedData data = NeedResponseData(request);
  if (!data || data->empty()) return std::nullopt;
  return decodeString(*data,
                      CFStringConvertNSStringEncodingToEncoding(request.responseEncoding()));
}

void PageRequestBase::RemoveResponseCache(const HttpRequest& request) {
  if (request.downloadDestinationPath().empty()) return;
  std::shared_ptr<ResponseCache> cache =
      request.downloadCache() ? request.downloadCache() : HttpRequest::defaultCache();
  if (cache) cache->removeCachedDataForRequest(request);
}

SharedData PageRequestBase::needResponseData() const {
  return request_ ? NeedResponseData(*request_) : nullptr;
}

std::optional<std::string> PageRequestBase::needResponseString() const {
  return request_ ? NeedResponseString(*request_) : std::nullopt;
}

void PageRequestBase::removeResponseCache() {
  if (request_) RemoveResponseCache(*request_);
}

bool PageRequestBase::willRestartFinishedInner(HttpRequest& request) {
  PageRequestClassState& state = requestClassState();
  const SharedData data = NeedResponseData(request);
  if (!data || data->empty()) {
    state.restartCount = 0;
    return false;
  }
  const EncodedText body(*data,
                         CFStringConvertNSStringEncodingToEncoding(request.responseEncoding()));
  const URL url = request.originalURL();
  if (body.contains(kScriptRestartMarker) && state.restartCount <= 0) {
    ++state.restartCount;
    RemoveResponseCache(request);
    return startURLRequest(url);
  }
  // The error page is fetched again a bounded number of times in a row, so a cache server
  // that keeps failing cannot hold the owner in an endless loop of fetches.
  if (willRestartFilterResultError(body) && state.restartCount < kMaxCacheServerRestarts) {
    ++state.restartCount;
    RemoveResponseCache(request);
    return startURLRequest(url);
  }
  state.restartCount = 0;
  return false;
}

void PageRequestBase::DownloadFinishRequest(HttpRequest& request) {
  std::vector<HttpCookie> cookies = request.responseCookies();
  if (!cookies.empty()) responseRequestCookies(cookies);
}

void PageRequestBase::requestFinishedInner(HttpRequest& request) {
  if (willRestartFinishedInner(request)) return;
  DownloadFinishRequest(request);
  requestFinished(request);
  endUserReflushEvent();
}

void PageRequestBase::requestFailedInner(HttpRequest& request) {
  requestFailed(request);
  endUserReflushEvent();
}

}  // namespace qimu
