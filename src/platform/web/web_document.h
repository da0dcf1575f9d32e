#pragma once
// WebDocument: the page a web view holds, a real HTML tree (libxml2 underneath, kept out of
// this header). It is parsed from a page's bytes in their charset, edited by the script
// statements the web view answers, read back by XPath, and written out as HTML.
//
// Elements are reached through WebElement handles. A handle stays valid until the end of the
// script evaluation that made it: nodes taken out of the tree are freed only when
// collectGarbage() runs (the web view calls it after each evaluation).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/data.h"
#include "platform/net/url.h"

namespace qimu {

class WebDocument;

// A handle on one element of a WebDocument (null when it names none).
class WebElement {
 public:
  WebElement() = default;
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const WebElement&) const = default;

 private:
  friend class WebDocument;
  explicit WebElement(void* node) : node_(node) {}
  void* node_ = nullptr;
};

// What WebDocument::visit reports of the nodes below its top, in document order.
class WebNodeVisitor {
 public:
  virtual ~WebNodeVisitor() = default;
  // An element begins (`tag` as the document holds it: lower case in a parsed page); false
  // passes over what it holds.
  virtual bool enterElement(WebElement element, std::string_view tag) = 0;
  // The element's content ended: called for every element entered, passed over or not.
  virtual void leaveElement(WebElement element) { (void)element; }
  // A text of the content, one of the pieces textContent joins.
  virtual void text(std::string_view text) { (void)text; }
};

// A resource the page asks for as it loads: a picture, a script, a style sheet or a frame.
struct WebSubresource {
  enum class Kind { Image, Script, StyleSheet, Frame };
  Kind kind = Kind::Image;
  // The address as the page writes it, and resolved against the document's base.
  std::string written;
  URL url;
};

class WebDocument {
 public:
  // Parses page bytes. `charset` is the charset the answer named ("" when none): the page's
  // own meta charset is used then, else Latin-1 (windows-1252) as browsers do. GB2312 and GBK
  // are read as GB18030, their superset. Never fails: bytes that are no HTML give a document
  // holding them as text.
  static std::shared_ptr<WebDocument> parse(const Data& bytes, const std::string& charset,
                                            const URL& documentURL);
  // Parses UTF-8 text (loadHTMLString).
  static std::shared_ptr<WebDocument> parseString(std::string_view html, const URL& documentURL);
  // The empty page "about:blank".
  static std::shared_ptr<WebDocument> blank();

  ~WebDocument();
  WebDocument(const WebDocument&) = delete;
  WebDocument& operator=(const WebDocument&) = delete;

  // The address the page was loaded from (empty for a string without a base).
  const URL& documentURL() const { return documentURL_; }
  // The address relative links resolve against: the first <base href>, else documentURL().
  URL baseURL() const;
  // Resolves a link as written in the page; nothing when it makes no URL.
  std::optional<URL> resolve(std::string_view written) const;
  // The charset the bytes were read in ("UTF-8" for strings).
  const std::string& charset() const { return charset_; }

  // ---- Reading ----
  std::string title() const;
  // The whole document as HTML (UTF-8).
  std::string serialize() const;
  // Values of the nodes an XPath expression selects: an element's text, an attribute's value,
  // a text node's text. Empty for an expression that selects nothing or cannot be evaluated.
  std::vector<std::string> valuesForXPath(std::string_view xpath) const;
  // The elements selected, as handles (elements only).
  std::vector<WebElement> elementsForXPath(std::string_view xpath) const;
  size_t countForXPath(std::string_view xpath) const;
  // What the page loads as it loads, in document order.
  std::vector<WebSubresource> subresources() const;
  // Every <img> source (as written) in document order.
  std::vector<std::string> imageSources() const;

  // ---- Elements ----
  WebElement documentElement() const;
  WebElement head() const;
  WebElement body() const;
  WebElement getElementById(std::string_view id) const;
  std::vector<WebElement> getElementsByName(std::string_view name) const;
  std::vector<WebElement> getElementsByTagName(std::string_view tag) const;
  // A new element outside the tree (freed unless appended before the next collection).
  WebElement createElement(std::string_view tag);
  void appendChild(WebElement parent, WebElement child);
  // Puts the child first among the parent's children.
  void prependChild(WebElement parent, WebElement child);
  // Puts the element just before `reference` (under the same parent).
  void insertBefore(WebElement element, WebElement reference);
  // Takes the element out of the tree.
  void remove(WebElement element);

  std::string tagName(WebElement element) const;  // lower case
  std::optional<std::string> attribute(WebElement element, std::string_view name) const;
  void setAttribute(WebElement element, std::string_view name, std::string_view value);
  void removeAttribute(WebElement element, std::string_view name);
  // A CSS property of the element's style attribute ("font-size"); nothing when unset.
  std::optional<std::string> styleProperty(WebElement element, std::string_view property) const;
  // Sets (or with "" removes) one property in the style attribute, keeping the others.
  void setStyleProperty(WebElement element, std::string_view property, std::string_view value);
  std::string innerHTML(WebElement element) const;
  std::string outerHTML(WebElement element) const;
  std::string textContent(WebElement element) const;
  // Replaces the element's children by the parsed fragment.
  void setInnerHTML(WebElement element, std::string_view html);
  // Replaces the element's children by one text node.
  void setTextContent(WebElement element, std::string_view text);
  WebElement parent(WebElement element) const;
  // The nearest enclosing element (or the element itself) with that tag.
  WebElement closest(WebElement element, std::string_view tag) const;
  // Walks the nodes below `top` (below the document itself when `top` is null) once, in
  // document order, copying nothing: what one reading of a large page asks, where the
  // element lists and textContent above would walk it and copy it once each.
  void visit(WebElement top, WebNodeVisitor& visitor) const;
  // Form controls of a form (input, select, textarea, button) in document order.
  std::vector<WebElement> formControls(WebElement form) const;

  // Frees the nodes taken out of the tree since the last collection.
  void collectGarbage();

  // Grows with every edit (nodes moved, taken out, attributes or contents set), so that a
  // reader can tell whether the document changed since it last looked.
  uint64_t changeCount() const { return changes_; }

 private:
  struct Impl;
  WebDocument(std::unique_ptr<Impl> impl, URL documentURL, std::string charset);
  std::unique_ptr<Impl> impl_;
  URL documentURL_;
  std::string charset_;
  uint64_t changes_ = 0;
};

}  // namespace qimu
