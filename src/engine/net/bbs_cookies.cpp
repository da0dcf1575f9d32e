/*
 * Holds the jar's cookies in a vector behind one mutex and merges new ones by identity and expiry
 * date. Methods touching the vector take the lock themselves; the composite ones, such as loading,
 * updating or changing an expiry date, hold no lock and call those in turn, since the mutex is not
 * recursive. Reading loops run over a copy from sessionCookies(), which lets them change the jar
 * as they go. Archiving and cloning both go through a cookie's property table.
 */
#include "engine/net/bbs_cookies.h"

#include <cstdio>

#include "common/collections/nscoder_array.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "platform/net/http_cookie_storage.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

// A cookie without an expiry date never counts as expired, and one whose date is exactly now does
// not yet.
bool isExpiredNow(const HttpCookie& cookie) {
  return cookie.expiresDate() && Date::now() > *cookie.expiresDate();
}

}  // namespace

void BBSCookies::removeAllObjects() {
  std::lock_guard lock(mLocker_);
  cookies_.clear();
  changed_ = true;
}

void BBSCookies::addObject(const HttpCookie& cookie) {
  std::lock_guard lock(mLocker_);
  cookies_.push_back(cookie);
  changed_ = true;
}

Array BBSCookies::getZPCookies() const {
  Array tables;
  // value_or on a temporary returns the vector by value, and the loop keeps it alive to its end.
  // An empty jar gives an empty array.
  for (const HttpCookie& cookie : sessionCookies().value_or(std::vector<HttpCookie>{})) {
    Dictionary table = cookie.properties();
    if (!table.empty()) tables.emplace_back(std::move(table));
  }
  return tables;
}

void BBSCookies::loadZPCookies(const Value& tables) {
  // Must be called without the lock held: this and each addObject below take it for themselves.
  removeAllObjects();
  const Array* list = tables.array();
  if (!list) return;
  for (const Value& entry : *list) {
    const Dictionary* table = entry.dictionary();
    if (!table) continue;
    std::optional<HttpCookie> cookie = HttpCookie::fromProperties(*table);
    if (!cookie || isExpiredNow(*cookie)) continue;
    addObject(*cookie);
  }
}

void BBSCookies::encodeWithCoder(KeyedArchiver& coder) const {
  Array tables = getZPCookies();
  encodeArray(coder, &tables, kBBSCookiesArchiveKey);
}

void BBSCookies::initWithCoder(KeyedUnarchiver& coder) {
  std::optional<Array> tables = decodeArray(coder, kBBSCookiesArchiveKey);
  // When the archive holds no list, the empty Value makes loadZPCookies leave the jar empty, so
  // earlier contents do not survive decoding.
  loadZPCookies(tables ? Value(std::move(*tables)) : Value());
}

bool BBSCookies::isEqual(const HttpCookie* a, const HttpCookie* b, int* isOld) {
  auto answer = [isOld](bool same, int code) {
    if (isOld) *isOld = code;
    return same;
  };
  if (a == b) return answer(true, 0);
  if (!a || !b) return answer(false, -1);
  if (a->domain() != b->domain() || a->path() != b->path() || a->name() != b->name()) {
    return answer(false, -1);
  }
  // With a as the stored cookie and b as the incoming one, a ending at 12:00 and b at 13:00 gives
  // 1, which tells the merge to replace a. The reverse gives 2 and a stays.
  if (a->expiresDate() && b->expiresDate()) {
    if (*a->expiresDate() == *b->expiresDate()) return answer(true, 0);
    return answer(true, *a->expiresDate() > *b->expiresDate() ? 2 : 1);
  }
  // A missing date on either side also gives 1, so an incoming session cookie replaces a stored
  // one that has a date.
  return answer(true, 1);
}

