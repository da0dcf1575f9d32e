/*
 * Builds the address of another page of a thread: the thread id is cut out of the address the
 * links were read from and joined to whichever configured board host that address contains.
 * oldPageURL must therefore be set before a page is asked for, and it is archived behind the base
 * fields so that a restored link can still answer.
 */
#include "site/model/kiv_bbs_link.h"

#include "common/text/icu_regex.h"
#include "common/text/nsstring_filter.h"
#include "site/hosts/site_hosts.h"

namespace qimu {

OptString kivBBSLink::getPageLink(uint64_t page) const {
  // totalPage widened with its sign, as the page number is compared unsigned.
  if (page > static_cast<uint64_t>(static_cast<int64_t>(totalPage))) return std::nullopt;
  if (!oldPageURL) return std::nullopt;
  // An address holding "com/12345" gives "12345", and page 3 then ends in "/12345_3.html".
  static const std::optional<IcuRegex> threadId = IcuRegex::compile("com/(\\d+)");
  if (!threadId) return std::nullopt;
  std::optional<IcuRegex::Match> match = threadId->firstMatch(*oldPageURL);
  if (!match || !(*match)[1].matched()) return std::nullopt;

  std::string host;
  if (std::string board = site::boardHost(); isContainOfString(*oldPageURL, board)) {
    host = board;
  } else if (std::string second = site::secondBoardHost(); isContainOfString(*oldPageURL, second)) {
    host = second;
  } else {
    return std::nullopt;
  }
  return "http://" + host + "/" + (*match)[1].text + "_" + std::to_string(page) + ".html";
}

void kivBBSLink::encodeWithCoder(KeyedArchiver& coder) const {
  BBSLink::encodeWithCoder(coder);
  coder.encodeObject(textValue(oldPageURL), "oldPageURL");
}

void kivBBSLink::initWithCoder(KeyedUnarchiver& coder) {
  BBSLink::initWithCoder(coder);
  oldPageURL = decodeText(coder, "oldPageURL");
}

}  // namespace qimu
