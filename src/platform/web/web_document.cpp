/*
 * Reads a page into a libxml2 tree and answers lookups, edits and serialisation on it for the web
 * view and its scripts. Bytes first go through the choice of a charset and a decoding to UTF-8,
 * and the parser sees only the decoded text. Elements are handed out as bare node pointers, so
 * nodes that leave the tree are kept in a list until collectGarbage() or the destructor frees
 * them. Edits also raise a change count, from which the web view tells that the page may look
 * different.
 */
#include "platform/web/web_document.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parserInternals.h>
#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

#include "platform/foundation/ascii_text.h"
#include "platform/foundation/quiet_libxml.h"
#include "platform/foundation/utf8_html_reading.h"
#include "platform/foundation/string_encoding.h"
#include "platform/foundation/ustring.h"

namespace qimu {

namespace {

// Malformed markup still gives a tree, the parser prints nothing, and it fetches nothing from the
// network itself.
constexpr int kParseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

// Sets libxml2 up once for the whole process, however many documents are parsed and from whichever
// thread comes first.
void initLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// libxml2 wants zero-terminated text, which a string_view does not promise, so the text is copied
// into the caller's `keep`. The pointer is good only until `keep` changes or goes away, so two
// arguments of one call need two strings. A zero byte inside the text ends it for libxml2.
const xmlChar* X(std::string_view s, std::string& keep) {
  keep.assign(s);
  return reinterpret_cast<const xmlChar*>(keep.c_str());
}

// Takes ownership of a string libxml2 allocated: it must be released with xmlFree, and the caller
// must not use the pointer afterwards. Null gives an empty string, so a caller that must tell
// missing from empty has to check first.
std::string takeText(xmlChar* text) {
  if (!text) return "";
  std::string out(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return out;
}

bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// The name as a lowercase copy, ready for plain comparison with lowercase literals; empty for a
// null node.
std::string nameOf(const xmlNode* n) {
  return n && n->name ? asciiLowercase(reinterpret_cast<const char*>(n->name)) : "";
}

// Whether the node's name reads `tag` in any case, compared in place.
bool hasName(const xmlNode* n, std::string_view tag) {
  return n && n->name && asciiEqualsIgnoringCase(reinterpret_cast<const char*>(n->name), tag);
}

// Visits the elements below `top` in document order without recursion; `visit` answers true
// to stop.
template <typename Visit>
void walkElements(const xmlNode* top, Visit&& visit) {
  // Starts at the children, so `top` itself is not visited, and a null `top` visits nothing.
  const xmlNode* n = top ? top->children : nullptr;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) {
      // The node's links are read after `visit` returns, so a visitor must not unlink or free the
      // node it is given.
      if (visit(const_cast<xmlNode*>(n))) return;
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n && n != top && !n->next) n = n->parent;
    // The climb stops at the first ancestor with a next sibling. Coming back to `top` means
    // everything below it has been seen; without this test the walk would go on into the siblings
    // of `top`.
    if (!n || n == top) return;
    n = n->next;
  }
}

// The charset a page names in its first bytes (<meta charset> or http-equiv content).
std::string sniffCharset(const Data& bytes) {
  // Only the first 2048 bytes are searched, so a charset declared further down does not count.
  const size_t n = std::min<size_t>(bytes.size(), 2048);
  std::string head =
      asciiLowercase(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
  size_t at = 0;
  while ((at = head.find("charset", at)) != std::string::npos) {
    size_t p = at + 7;
    while (p < head.size() && std::isspace(static_cast<unsigned char>(head[p]))) ++p;
    // With content="text/html; charset=gb2312" the '=' follows the word directly, and the name
    // runs up to the closing quote, giving "gb2312". The word "charset" without a '=' after it is
    // passed over.
    if (p < head.size() && head[p] == '=') {
      ++p;
      while (p < head.size() && (std::isspace(static_cast<unsigned char>(head[p])) ||
                                 head[p] == '"' || head[p] == '\'')) {
        ++p;
      }
      // The name is the longest run of letters, digits and - _ . : from here. An empty run does
      // not end the search, so a later declaration can still answer.
      size_t e = p;
      while (e < head.size() && (std::isalnum(static_cast<unsigned char>(head[e])) ||
                                 head[e] == '-' || head[e] == '_' || head[e] == '.' ||
                                 head[e] == ':')) {
        ++e;
      }
      if (e > p) return head.substr(p, e - p);
    }
    // `p` is at least seven characters past the match, so each turn moves forward and the loop
    // ends.
    at = p;
  }
  return "";
}

// The name libxml2 reads a charset by: the Chinese charsets as their superset, the default
// Latin-1 as browsers read it.
std::string readingCharset(const std::string& named) {
  // An empty answer means that no charset was named, which lets parse() go on to its next source.
  // A name not listed here passes through unchanged, for decodePage() to look up.
  std::string c = asciiLowercase(trimAscii(named));
  if (c == "gb2312" || c == "gbk" || c == "x-gbk" || c == "gb_2312-80" || c == "cp936" ||
      c == "gb18030") {
    return "GB18030";
  }
  if (c == "iso-8859-1" || c == "latin1" || c == "us-ascii" || c == "ascii") return "windows-1252";
  if (c == "utf8") return "UTF-8";
  return c.empty() ? "" : named;
}

// The page's bytes as UTF-8, read the way browsers read them: each bad byte sequence becomes
// U+FFFD and the reading goes on, so nothing after it is lost. A charset not known here is
// read as windows-1252 (and `named` says so).
std::string decodePage(std::span<const uint8_t> bytes, std::string& named) {
  const CFStringEncoding encoding = CFStringConvertIANACharSetNameToEncoding(named);
  if (encoding == kCFStringEncodingUTF8) {
    // Going to UTF-16 and back is what replaces the bad sequences; good text comes out the same.
    return fromUTF16(toUTF16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  if (encoding != kCFStringEncodingInvalidId) {
    if (auto text = decodeStringReplacingInvalid(bytes, encoding)) return *text;
    if (auto text = decodeString(bytes, encoding, true)) return *text;
  }
  // Reached for an unknown charset, and also when both decoders gave nothing for a known one.
  // `named` is rewritten because parse() keeps it as the document's charset.
  named = "windows-1252";
  return decodeStringReplacingInvalid(bytes, kCFStringEncodingWindowsLatin1).value_or("");
}

struct StyleEntry {
  std::string name;
  std::string value;
};

// Splits a style attribute into its declarations, in order and with duplicates kept: "Color: red;
// top:0" gives color = "red" and top = "0". Names are lowercased, values only trimmed. Parts
// without a colon or without a name are dropped.
std::vector<StyleEntry> parseStyle(std::string_view style) {
  std::vector<StyleEntry> out;
  size_t start = 0;
  // The last part ends at size(), which puts `start` at size() + 1 and ends the loop; an empty
  // style makes one pass that adds nothing.
  while (start <= style.size()) {
    size_t end = style.find(';', start);
    if (end == std::string_view::npos) end = style.size();
    std::string_view part = style.substr(start, end - start);
    // Only the first colon separates name from value, so a value that holds a colon itself, such
    // as an address in url(), stays whole.
    size_t colon = part.find(':');
    if (colon != std::string_view::npos) {
      std::string name = asciiLowercase(trimAscii(part.substr(0, colon)));
      if (!name.empty()) out.push_back({name, std::string(trimAscii(part.substr(colon + 1)))});
    }
    start = end + 1;
  }
  return out;
}

// The reverse of parseStyle() in one fixed spelling: the entries color/red and top/0 become
// "color: red; top: 0;". No entries give an empty string.
std::string writeStyle(const std::vector<StyleEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    if (!out.empty()) out += " ";
    out += e.name + ": " + e.value + ";";
  }
  return out;
}

// libxml2's HTML serialiser writes the attributes it takes for addresses ("href", "src",
// "action", the "name" of an "a") escaped as URIs, so that " x.mp4 " reaches the browser as
// "x.mp4%20" and "http://[::1]/" as "http://%5B::1%5D/", an address the browser cannot read;
// a browser writes them as they are, escaped only as HTML text. The serialiser leaves the value
// of an attribute in a namespace as it is and writes its name with the namespace's prefix, so
// for the time of a dump such attributes below `root` are put in a namespace without a prefix
// (never declared in the tree), which writes them as plain attributes, as they are.
class AddressesAsWritten {
 public:
  // Marks `root` and everything below it, but none of its siblings. The tree stays altered while
  // this object lives, so it must outlive the dump and nothing else should read the attributes'
  // namespaces meanwhile.
  explicit AddressesAsWritten(xmlNodePtr root) {
    xmlNodePtr node = root;
    while (node) {
      // Elements that have a namespace of their own are not marked, though the walk still goes on
      // to their children.
      if (node->type == XML_ELEMENT_NODE && !node->ns) mark(node);
      if ((node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
           node->type == XML_HTML_DOCUMENT_NODE) &&
          node->children) {
        node = node->children;
        continue;
      }
      while (node && node != root && !node->next) node = node->parent;
      // Ends the walk once the climb is back at `root`, or when `root` has no children at all.
      node = node && node != root ? node->next : nullptr;
    }
  }
  // The marked attributes point at `plain_`, a member of this object, so they must be reset before
  // it goes away. Null is their true former value, since mark() skips attributes that already had
  // a namespace.
  ~AddressesAsWritten() {
    for (xmlAttrPtr attribute : marked_) attribute->ns = nullptr;
  }
  // A copy would hold pointers to attributes marked with the first object's namespace and reset
  // them a second time, at its own end.
  AddressesAsWritten(const AddressesAsWritten&) = delete;
  AddressesAsWritten& operator=(const AddressesAsWritten&) = delete;

 private:
  void mark(xmlNodePtr element) {
    // "name" is written as an address only on an anchor; on an input or a meta element it is left
    // alone.
    const bool anchor = xmlStrcasecmp(element->name, BAD_CAST "a") == 0;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
      if (attribute->ns) continue;
      const xmlChar* name = attribute->name;
      if (xmlStrcasecmp(name, BAD_CAST "href") == 0 || xmlStrcasecmp(name, BAD_CAST "src") == 0 ||
          xmlStrcasecmp(name, BAD_CAST "action") == 0 ||
          (anchor && xmlStrcasecmp(name, BAD_CAST "name") == 0)) {
        attribute->ns = &plain_;
        marked_.push_back(attribute);
      }
    }
  }

  xmlNs plain_{};  // no prefix, no address
  std::vector<xmlAttrPtr> marked_;
};

// The markup of one node with its subtree, with no indentation added (format 0). Empty when no
// output buffer can be had.
std::string dumpNode(xmlDocPtr doc, xmlNodePtr node) {
  AddressesAsWritten addresses(node);
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (!out) return "";
  htmlNodeDumpFormatOutput(out, doc, node, nullptr, 0);
  xmlOutputBufferFlush(out);
  // The buffer owns its content, so the text is copied out before the buffer is closed.
  std::string result(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                     xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return result;
}


// Whether the element's "id" reads `id`, read in place when its value is one text (as parsed
// values are), without a copy of every id on the way.
bool idAttributeEquals(const xmlNode* element, std::string_view id) {
  const xmlAttr* attr = xmlHasProp(element, reinterpret_cast<const xmlChar*>("id"));
  // An element without an "id" matches nothing, not even an empty `id`; an "id" present but empty
  // matches the empty one below.
  if (!attr) return false;
  const xmlNode* only = attr->children;
  if (!only) return id.empty();
  if (!only->next && only->type == XML_TEXT_NODE) {
    return only->content && id == reinterpret_cast<const char*>(only->content);
  }
  // A value in several pieces, or one holding an entity reference, has to be put together by
  // libxml2 first; that copy is freed here.
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
  const bool match = value && id == reinterpret_cast<const char*>(value);
  xmlFree(value);
  return match;
}

}  // namespace

// Owns the libxml2 tree and the nodes outside it. Element handles own nothing: they stay good as
// long as their node is in the tree or waiting in the graveyard.
struct WebDocument::Impl {
  htmlDocPtr doc = nullptr;
  // Nodes out of the tree (taken out, or created and not yet inserted).
  std::vector<xmlNodePtr> graveyard;

  ~Impl() {
    // The loose nodes go first, because their names and strings may live in the document's
    // dictionary, which goes away with the document.
    freeGraveyard();
    if (doc) xmlFreeDoc(doc);
  }
  // Frees the nodes that are still out of any tree (decided for all of them before freeing
  // any: a freed subtree may hold later entries).
  void freeGraveyard() {
    std::vector<xmlNodePtr> roots;
    for (xmlNodePtr n : graveyard) {
      // A node with a parent was put back into the page or inside another loose node, and is freed
      // with whatever holds it. Only the tops of loose subtrees are freed here.
      if (!n->parent) roots.push_back(n);
    }
    graveyard.clear();
    // An element taken out, put back and taken out again is listed twice. Sorting brings the equal
    // pointers together so that unique() leaves one, and no node is freed twice.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (xmlNodePtr n : roots) xmlFreeNode(n);
  }
};

#define NODE(e) static_cast<xmlNodePtr>((e).node_)

WebDocument::WebDocument(std::unique_ptr<Impl> impl, URL documentURL, std::string charset)
    : impl_(std::move(impl)), documentURL_(std::move(documentURL)), charset_(std::move(charset)) {}

// Defined here because Impl is complete only in this file, and destroying the pointer to it needs
// the complete type.
WebDocument::~WebDocument() = default;

std::shared_ptr<WebDocument> WebDocument::parse(const Data& bytes, const std::string& charset,
                                                const URL& documentURL) {
  initLibxml();
  std::string named = readingCharset(charset);
  // A charset given by the caller wins over the page's own declaration, and windows-1252 is the
  // last resort. With no charset given, a page declaring "gbk" is read as GB18030.
  if (named.empty()) named = readingCharset(sniffCharset(bytes));
  if (named.empty()) named = "windows-1252";
  // A page ends at its first zero byte.
  size_t length = static_cast<size_t>(std::find(bytes.begin(), bytes.end(), uint8_t{0}) -
                                      bytes.begin());
  // libxml2 takes lengths as int.
  length = std::min<size_t>(length, INT_MAX);
  QuietLibxml quiet;
  auto impl = std::make_unique<Impl>();
  std::string url = documentURL.absoluteString();
  if (length > 0) {
    const std::string text = decodePage(std::span<const uint8_t>(bytes.data(), length), named);
    // The text is UTF-8 by now whatever the page declares. Without HTML_PARSE_IGNORE_ENC a
    // "gb2312" in its meta element could make the parser decode it a second time.
    impl->doc = htmlReadMemory(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)),
                               url.c_str(), "UTF-8", kParseOptions | HTML_PARSE_IGNORE_ENC);
  }
  // Empty input, or input the parser makes nothing of, becomes an empty page, so that there is
  // still a root, a head and a body to work with.
  if (!impl->doc) {
    static const char kEmpty[] = "<html><head></head><body></body></html>";
    // The -1 leaves the terminating zero out of the markup.
    impl->doc = htmlReadMemory(kEmpty, sizeof kEmpty - 1, url.c_str(), "UTF-8", kParseOptions);
  }
  return std::shared_ptr<WebDocument>(new WebDocument(std::move(impl), documentURL, named));
}