void BBSCookies::addSessionCookies(const std::vector<HttpCookie>& cookies) {
  if (cookies.empty()) return;
  // One lock covers the whole list, so other threads see the merge complete or not at all. Entries
  // are taken in order, and a later one is compared with those just stored.
  std::lock_guard lock(mLocker_);
  for (const HttpCookie& incoming : cookies) {
    // Tested before the expiry check: a "deleted" cookie that carries a past date would otherwise
    // be skipped and its stored counterpart would stay.
    if (incoming.value() == "deleted") {
      for (auto it = cookies_.begin(); it != cookies_.end();) {
        if (isEqual(&*it, &incoming)) {
          // The loop goes on after a match because addObject can have stored several cookies of
          // one identity.
          it = cookies_.erase(it);
          changed_ = true;
        } else {
          ++it;
        }
      }
      continue;
    }
    if (isExpiredNow(incoming)) continue;
    bool decided = false;
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
      int code = -1;
      if (!isEqual(&*it, &incoming, &code)) continue;
      if (code == 1) {
        // Erasing and appending invalidate the iterator, so the loop must end right after, as the
        // break below does.
        cookies_.erase(it);
        cookies_.push_back(incoming);
        changed_ = true;
      }
      decided = true;  // code 0 or 2: the stored cookie lasts as long or longer and stays
      break;
    }
    if (!decided) cookies_.push_back(incoming);
  }
}

void BBSCookies::addSessionCookie(const HttpCookie& cookie) { addSessionCookies({cookie}); }

void BBSCookies::removeSessionCookies(const std::vector<HttpCookie>& cookies) {
  if (cookies.empty()) return;
  std::lock_guard lock(mLocker_);
  if (cookies_.empty()) return;
  for (const HttpCookie& given : cookies) {
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
      if (isEqual(&*it, &given)) {
        cookies_.erase(it);
        changed_ = true;
        // Limits each given cookie to one removal and keeps the invalidated iterator from being
        // used.
        break;
      }
    }
  }
}

void BBSCookies::removeSessionCookie(const HttpCookie& cookie) { removeSessionCookies({cookie}); }

std::optional<std::vector<HttpCookie>> BBSCookies::sessionCookies() const {
  std::lock_guard lock(mLocker_);
  if (cookies_.empty()) return std::nullopt;
  return cookies_;
}

bool BBSCookies::isContainCookieName(const std::optional<std::string>& name) const {
  return cookieForName(name).has_value();
}

std::optional<HttpCookie> BBSCookies::cookieForName(const std::optional<std::string>& name) const {
  if (!name) return std::nullopt;
  std::lock_guard lock(mLocker_);
  for (const HttpCookie& cookie : cookies_) {
    if (cookie.name() == *name) return cookie;
  }
  return std::nullopt;
}

bool BBSCookies::cookieExpiresDate(const std::optional<HttpCookie>& cookie) {
  return cookie && isExpiredNow(*cookie);
}

size_t BBSCookies::count() const {
  std::lock_guard lock(mLocker_);
  return cookies_.size();
}

void BBSCookies::clearExpiresCookie() {
  // The copy is needed because removeSessionCookie changes the list and takes the lock.
  for (const HttpCookie& cookie : sessionCookies().value_or(std::vector<HttpCookie>{})) {
    if (isExpiredNow(cookie)) removeSessionCookie(cookie);
  }
}

void BBSCookies::updateCookies(const BBSCookies& other) {
  // The snapshot is taken first: updating a jar from itself must not lose its cookies.
  std::optional<std::vector<HttpCookie>> snapshot = other.sessionCookies();
  // The other jar's lock is already released here, so two jars updating from each other cannot
  // deadlock. Refilling through the merge leaves out cookies that are expired or valued "deleted".
  clear();
  if (snapshot) addSessionCookies(*snapshot);
}

std::optional<std::vector<HttpCookie>> BBSCookies::modifyCookieDomain(
    const std::optional<std::vector<HttpCookie>>& cookies,
    const std::optional<std::string>& domain) {
  if (!cookies || !domain) return std::nullopt;
  std::vector<HttpCookie> copies;
  for (const HttpCookie& cookie : *cookies) {
    Dictionary table = cookie.properties();
    // Cookies without a property table are left out, so the result can be shorter than the input,
    // or empty.
    if (table.empty()) continue;
    table.set(kHTTPCookieDomain, Value(*domain));
    if (auto copy = HttpCookie::fromProperties(table)) copies.push_back(std::move(*copy));
  }
  return copies;
}

