#pragma once
// The site's GBK text: its forum pages are written in UTF-8 and served as GBK, as the real
// site serves them.
#include <string>
#include <string_view>

#include "sample-site/sample_site.h"

namespace qimu::sample {

// UTF-8 text as GBK bytes; a character GBK cannot hold (or a byte that is no UTF-8) becomes a
// numeric character reference, which a page shows as the character.
std::string gbkForHtml(std::string_view utf8);

// An HTML page written in UTF-8, served as "text/html; charset=GBK".
Response gbkHtmlPage(std::string_view utf8);

}  // namespace qimu::sample
