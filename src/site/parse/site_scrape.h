#pragma once
// Small scraping steps shared by the site's list, form and account parsers: first and whole
// texts of optional nodes, the first capture group of a pattern, host names made safe for a
// pattern, and the "http://" origin of a configured host.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/icu_regex.h"
#include "engine/parse/html_node.h"

namespace qimu::site {

// The first node the query selects below `root`; nothing without a root.
std::optional<HTMLNode> firstNode(const std::optional<HTMLNode>& root, std::string_view query);
// Every node the query selects below `root`; empty without a root or a result.
std::vector<HTMLNode> allNodes(const std::optional<HTMLNode>& root, std::string_view query);

// The text of the node's first child; nothing without a node or text.
std::optional<std::string> firstText(const std::optional<HTMLNode>& node);
// The whole text of the node's subtree; nothing without a node.
std::optional<std::string> wholeText(const std::optional<HTMLNode>& node);
// The attribute's value; nothing without a node or attribute.
std::optional<std::string> attribute(const std::optional<HTMLNode>& node, std::string_view name);

// Capture group `group` of the first match; nothing without text, a match, or a group that
// took part (an empty group counts as nothing too).
std::optional<std::string> capture(const std::optional<IcuRegex>& regex,
                                   const std::optional<std::string>& text, size_t group = 1);

// Capture group 1 of `regex`, which must be `prefix` (ASCII, matched without regard to case)
// followed by "(\d+)": what `capture` answers, read without the regular expression while the
// text is plain ASCII around the match.
std::optional<std::string> digitsAfter(const std::optional<IcuRegex>& regex,
                                       std::string_view prefix, std::string_view text);

// The text with every character that has a meaning in an ICU pattern quoted, so a host name
// matches literally ("bbs.example.com" does not match "bbsXexample.com").
std::string regexLiteral(std::string_view text);
// A compiled pattern: the quoted host followed by `suffix` (a pattern).
std::optional<IcuRegex> hostPattern(std::string_view host, std::string_view suffix);

// "http://" followed by the host.
std::string httpOrigin(std::string_view host);

}  // namespace qimu::site
