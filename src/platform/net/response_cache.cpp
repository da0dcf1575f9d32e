/*
 * Keeps HTTP responses on disk and judges whether a kept one may still be used. A record is two
 * files, body and headers, named by a hash of the URL, in a folder for the session or one for
 * good. Storing first removes the URL's records from both folders; lookup tries the session folder
 * first and returns a record whatever its age, so freshness is a separate question for isFresh().
 * A mutex keeps the file steps of one cache object from mixing. Each application context has one
 * shared cache, which becomes the requests' default only once that is switched on.
 */
#include "platform/net/response_cache.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include "platform/foundation/app_context.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"

namespace qimu {

namespace {

// Seconds of "max-age=N" in a Cache-Control value; -1 when absent.
long maxAge(const std::string& cacheControl) {
  std::string cc = asciiLowercase(cacheControl);
  size_t at = cc.find("max-age=");
  if (at == std::string::npos) return -1;
  // 8 is the length of "max-age=", and strtol stops at the first character that is no digit:
  // "public, max-age=600, must-revalidate" gives 600. With no digits after the sign the result is
  // 0, not -1.
  return std::strtol(cc.c_str() + at + 8, nullptr, 10);
}

}  // namespace

ResponseCache::ResponseCache(std::string folder) : folder_(std::move(folder)) {}

namespace {

struct SharedCache {
  std::shared_ptr<ResponseCache> cache =
      std::make_shared<ResponseCache>(appendPathComponent(AppHome::cachesPath(), "ResponseCache"));
  std::once_flag sessionCleared;
  // Whether requests without a cache of their own use this one.
  std::atomic<bool> isDefault{false};
};

SharedCache& sharedCacheState() {
  SharedCache& shared = AppContext::current().state<SharedCache>();
  // What an earlier run kept for its session only does not outlive that run. Emptied here, not
  // while the context builds the state: the cache takes its own lock and, while storing, asks
  // the context for the clock, so it must never be locked under the context's lock.
  std::call_once(shared.sessionCleared, [&] {
    shared.cache->clearCachedResponsesForStoragePolicy(CacheStoragePolicy::SessionDuration);
  });
  return shared;
}

}  // namespace

std::shared_ptr<ResponseCache> ResponseCache::sharedCache() {
  return sharedCacheState().cache;
}

std::shared_ptr<ResponseCache> HttpRequest::defaultCache() {
  SharedCache& shared = sharedCacheState();
  // Null stands for no default cache, which is the state until setDefaultCacheEnabled(true).
  return shared.isDefault.load() ? shared.cache : nullptr;
}

void HttpRequest::setDefaultCacheEnabled(bool enabled) {
  sharedCacheState().isDefault.store(enabled);
}

std::string ResponseCache::keyForURL(const URL& url) {
  // The fragment is dropped because it never reaches the server: "/page#a" and "/page#b" share one
  // record. The hash also gives a name of fixed length without slashes, fit for a file.
  return md5Hex(url.withoutFragment().absoluteString());
}

// With a folder for each policy, all records of one policy can be dropped by removing its folder,
// without reading them.
std::string ResponseCache::storePath(CacheStoragePolicy policy) const {
  return folder_ +
         (policy == CacheStoragePolicy::Permanently ? "/PermanentStore" : "/SessionStore");
}

std::string ResponseCache::pathToCachedResponseDataForURL(const URL& url,
                                                          CacheStoragePolicy policy) const {
  return appendPathComponent(storePath(policy), keyForURL(url) + ".cachedata");
}

std::string ResponseCache::pathToStoreCachedResponseDataForRequest(
    const HttpRequest& request) const {
  return pathToCachedResponseDataForURL(request.originalURL(), request.cacheStoragePolicy());
}

std::optional<CachedResponse> ResponseCache::cachedResponseForURL(const URL& url) const {
  std::lock_guard lock(mutex_);
  auto& fm = FileManager::defaultManager();
  for (CacheStoragePolicy policy :
       {CacheStoragePolicy::SessionDuration, CacheStoragePolicy::Permanently}) {
    std::string base = appendPathComponent(storePath(policy), keyForURL(url));
    if (!fm.fileExistsAtPath(base + ".cachedheaders")) continue;
    auto meta = propertyListFromFile(base + ".cachedheaders");
    auto body = fm.contentsAtPath(base + ".cachedata");
    const Dictionary* d = meta ? meta->dictionary() : nullptr;
    // One missing or malformed part spoils the whole record. Both files go, so the next lookup is
    // a plain miss, and the search moves on to the other folder.
    if (!d || !body || !(*d)["headers"].isArray() || !(*d)["status"].isNumber()) {
      qlog("Response cache: unreadable record for " + url.absoluteString() + " removed");
      fm.removeItemAtPath(base + ".cachedheaders");
      fm.removeItemAtPath(base + ".cachedata");
      continue;
    }
    CachedResponse r;
    r.statusCode = (*d)["status"].intValue();
    for (const Value& h : *(*d)["headers"].array()) {
      if (h.isArray() && h.array()->size() == 2)
        r.headers.emplace_back(h[0].stringValue(), h[1].stringValue());
    }
    if ((*d)["stored"].isDate()) r.storedAt = *(*d)["stored"].date();
    r.body = std::move(*body);
    return r;
  }
  return std::nullopt;
}

bool ResponseCache::isFresh(const CachedResponse& response, Date now) {
  std::string cc = asciiLowercase(headerValue(response.headers, "Cache-Control").value_or(""));
  // A "no-cache" response may be stored, but its record never counts as fresh.
  if (cc.find("no-cache") != std::string::npos || cc.find("no-store") != std::string::npos)
    return false;
  long age = maxAge(cc);
  // A max-age decides alone, even beside an Expires header. Stored at 12:00:00 with max-age=60, a
  // response is fresh at 12:00:59 and stale at 12:01:00.
  if (age >= 0) return now.timeIntervalSinceDate(response.storedAt) < double(age);
  if (auto expires = headerValue(response.headers, "Expires")) {
    if (auto date = parseHTTPDate(*expires)) return now < *date;
  }
  // With no lifetime given, or an Expires date that cannot be parsed, the response counts as
  // stale.
  return false;
}

Result<void> ResponseCache::storeResponse(const URL& url, int statusCode, const HeaderList& headers,
                                          const Data& body, CacheStoragePolicy policy) {
  std::string cc = asciiLowercase(headerValue(headers, "Cache-Control").value_or(""));
  if (cc.find("no-store") != std::string::npos) {
    return Error::withDescription(kResponseCacheErrorDomain, kResponseCacheNotStorable,
                                  "The response is marked \"no-store\"");
  }
  // Called before locking, because it takes the same mutex itself. Clearing both folders keeps an
  // old session record from hiding a new permanent one, and old headers from being paired with the
  // new body.
  removeCachedDataForURL(url);
  std::lock_guard lock(mutex_);
  auto& fm = FileManager::defaultManager();
  std::string dir = storePath(policy);
  if (auto made = fm.createDirectoryAtPath(dir); !made) return made;
  std::string base = appendPathComponent(dir, keyForURL(url));
  // A list of [name, value] pairs keeps the headers' order and repeated names such as Set-Cookie,
  // which a dictionary would merge.
  Array list;
  for (const auto& [k, v] : headers) list.push_back(Value(Array{Value(k), Value(v)}));
  Dictionary meta;
  meta.set("url", url.absoluteString());
  meta.set("status", static_cast<int32_t>(statusCode));
  meta.set("stored", Date::now());
  meta.set("headers", list);
  // Body first: a record counts only once its header file exists.
  if (auto written = fm.writeFileAtomically(base + ".cachedata", body); !written) return written;
  // Without its headers the body would never be found by a lookup, so it is removed again before
  // the error is returned.
  if (auto written = writePropertyListToFile(Value(meta), base + ".cachedheaders"); !written) {
    (void)fm.removeItemAtPath(base + ".cachedata");
    return written;
  }
  return {};
}

void ResponseCache::removeCachedDataForURL(const URL& url) {
  std::lock_guard lock(mutex_);
  auto& fm = FileManager::defaultManager();
  for (CacheStoragePolicy policy :
       {CacheStoragePolicy::SessionDuration, CacheStoragePolicy::Permanently}) {
    std::string base = appendPathComponent(storePath(policy), keyForURL(url));
    // Headers go first: if the run ends between the two removals, the body left alone does not
    // count as a record.
    if (fm.fileExistsAtPath(base + ".cachedheaders")) fm.removeItemAtPath(base + ".cachedheaders");
    if (fm.fileExistsAtPath(base + ".cachedata")) fm.removeItemAtPath(base + ".cachedata");
  }
}

void ResponseCache::clearCachedResponsesForStoragePolicy(CacheStoragePolicy policy) {
  std::lock_guard lock(mutex_);
  auto& fm = FileManager::defaultManager();
  std::string dir = storePath(policy);
  // The folder itself goes too; storeResponse() creates it again before writing.
  if (fm.fileExistsAtPath(dir)) fm.removeItemAtPath(dir);
}

}  // namespace qimu
