/*
 * Keeps a redacted copy of what services send, in memory and as one JSON line per record in a file
 * for each kind. record() redacts first, then makes the values fit for JSON, stores the record,
 * appends the line and finally tells the observer. The one mutex guards the records, secrets,
 * observer and file append; it is not recursive, so methods that take it must be called with it
 * released.
 */
#include "platform/services/outbox.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <cerrno>
#include <cstring>

#include "platform/foundation/app_home.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_cookie_storage.h"

namespace qimu {
namespace {

// Applies to registered secrets and cookie values alike. It also keeps empty strings out of the
// list, on which the replacing loop in redactText would never end.
constexpr size_t kShortestSecret = 4;

// Keys whose values are secrets whatever they hold.
bool isSecretKey(std::string_view key) {
  // Matches a word anywhere in the key, ignoring case: "sessionId" and "userToken" both count as
  // secret.
  const std::string lower = lowercaseString(key);
  for (const char* word : {"password", "passwd", "pwd", "cookie", "session", "token", "secret",
                           "authcode"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// A value as JSON can hold it: bytes by size and digest, dates as seconds, objects by
// their description.
Value jsonReady(const Value& value) {
  switch (value.type()) {
    case Value::Type::Data:
      return Dictionary{{"bytes", static_cast<int64_t>(value.data()->size())},
                        {"md5", md5Hex(*value.data())}};
    case Value::Type::Date:
      return value.date()->timeIntervalSince1970();
    case Value::Type::Object:
      return value.description();
    case Value::Type::Double:
      // JSON has no NaN or infinity, so those become text.
      return std::isfinite(value.doubleValue()) ? value : Value(value.description());
    case Value::Type::Array: {
      Array out;
      for (const Value& v : *value.array()) out.push_back(jsonReady(v));
      return out;
    }
    case Value::Type::Dictionary: {
      Dictionary out;
      for (const auto& [k, v] : *value.dictionary()) out.set(k, jsonReady(v));
      return out;
    }
    case Value::Type::String:
      // JSON text has to be valid UTF-8, so a string that is not is written as the hex of its
      // bytes: two bytes become four digits.
      return isValidUTF8(*value.string()) ? value : Value(hexString(std::span(
                 reinterpret_cast<const uint8_t*>(value.string()->data()), value.string()->size())));
    default:
      return value;
  }
}

}  // namespace

std::string Outbox::folderPath() {
  const std::string root = AppHome::rootPath();
  return root.empty() ? std::string() : appendPathComponent(root, "Outbox");
}

std::vector<std::string> Outbox::currentSecrets() const {
  std::vector<std::string> secrets;
  {
    // The lock covers only the copy, so the cookie store is never called while it is held.
    std::lock_guard lock(mutex_);
    secrets = secrets_;
  }
  // Cookies are read afresh on each call, so a new cookie's value is covered without being
  // registered.
  for (const HttpCookie& cookie : HttpCookieStorage::sharedStorage().cookies()) {
    if (cookie.value().size() >= kShortestSecret) secrets.push_back(cookie.value());
  }
  // Longer secrets first, so that a secret holding a shorter one is blotted out whole.
  std::sort(secrets.begin(), secrets.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return secrets;
}

std::string Outbox::redactText(std::string_view text,
                               const std::vector<std::string>& secrets) const {
  std::string out(text);
  for (const std::string& secret : secrets) {
    size_t at = 0;
    while ((at = out.find(secret, at)) != std::string::npos) {
      out.replace(at, secret.size(), kOutboxRedacted);
      // Steps past the marker just written. With the secret "acted", a search resumed at the old
      // position would find it inside "[redacted]" and never finish.
      at += std::strlen(kOutboxRedacted);
    }
  }
  return out;
}

Value Outbox::redactWith(const Value& value, const std::vector<std::string>& secrets) const {
  switch (value.type()) {
    case Value::Type::String:
      return redactText(*value.string(), secrets);
    case Value::Type::Array: {
      Array out;
      for (const Value& v : *value.array()) out.push_back(redactWith(v, secrets));
      return out;
    }
    case Value::Type::Dictionary: {
      Dictionary out;
      for (const auto& [k, v] : *value.dictionary()) {
        // The whole value is replaced, even an array or dictionary, without looking inside. A nil
        // stays nil, which shows that nothing was there.
        out.set(k, isSecretKey(k) && !v.isNil() ? Value(kOutboxRedacted)
                                                : redactWith(v, secrets));
      }
      return out;
    }
    default:
      return value;
  }
}

std::string Outbox::redact(std::string_view text) const {
  return redactText(text, currentSecrets());
}

Value Outbox::redactValue(const Value& value) const { return redactWith(value, currentSecrets()); }

void Outbox::registerSecret(std::string secret) {
  if (secret.size() < kShortestSecret) return;
  std::lock_guard lock(mutex_);
  // A secret registered twice is kept once, so a single unregisterSecret() drops it.
  if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) {
    secrets_.push_back(std::move(secret));
  }
}

void Outbox::unregisterSecret(std::string_view secret) {
  std::lock_guard lock(mutex_);
  std::erase(secrets_, secret);
}

std::string Outbox::record(std::string_view kind, Dictionary fields) {
  OutboxRecord record;
  record.kind = std::string(kind);
  record.time = Clock::current().now();
  // Redaction comes before everything else, so memory, file and observer all get the same cleaned
  // fields. A dictionary comes back from redactWith as a dictionary, which makes the dereference
  // below valid.
  Value redacted = redactValue(Value(std::move(fields)));
  record.fields = *redacted.dictionary();

  Dictionary line{{"kind", record.kind}, {"time", record.time}};
  // Only the file's line goes through jsonReady; the record in memory keeps its dates and bytes as
  // typed values.
  for (const auto& [k, v] : record.fields) line.set(k, jsonReady(v));
  auto text = jsonString(Value(line));
  Observer observer;
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
    // Copied so that it can be called without the lock: an observer may then call records(),
    // record() or setObserver() itself. The block also has to end before appendLine, which takes
    // the same mutex.
    observer = observer_;
  }
  std::string file;
  if (text) {
    file = appendLine(kind, *text + "\n");
  } else {
    qlog("Outbox: a " + std::string(kind) +
         " record cannot be written: " + text.error().localizedDescription());
  }
  // Runs even when nothing reached the file; the empty path tells the observer so.
  if (observer) observer(record, file);
  return file;
}

void Outbox::setObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::string Outbox::appendLine(std::string_view kind, const std::string& line) const {
  const std::string folder = folderPath();
  if (folder.empty()) return {};
  if (auto made = FileManager::defaultManager().createDirectoryAtPath(folder); !made) {
    qlog("Outbox: " + made.error().localizedDescription());
    return {};
  }
  const std::string path = appendPathComponent(folder, std::string(kind) + ".jsonl");
  // One write of a whole line to a file opened for appending: readers see whole lines, and
  // records of two threads never interleave inside a line.
  std::lock_guard lock(mutex_);
  // The file is made on the first record of its kind, and O_CLOEXEC keeps the descriptor from
  // passing to a program started by exec.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    qlog("Outbox: cannot open " + path + ": " + std::strerror(errno));
    return {};
  }
  ssize_t written = ::write(fd, line.data(), line.size());
  // A short write counts as a failure as well: the caller gets "" although part of the line may be
  // in the file.
  const bool whole = written == static_cast<ssize_t>(line.size());
  if (!whole) qlog("Outbox: cannot append to " + path + ": " + std::strerror(errno));
  ::close(fd);
  return whole ? path : std::string();
}

std::vector<OutboxRecord> Outbox::records(std::string_view kind) const {
  std::lock_guard lock(mutex_);
  // Answers copies, so the caller can walk them while other threads go on recording.
  if (kind.empty()) return records_;
  std::vector<OutboxRecord> out;
  for (const OutboxRecord& r : records_) {
    if (r.kind == kind) out.push_back(r);
  }
  return out;
}


}  // namespace qimu
