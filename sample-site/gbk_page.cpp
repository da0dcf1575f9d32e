#include "sample-site/gbk_page.h"

#include "platform/foundation/string_encoding.h"

namespace qimu::sample {

namespace {

// The length of the UTF-8 sequence its lead byte starts (1 for a byte that starts none).
size_t gbkPageSequenceLength(unsigned char lead) {
  return lead < 0xc0 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
}

// The code point of a UTF-8 sequence that the converter refused: a character GBK lacks, or
// bytes that are no UTF-8 (each then stands for itself).
unsigned long gbkPageCodePoint(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  unsigned long point = lead & (0x7f >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i)
    point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3f);
  return point;
}

void appendGbk(std::string& out, const Data& bytes) {
  out.append(bytes.begin(), bytes.end());
}

}  // namespace

std::string gbkForHtml(std::string_view utf8) {
  if (std::optional<Data> whole = encodeString(utf8, kCFStringEncodingGBK_95)) {
    return std::string(whole->begin(), whole->end());
  }
  // One character at a time: those GBK holds as GBK, the others as references.
  std::string out;
  while (!utf8.empty()) {
    size_t length =
        std::min(gbkPageSequenceLength(static_cast<unsigned char>(utf8[0])), utf8.size());
    std::string_view sequence = utf8.substr(0, length);
    if (std::optional<Data> one = encodeString(sequence, kCFStringEncodingGBK_95)) {
      appendGbk(out, *one);
    } else {
      if (!encodeString(sequence, kCFStringEncodingUTF8)) sequence = sequence.substr(0, length = 1);
      out += "&#" + std::to_string(gbkPageCodePoint(sequence)) + ";";
    }
    utf8.remove_prefix(length);
  }
  return out;
}

Response gbkHtmlPage(std::string_view utf8) {
  Response response;
  response.contentType = "text/html; charset=GBK";
  response.body = gbkForHtml(utf8);
  return response;
}

}  // namespace qimu::sample
