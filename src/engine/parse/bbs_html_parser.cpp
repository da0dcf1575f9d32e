#include "engine/parse/bbs_html_parser.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "common/charsets/kw_charset_convert.h"
#include "common/text/nsstring_filter.h"
#include "engine/parse/page_decoder.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/log.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "platform/foundation/ustring.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

// Big5 with the ETen extensions, as KWCharsetConvert reads it, without its log line.
std::optional<std::string> quietBig5(const KWCharsetConvert::Bytes& data) {
  return decodeString(data.value_or(std::span<const uint8_t>()), kCFStringEncodingBig5_E);
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Whether the link begins with a URL scheme ("http:", "https:", "mailto:" ...).
bool hasScheme(std::string_view link) {
  if (link.empty() || !std::isalpha(static_cast<unsigned char>(link[0]))) return false;
  for (size_t i = 1; i < link.size(); ++i) {
    const auto c = static_cast<unsigned char>(link[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// The parts of an absolute URL text: "scheme://authority", the path, and "?query" (with its
// "?"), split by hand so that texts a strict parser refuses still resolve as they did.
struct SplitURL {
  std::string origin;
  std::string path;
  std::string query;  // from "?" on, fragment included
};

std::optional<SplitURL> split(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const size_t pathStart = url.find_first_of("/?#", schemeEnd + 3);
  SplitURL out;
  if (pathStart == std::string_view::npos) {
    out.origin = std::string(url);
    return out;
  }
  out.origin = std::string(url.substr(0, pathStart));
  const size_t queryStart = url.find_first_of("?#", pathStart);
  if (queryStart == std::string_view::npos) {
    out.path = std::string(url.substr(pathStart));
  } else {
    out.path = std::string(url.substr(pathStart, queryStart - pathStart));
    out.query = std::string(url.substr(queryStart));
  }
  return out;
}

// RFC 3986 dot-segment removal: "." dropped, each ".." removes one segment, never above
// the root.
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string> segments;
  size_t i = 0;
  const bool absolute = !path.empty() && path[0] == '/';
  if (absolute) i = 1;
  bool trailingSlash = false;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(i, end - i);
    const bool last = end == path.size();
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
      trailingSlash = true;
    } else if (seg == ".") {
      trailingSlash = true;
    } else {
      segments.emplace_back(seg);
      trailingSlash = false;
    }
    if (last) break;
    i = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k) out += "/";
    out += segments[k];
  }
  if (trailingSlash && !out.empty() && out.back() != '/') out += "/";
  return out;
}

// "../" resolution against an absolute base: the link's path taken from the base's folder,
// one segment up per "..".
std::optional<std::string> resolveParent(std::string_view base, std::string_view link) {
  auto parts = split(base);
  if (!parts) return std::nullopt;
  std::string folder = parts->path;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "/" : folder.substr(0, slash + 1);
  std::string linkPath(link);
  std::string linkQuery;
  if (const size_t q = linkPath.find_first_of("?#"); q != std::string::npos) {
    linkQuery = linkPath.substr(q);
    linkPath.erase(q);
  }
  return parts->origin + removeDotSegments(folder + linkPath) + linkQuery;
}

// A link appended to a base as a path component: exactly one "/" between them.
std::string appendComponent(std::string base, std::string_view link) {
  if (!base.empty() && base.back() == '/') {
    while (!link.empty() && link.front() == '/') link.remove_prefix(1);
    return base + std::string(link);
  }
  if (!link.empty() && link.front() == '/') return base + std::string(link);
  return base + "/" + std::string(link);
}

// Percent escapes decoded when the result holds any; nullopt when they do not decode.
std::optional<std::string> unescapedResult(std::string result) {
  if (result.find('%') == std::string::npos) return result;
  return replacePercentEscapes(result, kCFStringEncodingUTF8);
}

std::optional<URL> parsedPageURL(const std::optional<std::string>& page) {
  if (!page || page->empty()) return std::nullopt;
  auto escaped = addPercentEscapes(*page, kCFStringEncodingUTF8, "%#", "");
  if (!escaped) return std::nullopt;
  return URL::parse(*escaped);
}

// The bytes before the body: a page declares its charset in its head, so the body (most of a
// thread page) need not be scanned. Without a body tag, at most the first 64 KB.
std::span<const uint8_t> headBytes(const Data& data) {
  constexpr size_t kLimit = 64 * 1024;
  static constexpr std::string_view kBody = "<body";
  const size_t end = std::min(data.size(), kLimit);
  for (size_t i = 0; i + kBody.size() <= end; ++i) {
    if (data[i] != '<') continue;
    size_t k = 1;
    while (k < kBody.size() &&
           std::tolower(static_cast<unsigned char>(data[i + k])) == kBody[k]) {
      ++k;
    }
    if (k == kBody.size()) return std::span<const uint8_t>(data.data(), i);
  }
  return std::span<const uint8_t>(data.data(), end);
}

// Whether the bytes hold the text in some mix of cases (ASCII).
bool holdsNoCase(std::span<const uint8_t> bytes, std::string_view text) {
  if (text.empty() || bytes.size() < text.size()) return text.empty();
  for (size_t i = 0; i + text.size() <= bytes.size(); ++i) {
    size_t k = 0;
    while (k < text.size() && std::tolower(bytes[i + k]) == text[k]) ++k;
    if (k == text.size()) return true;
  }
  return false;
}

// What a page declares of its charset, read from its head at most once on the page's way in:
// whether it is UTF-8 first (a head without "utf-8" or "utf8" in any case declares something
// else, most pages, and its declarations need not be read), the declared name itself only when
// the raw bytes are parsed.
class DeclaredCharset {
 public:
  explicit DeclaredCharset(const Data& data) : head_(headBytes(data)) {}

  bool isUTF8() {
    if (!holdsNoCase(head_, "utf-8") && !holdsNoCase(head_, "utf8")) return false;
    const std::optional<std::string>& declared = name();
    if (!declared) return false;
    const std::string lower = asciiLowercase(*declared);
    return lower == "utf-8" || lower == "utf8";
  }

  const std::optional<std::string>& name() {
    if (!read_) {
      name_ = KWCharsetConvert::IANANameFromScanHTMLData(head_);
      read_ = true;
    }
    return name_;
  }

 private:
  std::span<const uint8_t> head_;
  bool read_ = false;
  std::optional<std::string> name_;
};

// The document a page parser reads, or why there is none: the parse's own error (no bytes),
// or no document with a body made of them.
Result<std::shared_ptr<HTMLParser>> documentWithBody(std::shared_ptr<HTMLParser> document,
                                                     const Error& error) {
  if (!error.domain.empty()) return error;
  if (!document || !document->body()) {
    return Error::withDescription(kBBSHtmlParserErrorDomain, kBBSHtmlParserErrorNoDocument,
                                  "the page holds no document with a body");
  }
  return document;
}

}  // namespace

