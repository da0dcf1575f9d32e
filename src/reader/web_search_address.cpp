/*
 * Cleans a selected text into a search word and builds the search address for it, answering
 * nullopt at whichever step fails.
 */
#include "reader/web_search_address.h"

#include "common/text/nsstring_filter.h"
#include "platform/foundation/percent_escape.h"
#include "platform/foundation/string_encoding.h"
#include "reader/reader_hosts.h"

namespace qimu {

std::string WebSearchAddress::searchWord(std::string_view selection) {
  return filterControlString(selection);
}

std::optional<URL> WebSearchAddress::addressForWord(std::string_view word) {
  std::optional<std::string> escaped =
      addPercentEscapesToQueryComponent(word, kCFStringEncodingGB_18030_2000);
  // UTF-8 is tried only when the text has no GB 18030 form.
  if (!escaped) escaped = addPercentEscapesToQueryComponent(word, kCFStringEncodingUTF8);
  if (!escaped) return std::nullopt;
  const std::string address = "http://" + reader_hosts::searchMobileHost() +
                              reader_hosts::searchMobilePath() + "?" + kWordKey + "=" + *escaped;
  std::optional<URL> url = URL::parse(address);
  // An address that parses but has no host, as with an empty configured host, is refused too.
  if (!url || url->host().empty()) return std::nullopt;
  return url;
}

}  // namespace qimu
