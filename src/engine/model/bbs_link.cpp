/*
 * Archives the page position and page addresses of a list or thread page, and gives the base
 * answer for building an address, which is none. Both coder methods use the same seven keys;
 * viewType is not among them, so decoding leaves it alone.
 */
#include "engine/model/bbs_link.h"

namespace qimu {

// Ignores the page number, in step with canGetAnyPage() answering false; a subclass that can build
// addresses needs to override both.
OptString BBSLink::getPageLink(uint64_t /*page*/) const {
  return std::nullopt;
}

void BBSLink::encodeWithCoder(KeyedArchiver& coder) const {
  coder.encodeObject(textValue(firstPageLink), "firstPageLink");
  coder.encodeObject(textValue(prevPageLink), "prevPageLink");
  coder.encodeObject(textValue(lastPageLink), "lastPageLink");
  coder.encodeObject(textValue(nextPageLink), "nextPageLink");
  // An unset menu is written as an empty Value, which keeps it apart from a menu that is set but
  // has no entries.
  coder.encodeObject(allPageLinks ? recordListValue(*allPageLinks) : Value(), "allPageLinks");
  coder.encodeInt32(currentPage, "currentPage");
  coder.encodeInt32(totalPage, "totalPage");
}

void BBSLink::initWithCoder(KeyedUnarchiver& coder) {
  firstPageLink = decodeText(coder, "firstPageLink");
  prevPageLink = decodeText(coder, "prevPageLink");
  lastPageLink = decodeText(coder, "lastPageLink");
  nextPageLink = decodeText(coder, "nextPageLink");
  allPageLinks = recordListFrom<BBSBase>(coder.decodeObject("allPageLinks"));
  currentPage = coder.decodeInt32("currentPage");
  totalPage = coder.decodeInt32("totalPage");
}

}  // namespace qimu
