/*
 * Turns an outbox record into one line for the terminal, or into nothing. An open-url record is
 * handled first and shows its address, unless that is empty. Other kinds need a name from
 * outboxKindName, and a kind without one gives no notice. An empty file name selects the wording
 * for a sheet that was not saved.
 */
#include "app/outbox_notice.h"

namespace qimu {
namespace {

// What a record kind is called in a notice; null for kinds the person is not told of.
const char* outboxKindName(const std::string& kind) {
  if (kind == "mail") return "a mail";
  if (kind == "message") return "a text message";
  if (kind == "share") return "a share";
  if (kind == "photo") return "a picture for the photo album";
  if (kind == "store") return "an application store page";
  return nullptr;
}

}  // namespace

std::optional<std::string> outboxNotice(const OutboxRecord& record, const std::string& file) {
  if (record.kind == "open-url") {
    const std::string url = record.fields.get("url").stringValue();
    if (url.empty()) return std::nullopt;
    return "qimu: the application opens an address in the system browser: " + url;
  }
  const char* name = outboxKindName(record.kind);
  if (!name) return std::nullopt;
  if (file.empty()) {
    return "qimu: the application sent " + std::string(name) +
           "; it could not be saved to the Outbox folder (the log says why)";
  }
  return "qimu: the application sent " + std::string(name) + "; nothing leaves this machine: " +
         "it is saved in " + file;
}

}  // namespace qimu
