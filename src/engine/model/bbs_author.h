#pragma once
// BBSAuthor: a member as the user centre sees them, with the hooks that name the member's
// lists (titles, addresses and parser classes per channel). Every hook answers nothing in the
// base; a site subclass answers the ones its site has. Neither archived nor copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/record_coding.h"
#include "platform/foundation/object.h"
#include "platform/ui/ui_image.h"

namespace qimu {

class BBSAuthor : public Object {
 public:
  // This member is the logged-in user (the user centre shows the user's own lists).
  bool author_login = false;
  OptString author_face;
  OptString author_id;
  OptString author_name;
  OptString author_account;
  // A session object attached to the member.
  ObjectPtr bbsUser;

  virtual std::optional<UIImage> getAuthorImage() const { return std::nullopt; }
  // Titles of the member's thread lists.
  virtual std::optional<std::vector<std::string>> getThreadChannel() const { return std::nullopt; }
  // The address of the thread list of channel `index`.
  virtual OptString getThreadRequest(int32_t /*index*/) const { return std::nullopt; }
  // The class name of the parser for that list's pages (created through ClassRegistry).
  virtual OptString getThreadParserClass(int32_t /*index*/) const { return std::nullopt; }
  virtual std::optional<std::vector<std::string>> getMessageChannel() const { return std::nullopt; }
  virtual OptString getMessageRequest(int32_t /*index*/) const { return std::nullopt; }
  virtual OptString getMessageParserClass(int32_t /*index*/) const { return std::nullopt; }

  std::string className() const override { return "BBSAuthor"; }
};

using BBSAuthorPtr = std::shared_ptr<BBSAuthor>;

}  // namespace qimu
