/*
 * Reads the new-topic page with independent lookups, each starting again from the body: a thread
 * link made absolute, the inputs of the editor area, and the two attributes of the submit link. No
 * state is kept between them, so they can be called in any order, and one can find its part while
 * another answers nothing.
 */
#include "site/parse/kiv_post_thread_parser.h"

#include "common/text/nsstring_filter.h"
#include "site/hosts/site_hosts.h"
#include "site/parse/site_scrape.h"

namespace qimu {

namespace {

constexpr char kAuthorButtonQuery[] = "//*[@id='gzbtn'][@class='btn_klz']";
constexpr char kSubmitQuery[] = "//div/a[contains(@class,'postSub-nm')][@currformid][@fmtoken]";
constexpr std::string_view kOnlyAuthorSuffix = "?only=1&qvyrefer=true";

// A text shorter than the prefix is no error: substr stops at the end of the text, and the shorter
// piece compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

BBSHtmlParser::OptString kivPostThreadParser::getPostThreadLink() {
  for (const HTMLNode& button : site::allNodes(body(), kAuthorButtonQuery)) {
    std::optional<std::string> href = button.getAttributeNamed("href");
    // Buttons without the marker are passed over, so the first marked one decides the answer.
    if (!href || !isContainOfString(*href, "qvyrefer=true")) continue;
    std::string address = filterStringToNull(*href, kOnlyAuthorSuffix);
    // An address with its scheme stays; any other lies on the main board (a path without
    // its leading "/" gets one, so the host never runs into the path).
    if (startsWith(address, "http://") || startsWith(address, "https://")) return address;
    if (!startsWith(address, "/")) address.insert(0, "/");
    return site::httpOrigin(site::boardHost()) + address;
  }
  return std::nullopt;
}

std::shared_ptr<BBSItem> kivPostThreadParser::getPostItem() {
  return nullptr;
}

std::optional<Dictionary> kivPostThreadParser::getPostThreadParams() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  std::optional<HTMLNode> area =
      page->findFirstChildWithAttribute("class", "bjqarea", ValueMatch::Exact, "div");
  if (!area) return std::nullopt;
  std::vector<HTMLNode> inputs = area->findChildTags("input");
  if (inputs.empty()) return std::nullopt;
  Dictionary fields;
  for (const HTMLNode& input : inputs) {
    std::optional<std::string> value = input.getAttributeNamed("value");
    std::optional<std::string> id = input.getAttributeNamed("id");
    if (!value || !id) continue;
    // For each id the first input with a value wins; a later duplicate does not overwrite it. When
    // there are inputs but none has either id, the caller gets an empty Dictionary, not nothing.
    if ((*id == "sid" || *id == "inframe") && !fields.contains(*id)) fields.set(*id, Value(*value));
  }
  return fields;
}

std::optional<Dictionary> kivPostThreadParser::postThreadParams() {
  // The query itself demands both attributes, so a link carrying only one of them is not chosen.
  std::optional<HTMLNode> submit = site::firstNode(body(), kSubmitQuery);
  if (!submit) return std::nullopt;
  Dictionary fields;
  for (const char* key : {"currformid", "fmtoken"}) {
    if (std::optional<std::string> value = submit->getAttributeNamed(key)) {
      fields.set(key, Value(*value));
    }
  }
  return fields;
}

}  // namespace qimu
