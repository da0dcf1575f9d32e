/*
 * Parses pieces of UTF-8 HTML as one document without joining them. A heap-made cursor over the
 * pieces is drained by libxml2 through a read callback and deleted through a close callback.
 * Ownership moves step by step, from cursor to buffer to input stream to parser context, so each
 * early exit depends on how far that chain has come.
 */
#include "platform/foundation/utf8_html_reading.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qimu {
namespace {

struct HTMLPieces {
  std::vector<std::string_view> pieces;
  size_t piece = 0;
  size_t at = 0;
};

// Fills the buffer across piece boundaries: with pieces of 3 and 5 bytes and room for 4, the first
// call copies 3 + 1 and leaves piece = 1, at = 1. Returning 0 tells libxml2 that the input has
// ended.
int readHTMLPieces(void* context, char* buffer, int length) {
  auto* source = static_cast<HTMLPieces*>(context);
  size_t written = 0;
  const size_t wanted = static_cast<size_t>(std::max(length, 0));
  while (written < wanted && source->piece < source->pieces.size()) {
    const std::string_view piece = source->pieces[source->piece];
    const size_t n = std::min(wanted - written, piece.size() - source->at);
    std::memcpy(buffer + written, piece.data() + source->at, n);
    written += n;
    source->at += n;
    // An empty piece copies 0 bytes and is passed here at once, so it cannot end the input early.
    if (source->at == piece.size()) {
      ++source->piece;
      source->at = 0;
    }
  }
  return static_cast<int>(written);
}

int closeHTMLPieces(void* context) {
  delete static_cast<HTMLPieces*>(context);
  return 0;
}

}  // namespace

htmlDocPtr readUTF8HTML(std::initializer_list<std::string_view> pieces, int options,
                        const char* filename) {
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  if (!context) return nullptr;
  htmlCtxtUseOptions(context, options);
  auto* source = new HTMLPieces{std::vector<std::string_view>(pieces)};
  // Once made, the buffer owns the source and closes it when it is freed.
  xmlParserInputBufferPtr buffer =
      xmlParserInputBufferCreateIO(readHTMLPieces, closeHTMLPieces, source, XML_CHAR_ENCODING_NONE);
  if (!buffer) delete source;
  xmlParserInputPtr input =
      buffer ? xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
  if (!input) {
    if (buffer) xmlFreeParserInputBuffer(buffer);
    htmlFreeParserCtxt(context);
    return nullptr;
  }
  input->filename = filename ? reinterpret_cast<char*>(xmlStrdup(BAD_CAST filename)) : nullptr;
  input->encoding = xmlStrdup(BAD_CAST "UTF-8");
  if (inputPush(context, input) < 0) {
    xmlFreeInputStream(input);
    htmlFreeParserCtxt(context);
    return nullptr;
  }
  context->charset = XML_CHAR_ENCODING_UTF8;
  htmlParseDocument(context);
  htmlDocPtr doc = context->myDoc;
  context->myDoc = nullptr;
  // The document's names live in the dictionary it shares with the context. Clearing the context's
  // pointer leaves that reference to the document when the context is freed.
  if (context->dictNames && doc && doc->dict == context->dict) context->dict = nullptr;
  htmlFreeParserCtxt(context);
  return doc;
}

}  // namespace qimu
