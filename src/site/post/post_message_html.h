#pragma once
// The HTML the site takes as the body of a post or a reply, from the text typed in the editor:
// StringFlattenSmile turns smiley codes into the site's smiley pictures, and
// HandlePostMessageLinToHtml makes the lines paragraphs. Used by the reply sender (the site's
// thread reader) and by the new-topic sender alike.
//
// What the user typed is text, never markup: HandlePostMessageLinToHtml escapes it before the
// smilies and the paragraphs are put in, so "<", ">", "&" and quotes arrive as typed. The one
// markup the editor itself writes into the text, an attached picture
// ("<div><img src="ADDRESS"></div>" with an http or https address), stays as it is.
#include <optional>
#include <string>
#include <string_view>

namespace qimu {

// Every "{dddd}" (a brace, four digits, a brace) becomes
// <img src="http://SMILEY-HOST/public/images/face/dddd.gif">; other braces stay as typed. The
// scan reads from each "{" up to the next "}", so in "{12{3456}" nothing is replaced.
std::optional<std::string> StringFlattenSmile(const std::optional<std::string>& text);

// Lines separated by "\r\n": the first written as it is, every further one as "<p>LINE</p>"
// (an empty line gives an empty paragraph), after escaping and the smilies. Nothing for
// nothing.
std::optional<std::string> HandlePostMessageLinToHtml(const std::optional<std::string>& text);

// The paragraph every post and reply ends with.
inline constexpr char kPostSignature[] = "<p>[发自iPhone客户端 • 栖木漫阅]</p>";

// The text as HTML text, the editor's picture markup kept.
std::string escapePostText(std::string_view text);

}  // namespace qimu
