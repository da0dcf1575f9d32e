#include "engine/parse/html_writer.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>
#include <string_view>

#include "engine/parse/html_raw_xml.h"

namespace qimu {
namespace {

bool isText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_ENTITY_REF_NODE;
}

std::string_view xmlText(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool namedCaseless(const xmlChar* name, const char* wanted) {
  return name && xmlStrcasecmp(name, BAD_CAST wanted) == 0;
}

// The bytes appendEscaped does not copy as they are, marked in a table read once per byte.
struct EscapedBytes {
  bool special[256] = {};
  constexpr EscapedBytes() {
    for (int c = 0; c < 0x20; ++c) special[c] = c != '\n' && c != '\t' && c != '\r';
    special[static_cast<unsigned char>('<')] = true;
    special[static_cast<unsigned char>('>')] = true;
    special[static_cast<unsigned char>('&')] = true;
  }
};
constexpr EscapedBytes kEscapedBytes;

// Text and attribute values in an HTML document: "<", ">" and "&" as entities, other ASCII
// from the space up, tabs, line feeds, carriage returns and every byte of a multi-byte
// character as they are, other control characters left out.
void appendEscaped(std::string& out, std::string_view text) {
  const char* const data = text.data();
  const size_t size = text.size();
  size_t run = 0;  // start of the bytes not yet appended
  for (size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!kEscapedBytes.special[c]) continue;
    out.append(data + run, i - run);
    run = i + 1;
    if (c == '<') out += "&lt;";
    if (c == '>') out += "&gt;";
    if (c == '&') out += "&amp;";
  }
  out.append(data + run, size - run);
}

// An address attribute: escaped as a URI, apart from the characters that mark its parts.
bool isAddressAttribute(const xmlAttr* attribute) {
  const xmlNode* element = attribute->parent;
  if (!element || element->ns) return false;
  const xmlChar* name = attribute->name;
  return namedCaseless(name, "href") || namedCaseless(name, "action") ||
         namedCaseless(name, "src") ||
         (namedCaseless(name, "name") && namedCaseless(element->name, "a"));
}

bool keptInAddress(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("-_.!~*'()@/:=?;#%&,+<>", c) != nullptr;
}

void appendAddress(std::string& out, std::string_view value) {
  // Leading blanks go.
  size_t start = 0;
  while (start < value.size() &&
         (value[start] == ' ' || value[start] == '\t' || value[start] == '\n' ||
          value[start] == '\r')) {
    ++start;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (size_t i = start; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (keptInAddress(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  out += '"';
}

// A value in double quotes, or in single quotes when it holds double quotes only, or with its
// double quotes as "&quot;" when it holds both kinds.
void appendQuoted(std::string& out, std::string_view value) {
  const bool doubleQuote = value.find('"') != std::string_view::npos;
  const bool singleQuote = value.find('\'') != std::string_view::npos;
  if (doubleQuote && !singleQuote) {
    out += '\'';
    out += value;
    out += '\'';
    return;
  }
  out += '"';
  if (!doubleQuote) {
    out += value;
  } else {
    for (char c : value) {
      if (c == '"') {
        out += "&quot;";
      } else {
        out += c;
      }
    }
  }
  out += '"';
}

bool appendAttribute(std::string& out, const xmlAttr* attribute, std::string& scratch,
                     HTMLWriter::Addresses addresses) {
  if (attribute->ns || !attribute->name) return false;
  out += ' ';
  out += xmlText(attribute->name);
  const xmlNode* value = attribute->children;
  if (!value || htmlIsBooleanAttr(attribute->name)) return true;
  const bool asWritten = addresses == HTMLWriter::Addresses::asWritten;
  const bool single = !value->next && value->type == XML_TEXT_NODE && value->content;
  const std::string_view text = single ? xmlText(value->content) : std::string_view();
  // Server-side includes and script entities are kept as they are by the serialiser.
  const bool special = !single || text.find("<!--") != std::string_view::npos ||
                       text.find("&{") != std::string_view::npos;
  if (special && !asWritten) return false;
  scratch.clear();
  if (special) {
    // The serialiser's own reading of the value, entities and all.
    xmlChar* escaped = xmlNodeListGetString(attribute->doc, value, 0);
    if (escaped) scratch = xmlText(escaped);
    xmlFree(escaped);
  } else {
    appendEscaped(scratch, text);
  }
  out += '=';
  if (!asWritten && isAddressAttribute(attribute)) {
    appendAddress(out, scratch);
  } else {
    appendQuoted(out, scratch);
  }
  return true;
}

// The line break the serialiser writes after a block element followed by an element, unless
// it sits in a "p", "pre" or "param".
void appendBreakAfter(std::string& out, const xmlNode* element, const htmlElemDesc* info,
                      const xmlNode* parent) {
  if (!info || info->isinline || !element->next || isText(element->next)) return;
  if (parent && parent->name && parent->name[0] != 'p') out += '\n';
}

// A block element's break before its end tag (or after its start tag): when it holds more
// than one node and the last (first) is not text.
bool breaksInside(const xmlNode* element, const htmlElemDesc* info, const xmlNode* edge) {
  return info && !info->isinline && !isText(edge) && element->children != element->last &&
         element->name && element->name[0] != 'p';
}

void appendEndTag(std::string& out, const xmlNode* element) {
  out += "</";
  out += xmlText(element->name);
  out += '>';
}

}  // namespace

bool HTMLWriter::append(std::string& out, const HTMLRawNode* node, Addresses addresses) {
  const xmlNode* root = xmlOf(node);
  if (!root || !root->doc || root->doc->type != XML_HTML_DOCUMENT_NODE) return false;
  const size_t start = out.size();
  auto refuse = [&] {
    out.resize(start);
    return false;
  };
  std::string scratch;
  const xmlNode* cur = root;
  const xmlNode* parent = root->parent;
  while (true) {
    switch (cur->type) {
      case XML_ELEMENT_NODE: {
        if (cur->parent != parent || cur->ns || cur->nsDef || !cur->name) return refuse();
        const htmlElemDesc* info = htmlTagLookup(cur->name);
        out += '<';
        out += xmlText(cur->name);
        for (const xmlAttr* a = cur->properties; a; a = a->next) {
          if (!appendAttribute(out, a, scratch, addresses)) return refuse();
        }
        if (info && info->empty) {
          out += '>';
        } else if (!cur->children) {
          if (info && info->saveEndTag && std::strcmp(info->name, "html") != 0 &&
              std::strcmp(info->name, "body") != 0) {
            out += '>';
          } else {
            out += '>';
            appendEndTag(out, cur);
          }
        } else {
          out += '>';
          if (breaksInside(cur, info, cur->children)) out += '\n';
          parent = cur;
          cur = cur->children;
          continue;
        }
        appendBreakAfter(out, cur, info, parent);
        break;
      }
      case XML_TEXT_NODE:
        if (!cur->content) break;
        if (cur->name != xmlStringTextNoenc &&
            (!parent || (!namedCaseless(parent->name, "script") &&
                         !namedCaseless(parent->name, "style")))) {
          appendEscaped(out, xmlText(cur->content));
        } else {
          out += xmlText(cur->content);
        }
        break;
      case XML_COMMENT_NODE:
        if (cur->content) {
          out += "<!--";
          out += xmlText(cur->content);
          out += "-->";
        }
        break;
      case XML_PI_NODE:
        if (cur->name) {
          out += "<?";
          out += xmlText(cur->name);
          if (cur->content) {
            out += ' ';
            out += xmlText(cur->content);
          }
          out += '>';
        }
        break;
      case XML_ENTITY_REF_NODE:
        out += '&';
        out += xmlText(cur->name);
        out += ';';
        break;
      case XML_CDATA_SECTION_NODE:  // preserved text
        out += xmlText(cur->content);
        break;
      default:
        return refuse();
    }

    // On to the next node, closing the elements that end here.
    while (true) {
      if (cur == root) return true;
      if (cur->next) {
        cur = cur->next;
        break;
      }
      cur = parent;
      parent = cur->parent;
      if (cur->type != XML_ELEMENT_NODE) return refuse();
      const htmlElemDesc* info = cur->ns ? nullptr : htmlTagLookup(cur->name);
      if (breaksInside(cur, info, cur->last)) out += '\n';
      appendEndTag(out, cur);
      appendBreakAfter(out, cur, info, parent);
    }
  }
}

}  // namespace qimu
