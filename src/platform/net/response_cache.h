#pragma once
// The on-disk response cache: each response is kept under the MD5 of its URL (without
// fragment), as "<md5>.cachedata" (the body) and "<md5>.cachedheaders" (a property list with
// the status, headers and storage time), in "SessionStore" or "PermanentStore" of its folder.
// A record that cannot be read is removed (and logged) and counts as absent.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/date.h"
#include "platform/foundation/result.h"
#include "platform/net/http_cookie.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

inline constexpr const char* kResponseCacheErrorDomain = "ResponseCacheErrorDomain";
enum ResponseCacheErrorCode : long {
  kResponseCacheNotStorable = 1,  // the response forbids storing it
};

struct CachedResponse {
  int statusCode = 200;
  HeaderList headers;
  Data body;
  Date storedAt;
};

class ResponseCache {
 public:
  explicit ResponseCache(std::string folder);
  // The application's one shared cache (the current context's), in "ResponseCache" under the
  // Caches folder; it is also the requests' default cache when that is enabled
  // (HttpRequest::setDefaultCacheEnabled). Its session store is emptied when the context
  // first asks for it.
  static std::shared_ptr<ResponseCache> sharedCache();

  const std::string& folder() const { return folder_; }

  std::optional<CachedResponse> cachedResponseForURL(const URL& url) const;
  // Fresh while "Cache-Control: max-age" or "Expires" says so; "no-cache"/"no-store" or
  // neither header: stale.
  static bool isFresh(const CachedResponse& response, Date now);
  // Stores a response (replacing an earlier one of that URL in either store). Responses
  // marked "Cache-Control: no-store" are not stored (kResponseCacheNotStorable).
  Result<void> storeResponse(const URL& url, int statusCode, const HeaderList& headers,
                             const Data& body, CacheStoragePolicy policy);
  void removeCachedDataForURL(const URL& url);
  void removeCachedDataForRequest(const HttpRequest& request) {
    removeCachedDataForURL(request.originalURL());
  }
  // Where the body of the request's response is (or would be) stored, by its storage policy.
  std::string pathToStoreCachedResponseDataForRequest(const HttpRequest& request) const;
  std::string pathToCachedResponseDataForURL(const URL& url, CacheStoragePolicy policy) const;
  // Empties the session or the permanent store.
  void clearCachedResponsesForStoragePolicy(CacheStoragePolicy policy);

  static std::string keyForURL(const URL& url);

 private:
  std::string storePath(CacheStoragePolicy policy) const;
  mutable std::mutex mutex_;
  std::string folder_;
};

}  // namespace qimu