BBSHtmlParser::BBSHtmlParser() = default;

BBSHtmlParser::~BBSHtmlParser() {
  bCancel_ = true;
  mHtmlUrl_.reset();
  setMHTMLParser(nullptr);
}

// ---- Initialisers ----

bool BBSHtmlParser::initWithHTML(const Value& input) {
  if (const Data* data = input.data()) return static_cast<bool>(buildFromData(*data));
  if (const std::string* text = input.string()) return static_cast<bool>(buildFromString(*text));
  return false;
}

bool BBSHtmlParser::initWithHTMLData(const Data& data) {
  return static_cast<bool>(buildFromData(data));
}

bool BBSHtmlParser::initWithHTMLString(std::string_view text) {
  return static_cast<bool>(buildFromString(text));
}

Result<void> BBSHtmlParser::buildFromData(const Data& data) {
  const std::optional<Data> cleaned = filtSourceData(data);
  const std::span<const uint8_t> source = cleaned ? std::span<const uint8_t>(*cleaned)
                                                  : std::span<const uint8_t>(data);
  Error error;
  auto document = HTMLParser::initWithHTMLData(source, &error);
  return keepDocument(documentWithBody(std::move(document), error));
}

Result<void> BBSHtmlParser::buildFromData(const Data& data,
                                          const std::optional<std::string>& declaredCharset) {
  const std::optional<Data> cleaned = filtSourceData(data);
  const std::span<const uint8_t> source = cleaned ? std::span<const uint8_t>(*cleaned)
                                                  : std::span<const uint8_t>(data);
  Error error;
  auto document = HTMLParser::initWithData(
      HTMLParser::Bytes(source), declaredCharset ? declaredCharset->c_str() : "GBK", &error);
  return keepDocument(documentWithBody(std::move(document), error));
}

Result<void> BBSHtmlParser::buildFromString(std::string_view text) {
  const std::optional<std::string> cleaned = filtSourceString(text);
  const std::string_view source = cleaned ? std::string_view(*cleaned) : text;
  const bool valid = !cleaned && !validText_.empty() && text.data() == validText_.data() &&
                     text.size() == validText_.size();
  Error error;
  auto document = valid ? HTMLParser::initWithValidUTF8(source, &error)
                        : HTMLParser::initWithString(source, &error);
  return keepDocument(documentWithBody(std::move(document), error));
}