std::shared_ptr<WebDocument> WebDocument::parseString(std::string_view html,
                                                      const URL& documentURL) {
  Data bytes(html.begin(), html.end());
  // Naming the charset keeps parse() from looking for one in the markup, so a meta element left
  // over from another encoding has no effect.
  auto doc = parse(bytes, "UTF-8", documentURL);
  doc->charset_ = "UTF-8";
  return doc;
}

std::shared_ptr<WebDocument> WebDocument::blank() {
  // Empty markup makes parse() put in its empty page, so a blank document has a head and a body
  // that scripts can fill.
  return parseString("", *URL::parse("about:blank"));
}

URL WebDocument::baseURL() const {
  // The first base element whose address is not blank and can be parsed wins; the others are
  // passed over. It is looked up anew at each call, so an edit that adds or changes a base element
  // counts at once.
  for (WebElement base : getElementsByTagName("base")) {
    if (auto href = attribute(base, "href")) {
      std::string written(trimAscii(*href));
      if (written.empty()) continue;
      if (auto url = documentURL_.isEmpty() ? URL::parse(written)
                                            : URL::parse(written, documentURL_)) {
        return *url;
      }
    }
  }
  return documentURL_;
}

namespace {

// Whether the text begins with a letter and then only letters, digits, '+', '-' or '.' up to a
// colon. "mailto:x" does; "a/b:c" does not, because the slash comes before the colon.
bool hasScheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return false;
}

