#pragma once
// HTMLWriter: the HTML text of a node of a parsed page, written straight into a string, byte
// for byte what libxml2's HTML serialiser writes for it (htmlNodeDumpFormatOutput with
// formatting on): the same escaping of text and attribute values, the same quoting, the same
// empty elements, end tags and line breaks. The serialiser builds its text through an output
// buffer and a fresh allocation for every text and attribute value; post contents are written
// for display on every page read, and this writer makes one string of them.
//
// It writes elements, text, comments, entity references, processing instructions and
// preserved text of an HTML document; addresses either as the serialiser writes them or as
// they are (Addresses below). Anything else in the subtree (namespaces, attribute
// values made of several nodes, a value holding an SGML comment or a "&{" entity, a node of
// another kind, a node outside an HTML document) is left to libxml2: append() then answers
// false and leaves the string as it was.
#include <string>

#include "engine/parse/html_raw.h"

namespace qimu {

class HTMLWriter {
 public:
  // How the attributes the serialiser takes for addresses ("href", "src", "action" and the
  // "name" of an "a") are written.
  enum class Addresses {
    // As the serialiser writes them: leading blanks dropped, the rest escaped as a URI
    // (" x.mp4 " becomes "x.mp4%20", "http://[::1]/" becomes "http://%5B::1%5D/").
    uriEscaped,
    // As every other attribute value, escaped only as HTML text: a page written for a browser
    // gets the node's addresses themselves. Values the serialiser writes through its own
    // entity handling (a server-side include or a script entity in them, or made of several
    // nodes) are written that way here too, so only namespaces and nodes of other kinds are
    // left to libxml2.
    asWritten,
  };

  // Appends the node, its subtree and the line break the serialiser writes after it.
  static bool append(std::string& out, const HTMLRawNode* node,
                     Addresses addresses = Addresses::uriEscaped);
};

}  // namespace qimu