bool BBSHtmlParser::initWithValidUTF8Text(std::string_view text) {
  validText_ = text;
  const bool read = initWithHTMLString(text);
  validText_ = {};
  return read;
}

Result<void> BBSHtmlParser::keepDocument(Result<std::shared_ptr<HTMLParser>> document) {
  if (!document) {
    std::lock_guard<std::mutex> guard(lock_);
    parseError_ = document.error();
    return std::move(document).error();
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    parseError_.reset();
  }
  setMHTMLParser(std::move(*document));
  return {};
}

std::optional<Error> BBSHtmlParser::parseError() const {
  std::lock_guard<std::mutex> guard(lock_);
  return parseError_;
}

bool BBSHtmlParser::initWithGBKData(const Data& data) {
  // The page's own declaration is read once, here, for every decision below.
  DeclaredCharset declared(data);
  // Code page 936 accepts many UTF-8 byte sequences and would turn them into other Chinese
  // characters, so a page that declares UTF-8 and is valid UTF-8 is read as such first.
  if (declared.isUTF8()) {
    // Read where it lies: valid UTF-8 needs no copy on its way to the parser.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (isValidUTF8(text)) return initWithValidUTF8Text(text);
  }
  // Code page 936 first, in one pass into a reused buffer (most pages are read here).
  if (std::optional<CP936PageText> page = decodeCP936Page(data)) {
    return initWithValidUTF8Text(page->text());
  }
  using Decoder = std::optional<std::string> (*)(const KWCharsetConvert::Bytes&);
  // Big5 is tried quietly: a page every decoder refuses is told once, below, not once per
  // decoder that refused it.
  static const Decoder kDecoders[] = {
      &KWCharsetConvert::UTF8FromGB2312Data,
      &KWCharsetConvert::UTF8FromGBKData,          &KWCharsetConvert::stringFromUTF8Data,
      &KWCharsetConvert::UTF8FromEUC_CNGB2312Data, &quietBig5,
  };
  for (Decoder decode : kDecoders) {
    if (auto text = decode(KWCharsetConvert::Bytes(data))) return initWithHTMLString(*text);
  }
  // A stray byte would make every strict decoder refuse the whole page, and the raw bytes read
  // in a guessed charset garble every post: read it as GB 18030 with U+FFFD for each invalid
  // sequence, as browsers do.
  if (auto text = KWCharsetConvert::UTF8FromGB18030DataReplacingInvalid(data)) {
    if (kLogInputWarnings) {
      qlog("page bytes are not valid in any Chinese charset; invalid sequences replaced (" +
           std::to_string(data.size()) + " bytes)");
    }
    return initWithHTMLString(*text);
  }
  // The raw bytes, in the charset the page declares (else GBK).
  return static_cast<bool>(buildFromData(data, declared.name()));
}

std::optional<Data> BBSHtmlParser::filtSourceData(std::span<const uint8_t> /*data*/) {
  return std::nullopt;
}

std::optional<std::string> BBSHtmlParser::filtSourceString(std::string_view /*text*/) {
  return std::nullopt;
}

// ---- Document and state ----

std::shared_ptr<HTMLParser> BBSHtmlParser::mHTMLParser() const {
  std::lock_guard<std::mutex> guard(lock_);
  return document_;
}

void BBSHtmlParser::setMHTMLParser(std::shared_ptr<HTMLParser> document) {
  std::shared_ptr<HTMLParser> old;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (document == document_) return;
    old = std::move(document_);
    document_ = std::move(document);
  }
  // The old document is released outside the lock.
}

bool BBSHtmlParser::htmlReadly() const { return mHTMLParser() != nullptr; }

std::optional<HTMLNode> BBSHtmlParser::body() const {
  auto document = mHTMLParser();
  return document ? document->body() : std::nullopt;
}

void BBSHtmlParser::cancelParser() {
  std::lock_guard<std::mutex> guard(lock_);
  bCancel_ = true;
}

bool BBSHtmlParser::isCancel() const { return bCancel_; }

void BBSHtmlParser::startParser() { bCancel_ = false; }

// ---- Numbers and strings ----

uint64_t BBSHtmlParser::scanUint64String(OptText text) {
  if (!text) return 0;
  return uint64Value(*text);
}