// "http://next" -> "http://next/": an address with a host and no path gets the root path, as
// the browser engine writes it.
URL withRootPath(const URL& url) {
  if (!url.isHTTP() || !url.hasAuthority() || !url.path().empty()) return url;
  const std::string& text = url.absoluteString();
  size_t start = text.find("://");
  if (start == std::string::npos) return url;
  // The path would stand before any query or fragment, so the slash goes in there: a host followed
  // by "?a=1" becomes the host, "/", then "?a=1". The search starts past the "://".
  size_t end = text.find_first_of("?#", start + 3);
  if (end == std::string::npos) end = text.size();
  std::string fixed = text.substr(0, end) + "/" + text.substr(end);
  return URL::parse(fixed).value_or(url);
}

}  // namespace

// Tries the address as written, then leniently if it has a scheme, then with its invalid
// characters escaped. The order matters: an address that parses as it stands is not escaped.
// Nothing is answered when all of them fail.
std::optional<URL> WebDocument::resolve(std::string_view written) const {
  std::string text(trimAscii(written));
  URL base = baseURL();
  const bool absolute = hasScheme(text);
  auto attempt = [&](std::string_view t) -> std::optional<URL> {
    // An absolute address needs no base, and an empty or about:blank base has nothing to resolve
    // against, so the text must then parse on its own.
    if (absolute || base.isEmpty() || base.absoluteString() == "about:blank") {
      return URL::parse(t);
    }
    return URL::parse(t, base);
  };
  if (auto url = attempt(text)) return withRootPath(*url);
  // An absolute address the engine does not rewrite: the reader's "http://reply:<id>".
  if (absolute) {
    // Returned as it is, without the root path that the other two ways add.
    if (auto url = URL::parseLenient(text)) return url;
  }
  // Spaces and non-ASCII characters as a browser sends them: percent-escaped in UTF-8.
  if (auto escaped = URL::parseEscapingInvalid(text)) {
    if (auto url = attempt(escaped->absoluteString())) return withRootPath(*url);
  }
  return std::nullopt;
}

