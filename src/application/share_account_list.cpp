/*
 * Keeps the list as a property list that is read and rewritten whole for each recorded account,
 * with no copy in memory between calls. record depends on load, which returns only an array of
 * dictionaries or an empty array, so entries can be edited without further shape checks.
 */
#include "application/share_account_list.h"

#include "platform/foundation/app_home.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/path_component.h"
#include "platform/foundation/property_list.h"

namespace qimu {
namespace {

// Every entry must be a dictionary; the list must be an array.
bool isAccountList(const Value& value) {
  const Array* list = value.array();
  if (!list) return false;
  for (const Value& entry : *list) {
    if (!entry.isDictionary()) return false;
  }
  return true;
}

}  // namespace

std::string ShareAccountList::path() {
  return appendPathComponent(AppHome::temporaryPath(), kFileName);
}

Array ShareAccountList::load() {
  const std::string file = path();
  // A missing file is the normal first use: it returns early and logs nothing.
  if (!FileManager::defaultManager().fileExistsAtPath(file)) return {};
  Result<Value> read = propertyListFromFile(file);
  if (read && isAccountList(*read)) return *read->array();
  // Moving the file matters because the next record writes to the same path and would replace it.
  Result<std::string> aside = moveAsideCorrupt(file);
  qlog("The authorised-account list " + file + " is not a list of accounts" +
       (aside ? ": kept as " + *aside : std::string(" and cannot be moved aside")) +
       "; starting an empty list");
  return {};
}

Result<void> ShareAccountList::record(int platformCode, const std::string& title,
                                      const std::string& username) {
  Array list = load();
  bool found = false;
  for (Value& entry : list) {
    Dictionary& account = entry.mutableDictionary();
    // The number test keeps an entry without a numeric type from matching. A match changes only
    // the username; the stored title stays.
    if (account.get("type").isNumber() && account.get("type").intValue() == platformCode) {
      account.set("username", Value(username));
      found = true;
      break;
    }
  }
  if (!found) {
    list.push_back(Value(Dictionary{{"title", Value(title)},
                                    {"type", Value(static_cast<int32_t>(platformCode))},
                                    {"username", Value(username)}}));
  }
  return writePropertyListToFile(Value(std::move(list)), path());
}

}  // namespace qimu