HttpCookie BBSCookies::cloneCookieFrom(const HttpCookie& cookie,
                                       const std::optional<Date>& expires) {
  Dictionary table = cookie.properties();
  if (table.empty()) return cookie;
  // Max-Age takes precedence over Expires in HTTP cookies, so leaving it in could override the new
  // date. Expires and Discard are then set as opposites: a dated copy loses Discard, a session
  // copy loses its date.
  table.remove(kHTTPCookieMaximumAge);
  if (expires) {
    table.set(kHTTPCookieExpires, Value(*expires));
    table.remove(kHTTPCookieDiscard);
  } else {
    table.remove(kHTTPCookieExpires);
    table.set(kHTTPCookieDiscard, Value("TRUE"));
  }
  std::optional<HttpCookie> copy = HttpCookie::fromProperties(table);
  // Falls back to the unchanged cookie when the table makes no cookie, so the caller has to expect
  // the old expiry in that case.
  return copy ? *copy : cookie;
}

void BBSCookies::modifyCookie(const std::optional<std::string>& name,
                              const std::optional<Date>& expires) {
  if (!name || !expires) return;
  for (const HttpCookie& stored : sessionCookies().value_or(std::vector<HttpCookie>{})) {
    if (stored.name() != *name) continue;
    HttpCookie clone = cloneCookieFrom(stored, expires);
    // Removal must come first. If the stored cookie ends in 30 days and the new date is tomorrow,
    // the merge would find the stored one longer-lived and drop the clone. The changed cookie ends
    // up last in the list.
    removeSessionCookie(stored);
    addSessionCookie(clone);
    return;
  }
}

std::optional<std::vector<HttpCookie>> BBSCookies::persistenceCookieAtURL(
    const std::optional<std::string>& address) {
  if (!address) return std::nullopt;
  std::optional<URL> url = URL::parse(*address);
  if (!url) return std::nullopt;
  return HttpCookieStorage::sharedStorage().cookiesForURL(*url);
}

void BBSCookies::clearPersistenceCookieAtUrl(const std::optional<std::string>& address) {
  for (const HttpCookie& cookie : persistenceCookieAtURL(address).value_or(std::vector<HttpCookie>{})) {
    HttpCookieStorage::sharedStorage().deleteCookie(cookie);
  }
}

void BBSCookies::loadPersistenceCookieAtURL(const std::optional<std::string>& address) {
  // Going through the merge means a stored cookie that lasts longer is not displaced by the shared
  // store's one.
  if (auto cookies = persistenceCookieAtURL(address)) addSessionCookies(*cookies);
}

std::string BBSCookies::description() const {
  std::string text = Object::description();
  for (const HttpCookie& cookie : sessionCookies().value_or(std::vector<HttpCookie>{})) {
    text += cookieDescription(cookie);
  }
  return text;
}

std::string BBSCookies::cookieDescription(const HttpCookie& cookie) {
  auto decoded = [](const std::string& text) {
    // Text whose escapes cannot be decoded prints as "(null)".
    return replacePercentEscapes(text, kCFStringEncodingUTF8).value_or("(null)");
  };
  std::string text = "[NSHTTPCookie]\n";
  text += "  name            = " + decoded(cookie.name()) + "\n";
  text += "  value           = " + decoded(cookie.value()) + "\n";
  text += "  domain          = " + cookie.domain() + "\n";
  text += "  path            = " + cookie.path() + "\n";
  text += "  expiresDate     = " +
          (cookie.expiresDate() ? Value(*cookie.expiresDate()).description() : "(null)") + "\n";
  text += "  sessionOnly     = " + std::to_string(cookie.isSessionOnly() ? 1 : 0) + "\n";
  text += "  secure          = " + std::to_string(cookie.isSecure() ? 1 : 0) + "\n";
  text += "  comment         = " + (cookie.comment().empty() ? "(null)" : cookie.comment()) + "\n";
  text += "  commentURL      = " +
          (cookie.commentURL().empty() ? "(null)" : cookie.commentURL()) + "\n";
  text += "  version         = " + std::to_string(cookie.version()) + "\n";
  return text;
}

}  // namespace qimu