std::string WebDocument::title() const {
  for (WebElement t : getElementsByTagName("title")) {
    // The text with white space collapsed, as the page's title reads.
    std::string raw = textContent(t), out;
    bool space = false;
    for (char c : raw) {
      if (std::isspace(static_cast<unsigned char>(c))) {
        // A gap is only remembered here and written before the next visible character, so leading
        // and trailing white space vanish: "  A \n B " reads "A B".
        space = !out.empty();
      } else {
        if (space) out += ' ';
        space = false;
        out += c;
      }
    }
    // Only the first title element counts, even when it is empty.
    return out;
  }
  return "";
}

std::string WebDocument::serialize() const {
  QuietLibxml quiet;
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (!out) return "";
  // Starting from the document node covers the whole page. The marks are taken off when this
  // object ends, after the text has been copied.
  AddressesAsWritten addresses(reinterpret_cast<xmlNodePtr>(impl_->doc));
  htmlDocContentDumpFormatOutput(out, impl_->doc, nullptr, 0);
  xmlOutputBufferFlush(out);
  std::string result(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                     xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return result;
}

namespace {

// Calls `each` for every node of the expression's result. An expression that is malformed, or that
// yields a number, string or boolean such as "count(//a)", calls nothing. The nodes may be
// attributes or texts as well as elements.
template <typename Each>
void evalXPath(xmlDocPtr doc, std::string_view xpath, Each&& each) {
  QuietLibxml quiet;
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  if (!ctx) return;
  std::string keep;
  xmlXPathObjectPtr result = xmlXPathEvalExpression(X(xpath, keep), ctx);
  if (result && result->type == XPATH_NODESET && result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) each(result->nodesetval->nodeTab[i]);
  }
  if (result) xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
}

}  // namespace

