#pragma once
// The outbox: what the application's services send on a person's behalf (mails, messages,
// shares, saved pictures, store sheets, analytics hits) is recorded here instead of leaving
// the machine. Tests read the records in memory; every record is also appended, as one JSON
// line, to <home>/Outbox/<kind>.jsonl so that a person running the application can see it.
//
// Secrets never reach a record: values under keys that name a password, a cookie, a session
// or a token are replaced by "[redacted]", and so is every occurrence of a registered secret
// (the account's password, its session cookie values) and of any value held in the shared
// cookie store, wherever it stands in a text. Thread-safe.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/value.h"

namespace qimu {

inline constexpr char kOutboxRedacted[] = "[redacted]";

struct OutboxRecord {
  std::string kind;
  double time = 0;  // seconds since 1970, from the current clock
  Dictionary fields;
};

class Outbox {
 public:
  // The process's outbox.
  static Outbox& shared();

  Outbox() = default;
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Records what a service sent. `kind` names the service ("mail", "share" ...); the record
  // keeps `fields` with its secrets redacted. The line written to the file holds "kind",
  // "time" and the fields; values JSON cannot hold (bytes, dates, objects) are written as
  // their description, bytes as {"bytes": size, "md5": digest}. A file that cannot be
  // written is logged once per failure; the record is kept in memory all the same. Answers
  // the file the line went to ("" when none was written).
  std::string record(std::string_view kind, Dictionary fields);

  // The records so far, oldest first; only those of `kind` when it is not empty.
  std::vector<OutboxRecord> records(std::string_view kind = {}) const;

  // The text with every known secret replaced (what a log line of a service should carry).
  std::string redact(std::string_view text) const;
  Value redactValue(const Value& value) const;

  // A secret to keep out of every record (ignored when shorter than 4 characters, which
  // would blot out ordinary text).
  void registerSecret(std::string secret);
  void unregisterSecret(std::string_view secret);

  // Told of every record once it is kept, with the file its line went to ("" when none was
  // written): the program tells the person what the application sent on their behalf. Called
  // on the recording thread, outside the outbox's lock; an empty function stops it.
  using Observer = std::function<void(const OutboxRecord& record, const std::string& file)>;
  void setObserver(Observer observer);

  // <home>/Outbox; "" when there is no home.
  static std::string folderPath();

 private:
  Value redactWith(const Value& value, const std::vector<std::string>& secrets) const;
  std::string redactText(std::string_view text, const std::vector<std::string>& secrets) const;
  std::vector<std::string> currentSecrets() const;
  // The file the line was appended to; "" when it could not be.
  std::string appendLine(std::string_view kind, const std::string& line) const;

  mutable std::mutex mutex_;
  std::vector<OutboxRecord> records_;
  std::vector<std::string> secrets_;
  Observer observer_;
};

}  // namespace qimu
