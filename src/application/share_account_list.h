#pragma once
// ShareAccountList: the accounts the sharing service reported as authorised, one entry per
// platform, in "authListCache.plist" of the temporary folder: an array of dictionaries with
// "title" (the platform's display name), "type" (the service's platform code) and "username"
// (the account's nickname). Nothing reads it back but this list itself.
//
// The file is written atomically. A file that does not read as such a list is moved aside
// (NAME.corrupt, one log line) and the list starts empty, so one bad write never stops the
// next authorisation from being kept. Main thread.
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

class ShareAccountList {
 public:
  ShareAccountList() = delete;

  static constexpr const char* kFileName = "authListCache.plist";
  // <home>/tmp/authListCache.plist.
  static std::string path();

  // The stored entries; empty when there is no file or (after moving it aside) a corrupt one.
  static Array load();
  // The platform's entry gets the nickname, or a new entry is appended; the list is written.
  static Result<void> record(int platformCode, const std::string& title,
                             const std::string& username);
};

}  // namespace qimu
