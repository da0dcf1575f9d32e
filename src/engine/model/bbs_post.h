#pragma once
// BBSPost: one post of a thread: its author, date, floor, ids and body (HTML). A post made by
// create() carries a fresh local identifier (postID) that the thread page's command links use
// to name it; a decoded post has none, and no body (the body is never archived).
#include <memory>
#include <optional>
#include <string>

#include "engine/model/record_coding.h"
#include "platform/foundation/data.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/object.h"

namespace qimu {

class BBSPost : public Object, public Coding {
 public:
  BBSPost() = default;
  // A new post: not the starter's, with a new UUID as postID.
  static std::shared_ptr<BBSPost> create();
  void init();

  bool bRootWirter = false;
  OptString rpUserID;
  OptString rpUserName;
  OptString rpUserAccount;
  OptString rpDateString;
  OptString rpUserVCardImageUrl;
  OptString rpUserMainPageUrl;
  OptString mContentString;  // the body as HTML; not archived
  OptString mFloor;
  OptString mReplyID;
  OptString rpPostID;

  bool isRoot() const { return bRootWirter; }
  // rpUserName is present.
  bool isValid() const { return rpUserName.has_value(); }
  const OptString& postID() const { return mPostID_; }

  // A plain-text excerpt of the body: at most 100 characters whole, else the first 99
  // followed by "..."; control characters filtered. Nothing without a body.
  OptString contentText() const;
  // The body's UTF-8 bytes; nothing without a body.
  std::optional<Data> contentData() const;
  // The quote the reply editor starts with: "[quote]%@[/quote]" with contentText.
  virtual std::string referContent() const;

  std::string className() const override { return "BBSPost"; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  void initWithCoder(KeyedUnarchiver& coder) override;

 protected:
  OptString mPostID_;
};

}  // namespace qimu
