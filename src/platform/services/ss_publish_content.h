#pragma once
// What a share sends through the social sharing service: the content text and the text shown,
// a picture, a title, a link, a description and the media kind, with the units that tell the
// mail, text-message and instant-messenger platforms what to send in their own form.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/foundation/value.h"

namespace qimu {

enum class SSPublishContentMediaType : int { Text = 0, Image = 1, News = 2, Gif = 3, Auto = 4 };

std::string mediaTypeName(SSPublishContentMediaType type);

// A share picture: bytes (with a file name and a MIME type), a remote address or a local file.
struct SSPublishImage {
  enum class Kind { Bytes, Url, Path };
  Kind kind = Kind::Bytes;
  Data data;
  std::string fileName;
  std::string mimeType;
  std::string location;  // the address or the path

  static SSPublishImage withData(Data data, std::string fileName, std::string mimeType);
  static SSPublishImage withUrl(std::string url);
  static SSPublishImage withPath(std::string path);
  // What an outbox record says of it.
  Dictionary summary() const;
  bool operator==(const SSPublishImage&) const = default;
};

struct SSMailUnit {
  std::string subject;
  std::string content;
  bool isHTML = false;
  std::vector<SSPublishImage> attachments;
};

struct SSSMSUnit {
  std::string content;
  std::string subject;
  std::vector<SSPublishImage> attachments;
};

// The instant-messenger platform's unit.
struct SSMessengerUnit {
  SSPublishContentMediaType type = SSPublishContentMediaType::Text;
  std::string content;
  std::string title;
  std::string url;
  std::optional<SSPublishImage> image;
};

struct SSPublishContent {
  std::string content;
  std::string defaultContent;
  std::optional<SSPublishImage> image;
  std::string title;
  std::string url;
  std::string description;
  SSPublishContentMediaType mediaType = SSPublishContentMediaType::Text;

  std::optional<SSMailUnit> mailUnit;
  std::optional<SSSMSUnit> smsUnit;
  std::optional<SSMessengerUnit> messengerUnit;

  void addMailUnit(SSMailUnit unit) { mailUnit = std::move(unit); }
  void addSMSUnit(SSSMSUnit unit) { smsUnit = std::move(unit); }
  void addMessengerUnit(SSMessengerUnit unit) { messengerUnit = std::move(unit); }

  // The text a share shows: the content shown, else the content.
  const std::string& shownText() const { return defaultContent.empty() ? content : defaultContent; }
};

}  // namespace qimu