BBSHtmlParser::OptString BBSHtmlParser::urlEncodeValue(OptText text) {
  if (!text) return std::nullopt;
  return addPercentEscapesToQueryComponent(*text, kCFStringEncodingUTF8);
}

std::string BBSHtmlParser::AddPercentString(OptText text) {
  if (!text) return "";
  return addPercentEscapes(*text, kCFStringEncodingGB_18030_2000).value_or("");
}

// ---- Link resolution ----

BBSHtmlParser::OptString BBSHtmlParser::BaseURLString() const {
  auto url = parsedPageURL(mHtmlUrl_);
  if (!url) return std::nullopt;
  return "http://" + url->host();
}

BBSHtmlParser::OptString BBSHtmlParser::BaseRelateString() const {
  auto url = parsedPageURL(mHtmlUrl_);
  if (!url) return std::nullopt;
  std::string out = "http://" + url->host();
  if (url->port() != -1 && url->port() != 80) out += ":" + std::to_string(url->port());
  return out + url->path();
}

BBSHtmlParser::OptString BBSHtmlParser::addRelateURLPath(OptText link) const {
  if (!link) return std::nullopt;
  if (startsWith(*link, "http")) return std::string(*link);
  auto base = BaseRelateString();
  if (!base) return std::nullopt;
  return *base + std::string(*link);
}

BBSHtmlParser::OptString BBSHtmlParser::addURLPath(OptText link) const {
  if (!link) return std::nullopt;
  const std::string l = trimWhitespaceAndNewlines(*link);
  if (l.empty()) return std::nullopt;
  if (startsWith(l, "http")) return l;
  auto base = BaseURLString();
  if (!base) return std::nullopt;
  return startsWith(l, "/") ? *base + l : *base + "/" + l;
}

BBSHtmlParser::OptString BBSHtmlParser::addURLAllPath(OptText link) const {
  if (!link) return std::nullopt;
  const std::string l = trimWhitespaceAndNewlines(*link);
  if (l.empty()) return std::nullopt;
  // Any link with a scheme is absolute.
  if (hasScheme(l)) return std::string(*link);
  if (startsWith(l, "/")) {
    auto base = BaseURLString();
    if (!base) return std::nullopt;
    return *base + l;
  }
  if (!mHtmlUrl_ || mHtmlUrl_->empty()) return std::nullopt;
  const std::string& page = *mHtmlUrl_;
  if (startsWith(l, "../")) return resolveParent(page, l);
  std::string result;
  if (page.back() == '/' || startsWith(l, "?")) {
    result = page + l;
  } else {
    auto parts = split(filterURLQury(page));
    if (parts && !parts->path.empty()) {
      const size_t slash = parts->path.rfind('/');
      result = parts->origin + parts->path.substr(0, slash + 1) + l;
    } else {
      result = appendComponent(filterURLQury(page), l);
    }
  }
  return unescapedResult(std::move(result));
}

BBSHtmlParser::OptString BBSHtmlParser::AddAllURLStr(OptText base, OptText link) {
  if (!base || !link) return std::nullopt;
  const std::string l = trimWhitespaceAndNewlines(*link);
  if (l.empty()) return std::nullopt;
  if (hasScheme(l)) return std::string(*link);
  auto parts = split(*base);
  if (!parts) return std::nullopt;
  if (startsWith(l, "/")) {
    auto url = URL::parseEscapingInvalid(*base);
    if (!url) return std::nullopt;
    return "http://" + url->host() + l;
  }
  // A base without path components cannot take a relative link.
  if (parts->path.empty()) return std::nullopt;
  if (startsWith(l, "../")) {
    auto resolved = resolveParent(parts->origin + parts->path, l);
    if (!resolved) return std::nullopt;
    return *resolved + parts->query;
  }
  std::string result;
  if (base->back() == '/') {
    result = std::string(*base) + l;
  } else {
    // The base's last component replaced by the link; the base's query stays at the end.
    const size_t slash = parts->path.rfind('/');
    result = parts->origin + parts->path.substr(0, slash + 1) + l + parts->query;
  }
  return unescapedResult(std::move(result));
}

std::string BBSHtmlParser::filterURLQury(std::string_view url) {
  const size_t q = url.find('?');
  return std::string(q == std::string_view::npos ? url : url.substr(0, q));
}

// ---- UIImage hooks ----

std::vector<std::string> BBSHtmlParser::imgAttributes() const { return {"src", "SRC"}; }

bool BBSHtmlParser::isEmotionPhoto(std::string_view) const { return false; }

}  // namespace qimu
