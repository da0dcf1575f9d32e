#pragma once
// For code that parses with libxml2 (include it only where libxml2's headers are reachable).
#include <libxml/HTMLparser.h>

#include <initializer_list>
#include <string_view>

namespace qimu {

// The document libxml2 makes of the pieces, joined, read as well-formed UTF-8 (htmlReadMemory's
// own for the same bytes with "UTF-8"), with the parse `options`; null when libxml2 cannot
// start. The pieces are handed to the parser a part at a time as it asks for them: no joined
// copy and no converted copy of the text is made beside the caller's. `filename` names the
// input as htmlReadMemory's `URL` would (null for none). The pieces must outlive the call.
htmlDocPtr readUTF8HTML(std::initializer_list<std::string_view> pieces, int options,
                        const char* filename);

}  // namespace qimu
