#pragma once
// BBSCookies: the login session's own cookie jar. An ordered, lock-guarded list of HTTP
// cookies (a replaced cookie moves to the end) with an identity rule (same domain, path and
// name, compared exactly), a merge driven by expiry dates and by the value "deleted", keyed
// archiving as a list of cookie property tables under "_mCookies" (expired cookies are dropped
// when the archive is read), and bridges to the shared cookie store.
//
// Safe to use from the main thread and the login threads at once: every operation that reads
// or changes the list directly holds the (non-recursive) lock; the others work on a snapshot
// and change the list only through those.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/net/http_cookie.h"

namespace qimu {

// The archive key of the cookie list.
inline constexpr char kBBSCookiesArchiveKey[] = "_mCookies";

class BBSCookies : public Object, public Coding {
 public:
  // An empty jar (init).
  BBSCookies() = default;
  static std::shared_ptr<BBSCookies> create() { return std::make_shared<BBSCookies>(); }

  std::string className() const override { return "BBSCookies"; }

  // ---- Storage ----
  // Empties the list; marks a change.
  void removeAllObjects();
  // Appends without any test; marks a change.
  void addObject(const HttpCookie& cookie);
  // The property tables of the stored cookies, in order.
  Array getZPCookies() const;
  // Empties the jar, then appends a cookie made from each table of the list, skipping tables
  // that make no cookie and expired cookies. Nil or anything but a list leaves the jar empty.
  void loadZPCookies(const Value& tables);

  // ---- Keyed archive ----
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

  // ---- Identity and expiry ----
  // Whether a and b are the same cookie (domain, path and name). The comparison code goes to
  // *isOld when given: 0 same object or equal expiry dates, 2 a expires later than b, 1 a
  // expires earlier or either has no expiry date, -1 not the same cookie (or a nil one).
  static bool isEqual(const HttpCookie* a, const HttpCookie* b, int* isOld = nullptr);
  using Object::isEqual;

  // ---- Merge and removal ----
  // Merges a list: "deleted" removes every stored cookie of that identity and is not stored;
  // an expired cookie is ignored; the first stored cookie of the same identity is kept when
  // it expires at the same moment or later, and is otherwise replaced (the new one goes to
  // the end); a new identity is appended.
  void addSessionCookies(const std::vector<HttpCookie>& cookies);
  void addSessionCookie(const HttpCookie& cookie);
  // Removes, for each given cookie, the first stored cookie of its identity.
  void removeSessionCookies(const std::vector<HttpCookie>& cookies);
  void removeSessionCookie(const HttpCookie& cookie);

  // ---- Reading ----
  // A copy of the list; nothing when the jar is empty.
  std::optional<std::vector<HttpCookie>> sessionCookies() const;
  bool isContainCookieName(const std::optional<std::string>& name) const;
  // The first stored cookie of that name.
  std::optional<HttpCookie> cookieForName(const std::optional<std::string>& name) const;
  // YES for a cookie with an expiry date before now.
  static bool cookieExpiresDate(const std::optional<HttpCookie>& cookie);
  size_t count() const;

  // ---- Maintenance ----
  void clearExpiresCookie();
  void clear() { removeAllObjects(); }
  // Replaces the contents with a merge of the other jar's cookies.
  void updateCookies(const BBSCookies& other);
  // Copies of the cookies with their "Domain" replaced; nothing when either argument is
  // nothing. The jar is not touched.
  static std::optional<std::vector<HttpCookie>> modifyCookieDomain(
      const std::optional<std::vector<HttpCookie>>& cookies,
      const std::optional<std::string>& domain);
  // A copy expiring at the date, or a session cookie when no date is given.
  static HttpCookie cloneCookieFrom(const HttpCookie& cookie, const std::optional<Date>& expires);
  // Replaces the first stored cookie of that name by a copy expiring at the date (a date in
  // the past thus removes it). Nothing when either argument is nothing.
  void modifyCookie(const std::optional<std::string>& name, const std::optional<Date>& expires);

  // ---- Shared cookie store ----
  // The shared store's cookies for the address; nothing for no (or an unreadable) address.
  static std::optional<std::vector<HttpCookie>> persistenceCookieAtURL(
      const std::optional<std::string>& address);
  // Deletes those cookies from the shared store.
  static void clearPersistenceCookieAtUrl(const std::optional<std::string>& address);
  // Merges those cookies into the jar.
  void loadPersistenceCookieAtURL(const std::optional<std::string>& address);

  // ---- Debugging text ----
  std::string description() const override;
  static std::string cookieDescription(const HttpCookie& cookie);

  bool cookiesChanged() const { return changed_; }
  void setCookiesChanged(bool changed) { changed_ = changed; }

 private:
  mutable std::mutex mLocker_;
  std::vector<HttpCookie> cookies_;
  std::atomic<bool> changed_{false};
};

using BBSCookiesPtr = std::shared_ptr<BBSCookies>;

}  // namespace qimu
