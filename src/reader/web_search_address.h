#pragma once
// WebSearchAddress: the web search engine's mobile search for a selected or typed text, the
// one address both the reader's edit menu and the in-app browser's selection menu search with:
// "http://<mobile host><search path>?word=<word>" (both configuration, reader_hosts.h).
//
// The word is escaped as one query component: every character but the unreserved ones
// (letters, digits, "-_.~") is percent-escaped, in GB 18030, or in UTF-8 when the text has no
// GB 18030 form, so "C&A" and "1+1=2" are searched as they stand.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/url.h"

namespace qimu {

class WebSearchAddress {
 public:
  WebSearchAddress() = delete;

  // The word a selection searches: carriage returns, tabs and line feeds removed, control
  // characters and blanks trimmed at both ends. Empty: there is nothing to search.
  static std::string searchWord(std::string_view selection);
  // The search address of a word; nullopt when the word cannot be escaped or no address can
  // be made of it (the caller says "不能搜索！").
  static std::optional<URL> addressForWord(std::string_view word);
  // The query key of the word.
  static constexpr char kWordKey[] = "word";
  static constexpr char kCannotSearchText[] = "不能搜索！";
};

}  // namespace qimu