std::vector<std::string> WebDocument::valuesForXPath(std::string_view xpath) const {
  std::vector<std::string> out;
  // Reads the content of whatever node is found: "//a/@href" gives the addresses, "//a" the links'
  // text.
  evalXPath(impl_->doc, xpath, [&](xmlNodePtr n) { out.push_back(takeText(xmlNodeGetContent(n))); });
  return out;
}

std::vector<WebElement> WebDocument::elementsForXPath(std::string_view xpath) const {
  std::vector<WebElement> out;
  evalXPath(impl_->doc, xpath, [&](xmlNodePtr n) {
    // Attribute and text nodes have no element handle and are left out, so this list can be
    // shorter than countForXPath() says.
    if (isElement(n)) out.push_back(WebElement(n));
  });
  return out;
}

size_t WebDocument::countForXPath(std::string_view xpath) const {
  size_t count = 0;
  evalXPath(impl_->doc, xpath, [&](xmlNodePtr) { ++count; });
  return count;
}

// What the page asks to have loaded, in document order, each with its address as written and
// resolved. An address used twice is listed twice.
std::vector<WebSubresource> WebDocument::subresources() const {
  std::vector<WebSubresource> out;
  walkElements(reinterpret_cast<xmlNodePtr>(impl_->doc), [&](xmlNodePtr n) {
    std::string tag = nameOf(n);
    WebElement e(n);
    std::optional<std::string> written;
    WebSubresource::Kind kind = WebSubresource::Kind::Image;
    if (tag == "img") {
      written = attribute(e, "src");
    } else if (tag == "script") {
      written = attribute(e, "src");
      kind = WebSubresource::Kind::Script;
    } else if (tag == "link") {
      std::string rel = asciiLowercase(attribute(e, "rel").value_or(""));
      // A link counts only when its "rel" contains "stylesheet", so "alternate stylesheet" is
      // taken too. For other links `written` stays unset and the element is skipped below.
      if (rel.find("stylesheet") != std::string::npos) written = attribute(e, "href");
      kind = WebSubresource::Kind::StyleSheet;
    } else if (tag == "iframe" || tag == "frame") {
      written = attribute(e, "src");
      kind = WebSubresource::Kind::Frame;
    }
    // Blank addresses and those resolve() cannot read are dropped.
    if (written && !trimAscii(*written).empty()) {
      if (auto url = resolve(*written)) out.push_back({kind, *written, *url});
    }
    return false;
  });
  return out;
}

std::vector<std::string> WebDocument::imageSources() const {
  std::vector<std::string> out;
  for (WebElement img : getElementsByTagName("img")) {
    // The address as written, neither resolved nor checked; duplicates and empty ones are
    // included.
    if (auto src = attribute(img, "src")) out.push_back(*src);
  }
  return out;
}

WebElement WebDocument::documentElement() const {
  return WebElement(xmlDocGetRootElement(impl_->doc));
}

namespace {

// The first element of the document with that tag, the walk ending there.
xmlNodePtr firstElementNamed(xmlDocPtr doc, std::string_view tag) {
  xmlNodePtr found = nullptr;
  walkElements(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
    if (hasName(n, tag)) found = n;
    return found != nullptr;
  });
  return found;
}

}  // namespace

