/*
 * Turns a page's bytes into a libxml2 HTML document and hands out node handles on it. The creation
 * functions reduce their input to bytes plus a charset name and pass both to parse(), whose result
 * withTree() stores in a new parser. That result is a tree owning the document and the arena its
 * blocks lie in. The accessors wrap the stored document node in handles that share this tree, so a
 * handle stays usable after the parser is gone.
 */
#include "engine/parse/html_parser.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "common/charsets/kw_charset_convert.h"
#include "engine/parse/html_raw_xml.h"
#include "engine/parse/html_tree.h"
#include "platform/foundation/ascii_text.h"
#include "platform/foundation/libxml_arena.h"
#include "platform/foundation/quiet_libxml.h"
#include "platform/foundation/utf8_html_reading.h"
#include "platform/foundation/ustring.h"
#include "platform/net/http_request.h"
#include "platform/net/url.h"

namespace qimu {

namespace {

// Recover, no error reports, no warning reports.
constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;

// Runs before each parse of non-empty input; the once flag lets several threads parse first at the
// same time while xmlInitParser runs once.
void initLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// Accepts both spellings in any letter case, so "utf8" counts. Any other name makes parse() take
// the converting reader.
bool namesUTF8(std::string_view encoding) {
  return asciiEqualsIgnoringCase(encoding, "UTF-8") || asciiEqualsIgnoringCase(encoding, "UTF8");
}

// The parsed page; no tree when the bytes hold no document, an error when there are none.
// `validUTF8`: the caller knows the bytes to be well-formed UTF-8.
Result<std::shared_ptr<HTMLTree>> parse(const HTMLParser::Bytes& data, const std::string& charset,
                                        bool validUTF8 = false) {
  // The one outcome here that carries an error; the later failures give a null tree without one.
  if (!data || data->empty()) return Error(kHTMLParserErrorDomain, kHTMLParserErrorNoData);
  initLibxml();
  // The page ends at its first zero byte, if it has one.
  const auto* bytes = reinterpret_cast<const char*>(data->data());
  // For the six bytes "<p>a", zero, "b", the zero is found at offset 4, so length is 4 and "b" is
  // not read.
  const void* zero = std::memchr(bytes, 0, data->size());
  const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes)
                             : data->size();
  // Length is 0 when the very first byte is zero. The upper bound keeps the casts to int below
  // from overflowing, as htmlReadMemory takes its size as an int.
  if (length == 0 || length > static_cast<size_t>(INT32_MAX)) return std::shared_ptr<HTMLTree>();
  const char* encoding = charset.empty() ? HTMLParser::defaultEnc() : charset.c_str();
  // The document's blocks come from an arena of its own, given back with the document.
  auto arena = std::make_unique<LibxmlArena>();
  // Must be in force before libxml2 allocates the document. The arena is held by pointer, so
  // moving it into the tree further down leaves the object itself where it is.
  LibxmlArena::Scope inArena(*arena);
  QuietLibxml quiet;
  const std::string_view text(bytes, length);
  // The direct reader is used only for well-formed UTF-8, and the check is skipped when the caller
  // vouches for the bytes. Malformed bytes labelled UTF-8 go to htmlReadMemory, as do all other
  // charsets.
  htmlDocPtr doc = namesUTF8(encoding) && (validUTF8 || isValidUTF8(text))
                       // Read as it is, a part at a time: no copy of the page beside the
                       // caller's bytes (htmlReadMemory keeps one and a converted one).
                       ? readUTF8HTML({text}, kParseOptions, "")
                       : htmlReadMemory(bytes, static_cast<int>(length), "", encoding,
                                        kParseOptions);
  if (!doc) {
    // Once more with the parser's default options (reports kept quiet).
    doc = htmlReadMemory(bytes, static_cast<int>(length), "", encoding,
                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  }
  if (!doc) return std::shared_ptr<HTMLTree>();
  auto tree = std::make_shared<HTMLTree>();
  tree->docs.push_back(rawOf(doc));
  tree->arenas.push_back(std::move(arena));
  return tree;
}

// The first element of that name in document order below the document node.
std::optional<HTMLNode> firstNamed(const std::optional<HTMLNode>& doc, std::string_view name) {
  if (!doc) return std::nullopt;
  const xmlNode* found = nullptr;
  // The names are compared exactly, case included. Returning true at the first match ends the
  // walk, so a later element of the same name can't replace it.
  htmlTreeWalkElements(xmlOf(doc->htmlNode()), [&](const xmlNode* n) {
    if (n->name && name == reinterpret_cast<const char*>(n->name)) found = n;
    return found != nullptr;
  });
  if (!found) return std::nullopt;
  return HTMLNode(doc->tree(), rawOf(const_cast<xmlNodePtr>(found)));
}

}  // namespace

HTMLParser::HTMLParser() = default;
HTMLParser::~HTMLParser() = default;

std::shared_ptr<HTMLParser> HTMLParser::withTree(Result<std::shared_ptr<HTMLTree>> tree,
                                                 Error* error) {
  auto parser = std::make_shared<HTMLParser>();
  // The error has to be reported before the next statement moves the result away.
  reportError(tree, error);
  // An error and a null tree both end up as a null tree_, so the caller still gets a parser, one
  // without a document.
  parser->tree_ = std::move(tree).value_or(nullptr);
  if (parser->tree_) {
    // The document stands as the node its handles hold.
    parser->docNode_ = rawOf(reinterpret_cast<xmlNodePtr>(xmlOf(parser->tree_->docs.front())));
  }
  return parser;
}

std::shared_ptr<HTMLParser> HTMLParser::initWithData(const Bytes& data, const char* enCharName,
                                                     Error* error) {
  return withTree(parse(data, enCharName ? enCharName : ""), error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithData(const Bytes& data,
                                                     std::optional<std::string_view> enName,
                                                     Error* error) {
  // A string_view need not end in a zero byte, so the name is copied to get a C string. Passing
  // that pointer selects the const char* overload, not this function again.
  const std::string charset = enName ? std::string(*enName) : std::string();
  return initWithData(data, charset.c_str(), error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithData(const Bytes& data, NSStringEncoding encoding,
                                                     Error* error) {
  // An encoding without an IANA name passes nullptr on and is therefore read as UTF-8.
  auto name =
      CFStringConvertEncodingToIANACharSetName(CFStringConvertNSStringEncodingToEncoding(encoding));
  return initWithData(data, name ? name->c_str() : nullptr, error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithString(std::optional<std::string_view> text,
                                                       Error* error) {
  // Missing text becomes absent bytes and empty text an empty span; parse() reports the no-data
  // error for both.
  if (!text) return initWithData(Bytes(), defaultEnc(), error);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()),
                                       text->size());
  return initWithData(Bytes(bytes), defaultEnc(), error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithValidUTF8(std::string_view text, Error* error) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Goes to parse() directly because initWithData cannot pass on the promise of validity. Text
  // that breaks the promise would reach the direct reader unchecked.
  return withTree(parse(Bytes(bytes), defaultEnc(), true), error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithUtf8Data(const Bytes& data, Error* error) {
  return initWithData(data, defaultEnc(), error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithGBKData(const Bytes& data, Error* error) {
  return initWithData(data, "GBK", error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithHTMLData(const Bytes& data, Error* error) {
  // Nil data yields no name, so GBK is chosen, and parse() then reports the missing data.
  const auto name = IANANameFromScanHTMLData(data);
  return initWithData(data, name ? name->c_str() : "GBK", error);
}

std::shared_ptr<HTMLParser> HTMLParser::initWithContentsOfURL(const URL& url, Error* error) {
  SharedData body;
  if (url.scheme() == "file") {
    std::ifstream in(url.path(), std::ios::binary);
    if (!in) {
      setError(error, Error::withDescription("NSCocoaErrorDomain", 260,
                                             "The file could not be opened: " + url.path()));
      // A failed load gives no parser at all, unlike a failed parse, which gives one without a
      // document.
      return nullptr;
    }
    body = std::make_shared<const Data>(std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>());
  } else {
    auto request = HttpRequest::requestWithURL(url);
    // Blocks the calling thread until the request ends; the error and the body are read only after
    // that.
    request->startSynchronous();
    if (auto failure = request->error()) {
      setError(error, *failure);
      return nullptr;
    }
    body = request->responseBody();
  }
  const auto name = IANANameFromScanHTMLData(*body);
  // The bytes are passed as a view, so body has to stay alive until the parse returns.
  return initWithData(*body, name ? name->c_str() : defaultEnc(), error);
}

bool HTMLParser::hasDocument() const { return docNode_ != nullptr; }

std::optional<HTMLNode> HTMLParser::doc() const {
  if (!docNode_) return std::nullopt;
  return HTMLNode(tree_, docNode_);
}

// This and the two accessors below search the tree again on each call, so they follow edits made
// through handles.
std::optional<HTMLNode> HTMLParser::html() const { return firstNamed(doc(), "html"); }
std::optional<HTMLNode> HTMLParser::body() const { return firstNamed(doc(), "body"); }
std::optional<HTMLNode> HTMLParser::head() const { return firstNamed(doc(), "head"); }

std::optional<std::vector<HTMLNode>> HTMLParser::searchWithXPathQuery(
    std::string_view query) const {
  auto document = doc();
  if (!document) return std::nullopt;
  return document->nodesForXPath(query);
}

std::optional<std::string> HTMLParser::IANANameFromScanHTMLData(const Bytes& data) {
  if (!data) return std::nullopt;
  return KWCharsetConvert::IANANameFromScanHTMLData(*data);
}

NSStringEncoding HTMLParser::defaultHTMLDecodeNSStringEncoding() {
  return NSISOLatin1StringEncoding;
}

// A string literal, so the pointer parse() takes from here stays valid throughout.
const char* HTMLParser::defaultEnc() { return "UTF-8"; }

}  // namespace qimu
