#pragma once
// BBSHtmlParser: the root of every page parser. It turns a page's bytes into an HTML document
// (trying the Chinese character sets one after the other), keeps the page URL against which
// the page's links are made absolute, guards its document with a lock, and carries the hooks
// the site's parsers override (source filters, the attributes holding an image's address,
// the smiley test).
//
// A parser is made bare (by ClassRegistry from a `parserClass` hook, or make_shared), then
// given its page with one of the initialisers, then its URL with setMHtmlUrl. Parsers may
// live on any thread; one parser is used by one thread at a time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parse/html_node.h"
#include "engine/parse/html_parser.h"
#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace qimu {

// Why a page parser kept no document.
inline constexpr char kBBSHtmlParserErrorDomain[] = "BBSHtmlParser";
// The bytes or text made no document with a body.
inline constexpr long kBBSHtmlParserErrorNoDocument = 1;

class BBSHtmlParser : public Object {
 public:
  using OptString = std::optional<std::string>;
  using OptText = std::optional<std::string_view>;

  // init: currentPage 1, no document.
  BBSHtmlParser();
  ~BBSHtmlParser() override;
  BBSHtmlParser(const BBSHtmlParser&) = delete;
  BBSHtmlParser& operator=(const BBSHtmlParser&) = delete;

  std::string className() const override { return "BBSHtmlParser"; }

  // ---- Initialisers (run once on a bare parser) ----
  // Each answers whether the page gave a document with a body element, the one kind of
  // document the parsers read; when it did not, no document is kept and parseError() says why.

  // Bytes (Data, in the charset the page declares, else GBK) or text (String). False for an
  // absent value or any other kind.
  virtual bool initWithHTML(const Value& input);
  virtual bool initWithHTMLData(const Data& data);
  virtual bool initWithHTMLString(std::string_view text);
  // The entry point of the screens: decodes with CP936, GB 18030, GBK, UTF-8, EUC-CN, Big5
  // in turn (UTF-8 first when the bytes are valid UTF-8 and the page declares utf-8), and
  // parses the text; bytes no decoder accepts are parsed raw in the charset the page declares
  // (else GBK). The page's declaration is read once for all of it.
  virtual bool initWithGBKData(const Data& data);
  // Why the last initialiser kept no document; nothing after one that kept a document.
  std::optional<Error> parseError() const;

  // A new parser of class T given its page; nullptr where the initialiser answers false.
  template <class T = BBSHtmlParser>
  static std::shared_ptr<T> parserWithGBKData(const Data& data) {
    auto parser = std::make_shared<T>();
    return parser->initWithGBKData(data) ? parser : nullptr;
  }
  template <class T = BBSHtmlParser>
  static std::shared_ptr<T> parserWithHTML(const Value& input) {
    auto parser = std::make_shared<T>();
    return parser->initWithHTML(input) ? parser : nullptr;
  }

  // Hooks cleaning the source before parsing: a cleaned source, or nothing to parse the source
  // as it stands (the base). The source is read in place, never copied, when they answer nothing.
  virtual std::optional<Data> filtSourceData(std::span<const uint8_t> data);
  virtual std::optional<std::string> filtSourceString(std::string_view text);

  // ---- Document and state ----

  std::shared_ptr<HTMLParser> mHTMLParser() const;
  // Keeps the document when it differs from the one held (under the parser's lock).
  void setMHTMLParser(std::shared_ptr<HTMLParser> document);
  // A document is held.
  virtual bool htmlReadly() const;
  // The body of the document; nullopt without one (a shortcut for the getters).
  std::optional<HTMLNode> body() const;
  void cancelParser();
  bool isCancel() const;
  virtual void clearCache() {}
  // Clears the cancel flag.
  virtual void startParser();

  const OptString& mHtmlUrl() const { return mHtmlUrl_; }
  void setMHtmlUrl(OptString url) { mHtmlUrl_ = std::move(url); }
  int32_t currentPage() const { return currentPage_; }
  void setCurrentPage(int32_t page) { currentPage_ = page; }

  // ---- Numbers and strings ----

  // The first run of digits after filterControlString (other characters, a minus sign too,
  // skipped); 0 for absent text or no digits; a run too long gives INT64_MAX.
  static uint64_t scanUint64String(OptText text);
  // The text percent-escaped in UTF-8, the reserved characters of RFC 3986 too.
  static OptString urlEncodeValue(OptText text);
  // The text percent-escaped in GB 18030; "" for absent text.
  static std::string AddPercentString(OptText text);

  // ---- Link resolution (nullopt when the page URL is needed and not set) ----

  // "http://" and the page URL's host.
  OptString BaseURLString() const;
  // "http://", the host, ":port" when not 80, and the page URL's path.
  OptString BaseRelateString() const;
  // Unchanged when it begins with "http"; else BaseRelateString followed by the link.
  OptString addRelateURLPath(OptText link) const;
  // The list parsers' resolver: links with "http" kept (trimmed); others against the site
  // root.
  OptString addURLPath(OptText link) const;
  // The full resolver against the page URL (see the .cpp for the rules).
  OptString addURLAllPath(OptText link) const;
  // The full resolver against an explicit base.
  static OptString AddAllURLStr(OptText base, OptText link);
  // The URL cut before its first "?".
  static std::string filterURLQury(std::string_view url);

  // ---- UIImage hooks ----

  // Attribute names that may hold an image's address, tried in order: "src", "SRC".
  virtual std::vector<std::string> imgAttributes() const;
  // Whether the image address is a smiley (never hidden); NO in the base.
  virtual bool isEmotionPhoto(std::string_view imageURL) const;

 protected:
  // The common paths of the initialisers once the input is known to be bytes or text: the
  // document is kept, or the failure says why there is none (no bytes, or no document with a
  // body made of them). Bytes are read in the charset they declare (else GBK); the second
  // form takes the declaration its caller has already read.
  Result<void> buildFromData(const Data& data);
  Result<void> buildFromData(const Data& data, const std::optional<std::string>& declaredCharset);
  Result<void> buildFromString(std::string_view text);

 private:
  Result<void> keepDocument(Result<std::shared_ptr<HTMLParser>> document);
  // Hands `text`, known to be well-formed UTF-8, to initWithHTMLString; the parse does not
  // check it once more when it reaches buildFromString as it is.
  bool initWithValidUTF8Text(std::string_view text);

  mutable std::mutex lock_;
  std::shared_ptr<HTMLParser> document_;
  std::optional<Error> parseError_;
  std::atomic<bool> bCancel_{false};
  OptString mHtmlUrl_;
  int32_t currentPage_ = 1;
  // The text initWithValidUTF8Text is handing on, while it does.
  std::string_view validText_;
};

}  // namespace qimu