WebElement WebDocument::head() const { return WebElement(firstElementNamed(impl_->doc, "head")); }

WebElement WebDocument::body() const {
  if (xmlNodePtr found = firstElementNamed(impl_->doc, "body")) return WebElement(found);
  // A page made of frames has a frameset where others have a body.
  return WebElement(firstElementNamed(impl_->doc, "frameset"));
}

// The first match in document order when several elements share the id. Elements outside the tree
// are not found.
WebElement WebDocument::getElementById(std::string_view id) const {
  WebElement found;
  walkElements(reinterpret_cast<xmlNodePtr>(impl_->doc), [&](xmlNodePtr n) {
    const bool match = idAttributeEquals(n, id);
    if (match) found = WebElement(n);
    return match;
  });
  return found;
}

std::vector<WebElement> WebDocument::getElementsByName(std::string_view name) const {
  std::vector<WebElement> out;
  walkElements(reinterpret_cast<xmlNodePtr>(impl_->doc), [&](xmlNodePtr n) {
    xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>("name"));
    if (value && name == reinterpret_cast<const char*>(value)) out.push_back(WebElement(n));
    if (value) xmlFree(value);
    return false;
  });
  return out;
}

std::vector<WebElement> WebDocument::getElementsByTagName(std::string_view tag) const {
  std::vector<WebElement> out;
  const bool every = tag == "*";
  walkElements(reinterpret_cast<xmlNodePtr>(impl_->doc), [&](xmlNodePtr n) {
    if (every || hasName(n, tag)) out.push_back(WebElement(n));
    return false;
  });
  return out;
}

// The new element starts in the graveyard because nothing holds it yet. Once inserted it has a
// parent and the next collection leaves it alone; if it is still loose then, it is freed and its
// handle is dead.
WebElement WebDocument::createElement(std::string_view tag) {
  std::string keep;
  xmlNodePtr n = xmlNewDocNode(impl_->doc, nullptr, X(asciiLowercase(tag), keep), nullptr);
  if (!n) return WebElement();
  impl_->graveyard.push_back(n);
  return WebElement(n);
}

void WebDocument::appendChild(WebElement parent, WebElement child) {
  if (!parent || !child || parent == child) return;
  // Counted before the nesting check, so a refused move raises the count too; the count says that
  // the page may have changed, not that it did.
  ++changes_;
  // An element cannot go inside itself.
  for (xmlNodePtr p = NODE(parent); p; p = p->parent) {
    if (p == NODE(child)) return;
  }
  // Unlinking first makes this a move when the child is already somewhere in the page.
  xmlUnlinkNode(NODE(child));
  xmlAddChild(NODE(parent), NODE(child));
}

void WebDocument::prependChild(WebElement parent, WebElement child) {
  if (!parent || !child) return;
  ++changes_;
  xmlNodePtr first = NODE(parent)->children;
  // With no first child to go in front of, appending gives the same result. appendChild() makes
  // its own nesting check and counts again, so the change count rises by two here.
  if (!first) {
    appendChild(parent, child);
    return;
  }
  for (xmlNodePtr p = NODE(parent); p; p = p->parent) {
    if (p == NODE(child)) return;
  }
  xmlUnlinkNode(NODE(child));
  xmlAddPrevSibling(first, NODE(child));
}

void WebDocument::insertBefore(WebElement element, WebElement reference) {
  // A reference without a parent is the top of a loose subtree, where a sibling would belong to
  // nothing.
  if (!element || !reference || element == reference || !NODE(reference)->parent) return;
  ++changes_;
  for (xmlNodePtr p = NODE(reference); p; p = p->parent) {
    // Refuses to place an element beside something that it contains itself, which would cut the
    // subtree off in a loop.
    if (p == NODE(element)) return;
  }
  xmlUnlinkNode(NODE(element));
  xmlAddPrevSibling(NODE(reference), NODE(element));
}

void WebDocument::remove(WebElement element) {
  // The root element stays: the lookups and edits of the page start from it.
  if (!element || NODE(element) == xmlDocGetRootElement(impl_->doc)) return;
  ++changes_;
  xmlUnlinkNode(NODE(element));
  // The node is kept, not freed, so its handle can still be read or inserted again until the next
  // collection. Removing a loose element lists it twice, which freeGraveyard() allows for.
  impl_->graveyard.push_back(NODE(element));
}

std::string WebDocument::tagName(WebElement element) const { return nameOf(NODE(element)); }

std::optional<std::string> WebDocument::attribute(WebElement element, std::string_view name) const {
  if (!element) return std::nullopt;
  std::string keep;
  // libxml2 compares names exactly and its HTML parser stores them in lowercase, hence the
  // lowercased name. A missing attribute gives nothing, an empty one an empty string.
  xmlChar* value = xmlGetProp(NODE(element), X(asciiLowercase(name), keep));
  if (!value) return std::nullopt;
  return takeText(value);
}

