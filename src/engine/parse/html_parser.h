#pragma once
// HTMLParser: one HTML document (libxml2 underneath) parsed from a page's bytes in a named,
// default or sniffed character set. Its nodes are read and edited through HTMLNode handles,
// which keep the document alive (see html_node.h).
//
// Parsing reads the bytes up to their end or their first zero byte, whichever comes first,
// in the charset given (UTF-8 when none), recovering from errors without reporting them.
// A parser without a document (no data, or bytes libxml2 makes nothing of) answers nil to
// every accessor.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/html_node.h"
#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/result.h"
#include "platform/foundation/string_encoding.h"

namespace qimu {

class URL;

inline constexpr char kHTMLParserErrorDomain[] = "HTMLParserdomain";
// No data was given.
inline constexpr long kHTMLParserErrorNoData = 1;

class HTMLParser {
 public:
  // Bytes that may be absent (nil data).
  using Bytes = std::optional<std::span<const uint8_t>>;

  // A parser without a document.
  HTMLParser();
  ~HTMLParser();
  HTMLParser(const HTMLParser&) = delete;
  HTMLParser& operator=(const HTMLParser&) = delete;

  // ---- Creation; each answers a parser, with or without a document ----
  // Absent or empty bytes set *error (when given) to HTMLParserdomain / 1.

  // The charset name given; none (nullptr or "") reads UTF-8 (defaultEnc).
  static std::shared_ptr<HTMLParser> initWithData(const Bytes& data, const char* enCharName,
                                                  Error* error = nullptr);
  // The charset name given; nullopt reads UTF-8.
  static std::shared_ptr<HTMLParser> initWithData(const Bytes& data,
                                                  std::optional<std::string_view> enName,
                                                  Error* error = nullptr);
  // The IANA name of a platform string encoding.
  static std::shared_ptr<HTMLParser> initWithData(const Bytes& data, NSStringEncoding encoding,
                                                  Error* error = nullptr);
  // Text, parsed from its UTF-8 bytes as UTF-8.
  static std::shared_ptr<HTMLParser> initWithString(std::optional<std::string_view> text,
                                                    Error* error = nullptr);
  // Text the caller knows to be well-formed UTF-8 (a decoder's output): parsed as
  // initWithString parses it, without checking it once more.
  static std::shared_ptr<HTMLParser> initWithValidUTF8(std::string_view text,
                                                       Error* error = nullptr);
  static std::shared_ptr<HTMLParser> initWithUtf8Data(const Bytes& data, Error* error = nullptr);
  static std::shared_ptr<HTMLParser> initWithGBKData(const Bytes& data, Error* error = nullptr);
  // The charset the page declares (IANANameFromScanHTMLData), else GBK.
  static std::shared_ptr<HTMLParser> initWithHTMLData(const Bytes& data, Error* error = nullptr);
  // The page loaded synchronously, in the charset it declares, else UTF-8. nullptr when the
  // load fails, with the load's error in *error when a place is given.
  static std::shared_ptr<HTMLParser> initWithContentsOfURL(const URL& url, Error* error = nullptr);

  // ---- Document ----

  bool hasDocument() const;
  // The document node itself.
  std::optional<HTMLNode> doc() const;
  // The first element named "html", "body" or "head" below the document node.
  std::optional<HTMLNode> html() const;
  std::optional<HTMLNode> body() const;
  std::optional<HTMLNode> head() const;
  // Every node the query selects over the whole document (maybe none); nullopt without a
  // document or when the query cannot be evaluated.
  std::optional<std::vector<HTMLNode>> searchWithXPathQuery(std::string_view query) const;

  // ---- Class operations ----

  // The charset the page declares (a meta tag or an XML declaration; names of 2 to 9
  // characters), or nullopt.
  static std::optional<std::string> IANANameFromScanHTMLData(const Bytes& data);
  // ISO Latin-1: the encoding the sniffing reads the bytes in first.
  static NSStringEncoding defaultHTMLDecodeNSStringEncoding();
  // "UTF-8".
  static const char* defaultEnc();

 private:
  // A parser holding the parse's document, or none (the error reported in `error`).
  static std::shared_ptr<HTMLParser> withTree(Result<std::shared_ptr<HTMLTree>> tree,
                                              Error* error);

  // Shares the ownership of the document (and of whatever its nodes were merged with).
  std::shared_ptr<HTMLTree> tree_;
  // The document node; null without a document.
  HTMLRawNode* docNode_ = nullptr;
};

}  // namespace qimu
