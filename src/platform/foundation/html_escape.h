#pragma once
// Text made safe inside markup: HTML text and quoted attribute values, and XML documents such
// as property lists.
#include <string>
#include <string_view>

namespace qimu {

// The characters escaped besides "&", "<" and ">", which always are.
struct MarkupEscapes {
  // '"' and "'" (for text that may stand in a quoted attribute value).
  bool quotes = true;
  // A carriage return, which an XML reader would otherwise turn into a line feed.
  bool carriageReturn = false;
};

// Appends the text with those characters as character references.
void appendEscapedMarkup(std::string& out, std::string_view text, MarkupEscapes escapes = {});

// Untrusted text for HTML: "&", "<", ">", '"' and "'" become character references.
std::string escapeHTML(std::string_view text);

}  // namespace qimu