void WebDocument::setAttribute(WebElement element, std::string_view name, std::string_view value) {
  if (!element) return;
  ++changes_;
  std::string k1, k2;
  // Both pointers are in use during the one call, so each has its own string behind it. A value
  // already there is replaced.
  xmlSetProp(NODE(element), X(asciiLowercase(name), k1), X(value, k2));
}

void WebDocument::removeAttribute(WebElement element, std::string_view name) {
  if (!element) return;
  ++changes_;
  std::string keep;
  xmlAttrPtr attr = xmlHasProp(NODE(element), X(asciiLowercase(name), keep));
  if (attr) xmlRemoveProp(attr);
}

std::optional<std::string> WebDocument::styleProperty(WebElement element,
                                                      std::string_view property) const {
  std::string name = asciiLowercase(property);
  for (const auto& e : parseStyle(attribute(element, "style").value_or(""))) {
    if (e.name == name) return e.value;
  }
  return std::nullopt;
}

// Rewrites the whole style attribute with one property changed: setting top to "5px" on
// "color:red" gives "color: red; top: 5px;". The change is counted by the setAttribute() or
// removeAttribute() at the end.
void WebDocument::setStyleProperty(WebElement element, std::string_view property,
                                   std::string_view value) {
  if (!element) return;
  std::string name = asciiLowercase(property);
  auto entries = parseStyle(attribute(element, "style").value_or(""));
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const StyleEntry& e) { return e.name == name; });
  std::string v(trimAscii(value));
  // A blank value takes the property away, as it does for a script that assigns an empty string to
  // a style property.
  if (v.empty()) {
    if (it != entries.end()) entries.erase(it);
  } else if (it != entries.end()) {
    it->value = v;
  } else {
    entries.push_back({name, v});
  }
  // With its last property gone the attribute goes too, rather than staying behind empty.
  if (entries.empty()) {
    removeAttribute(element, "style");
  } else {
    setAttribute(element, "style", writeStyle(entries));
  }
}

std::string WebDocument::innerHTML(WebElement element) const {
  if (!element) return "";
  QuietLibxml quiet;
  std::string out;
  // Each child is dumped on its own and the parts joined, which leaves out the element's own tags.
  for (xmlNodePtr c = NODE(element)->children; c; c = c->next) out += dumpNode(impl_->doc, c);
  return out;
}

std::string WebDocument::outerHTML(WebElement element) const {
  if (!element) return "";
  QuietLibxml quiet;
  return dumpNode(impl_->doc, NODE(element));
}

std::string WebDocument::textContent(WebElement element) const {
  if (!element) return "";
  return takeText(xmlNodeGetContent(NODE(element)));
}

void WebDocument::setInnerHTML(WebElement element, std::string_view html) {
  if (!element) return;
  ++changes_;
  initLibxml();
  QuietLibxml quiet;
  // Old children leave the tree; their handles stay valid until the next collection.
  while (xmlNodePtr c = NODE(element)->children) {
    xmlUnlinkNode(c);
    // Scripts may still hold these children, so they wait in the graveyard rather than being freed
    // here.
    impl_->graveyard.push_back(c);
  }
  // Empty markup only clears the element.
  if (html.empty()) return;
  htmlDocPtr fragment = nullptr;
  if (isValidUTF8(html) && html.size() < static_cast<size_t>(INT_MAX / 2)) {
    // Handed to libxml2 in parts: no joined copy of the markup, and (the markup being UTF-8
    // already) no converted copy either.
    fragment = readUTF8HTML({"<html><body>", html, "</body></html>"}, kParseOptions, nullptr);
  } else {
    constexpr std::string_view kOpen = "<html><body>", kClose = "</body></html>";
    std::string wrapped;
    wrapped.reserve(kOpen.size() + html.size() + kClose.size());
    wrapped.append(kOpen).append(html).append(kClose);
    // The way for markup that is not valid UTF-8 or is very long: a joined copy, with the length
    // held to what an int can say. The wrapper puts the markup in a body, whose children are what
    // is moved below.
    fragment = htmlReadMemory(wrapped.data(), static_cast<int>(std::min<size_t>(wrapped.size(), INT_MAX)),
                              nullptr, "UTF-8", kParseOptions);
  }
  if (!fragment) return;
  xmlNodePtr fragmentBody = nullptr;
  walkElements(reinterpret_cast<xmlNodePtr>(fragment), [&](xmlNodePtr n) {
    if (hasName(n, "body")) fragmentBody = n;
    return fragmentBody != nullptr;
  });
  if (fragmentBody) {
    // The parsed nodes move into the document rather than being copied: adopting re-homes
    // their names and strings in the document's dictionary before the fragment is freed.
    while (xmlNodePtr c = fragmentBody->children) {
      // Taking the first child away each time makes the next one first, so the loop ends when the
      // body is empty and the order is kept.
      xmlUnlinkNode(c);
      if (xmlDOMWrapAdoptNode(nullptr, fragment, c, impl_->doc, NODE(element), 0) != 0 ||
          !xmlAddChild(NODE(element), c)) {
        // A node that could not be adopted or attached belongs to no tree by now, so it is freed
        // on the spot and the rest still go in.
        xmlFreeNode(c);
      }
    }
  }
  // Only the fragment's shell is left; the nodes that moved now belong to this document.
  xmlFreeDoc(fragment);
}

// The text goes in as one text node and is not parsed, so "<b>" in it is shown as those characters
// and makes no element.
void WebDocument::setTextContent(WebElement element, std::string_view text) {
  if (!element) return;
  ++changes_;
  while (xmlNodePtr c = NODE(element)->children) {
    xmlUnlinkNode(c);
    impl_->graveyard.push_back(c);
  }
  std::string keep(text);
  xmlNodePtr t = xmlNewDocTextLen(impl_->doc, reinterpret_cast<const xmlChar*>(keep.data()),
                                  static_cast<int>(keep.size()));
  // Once attached, the node belongs to the element; if attaching fails, nobody else would free it.
  if (t && !xmlAddChild(NODE(element), t)) xmlFreeNode(t);
}

WebElement WebDocument::parent(WebElement element) const {
  if (!element) return WebElement();
  xmlNodePtr p = NODE(element)->parent;
  // Above the root element stands the document node, which is no element, so the root's parent is
  // a null handle.
  return isElement(p) ? WebElement(p) : WebElement();
}

WebElement WebDocument::closest(WebElement element, std::string_view tag) const {
  // The search begins with the element itself, so an "a" asked for its closest "a" answers itself.
  // A null handle finds nothing.
  for (xmlNodePtr n = NODE(element); n; n = n->parent) {
    if (isElement(n) && hasName(n, tag)) return WebElement(n);
  }
  return WebElement();
}

std::vector<WebElement> WebDocument::formControls(WebElement form) const {
  std::vector<WebElement> out;
  if (!form) return out;
  // Controls count by standing inside the form, at any depth and in document order.
  walkElements(NODE(form), [&](xmlNodePtr n) {
    std::string tag = nameOf(n);
    if (tag == "input" || tag == "select" || tag == "textarea" || tag == "button") {
      out.push_back(WebElement(n));
    }
    return false;
  });
  return out;
}

// Walks everything below `top`, or the whole document for a null handle, without recursion. For
// <p>a<b>c</b></p> the visitor gets: enter p, text "a", enter b, text "c", leave b, leave p. `top`
// itself is neither entered nor left.
void WebDocument::visit(WebElement top, WebNodeVisitor& visitor) const {
  const xmlNode* root = top ? NODE(top) : reinterpret_cast<const xmlNode*>(impl_->doc);
  if (!root) return;
  const xmlNode* n = root->children;
  while (n) {
    bool descend = false;
    switch (n->type) {
      case XML_ELEMENT_NODE: {
        const WebElement element(const_cast<xmlNode*>(n));
        const std::string_view tag = n->name ? reinterpret_cast<const char*>(n->name) : "";
        // The visitor is asked even about an element without children. An element it declines, or
        // one with nothing inside, is left at once, so each enterElement() has its leaveElement().
        descend = visitor.enterElement(element, tag) && n->children;
        if (!descend) visitor.leaveElement(element);
        break;
      }
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (n->content) visitor.text(reinterpret_cast<const char*>(n->content));
        break;
      case XML_ENTITY_REF_NODE: {
        // An entity the parser kept as a reference has no text in place, so its replacement is
        // fetched and passed on as text.
        const std::string replacement = takeText(xmlNodeGetContent(n));
        if (!replacement.empty()) visitor.text(replacement);
        break;
      }
      // Comments, the doctype and the like are passed over without a call.
      default: break;
    }
    if (descend) {
      n = n->children;
      continue;
    }
    // On to the next node, leaving every element whose content ends here.
    while (n != root && !n->next) {
      n = n->parent;
      // Back at the top, everything below it has been left already, and the top was not entered.
      if (n == root || !n) return;
      visitor.leaveElement(WebElement(const_cast<xmlNode*>(n)));
    }
    n = n == root ? nullptr : n->next;
  }
}

// Frees what is outside the tree. Handles to removed or never inserted elements are dead
// afterwards, so call it only when none of them will be used again.
void WebDocument::collectGarbage() { impl_->freeGraveyard(); }

}  // namespace qimu
