#include "engine/parse/baidu_search_topic_parser.h"

#include <libxml/tree.h>

#include <cctype>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text/nsstring_filter.h"
#include "engine/parse/html_raw_xml.h"
#include "platform/foundation/app_context.h"
#include "platform/foundation/ascii_text.h"

namespace qimu {

namespace {

// The result cells are the page's "//div[@id='container']//div[@id='content_left']//
// td[@class='c-default']", found by resultCells() in one walk.
constexpr char kNextPageQuery[] = "//p[@id='page']//a[contains(text(),'下一页>')][@href]";
constexpr char kSuggestionRow[] = "欢迎您搜索其他关键词";

struct Hosts {
  std::mutex lock;
  std::string engine;
  std::string board;
};

Hosts& hosts() {
  return AppContext::current().state<Hosts>();
}

bool searchStartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The number of element children (text nodes, comments and the like aside).
size_t elementChildCount(const HTMLNode& node) {
  size_t count = 0;
  for (const HTMLNode& child : node.children()) {
    if (child.htmlNode() && xmlOf(child.htmlNode())->type == XML_ELEMENT_NODE) ++count;
  }
  return count;
}

bool elementNamed(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && !node->ns && node->name &&
         xmlStrEqual(node->name, BAD_CAST name);
}

// Whether the element has an attribute `name` (in no namespace) whose text is `value`; the
// text is read in place when it is one node, as parsed attributes are.
bool attributeIs(const xmlNode* element, const char* name, std::string_view value) {
  for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
    if (attribute->ns || !xmlStrEqual(attribute->name, BAD_CAST name)) continue;
    const xmlNode* text = attribute->children;
    if (!text) return value.empty();
    if (!text->next && text->type == XML_TEXT_NODE) {
      return std::string_view(text->content ? reinterpret_cast<const char*>(text->content) : "") ==
             value;
    }
    xmlChar* joined = xmlNodeListGetString(element->doc, text, 1);
    const bool equal = std::string_view(joined ? reinterpret_cast<const char*>(joined) : "") == value;
    xmlFree(joined);
    return equal;
  }
  return false;
}

// The result cells below `page`, in document order: the "td" elements of class "c-default"
// inside a div "content_left" that is inside a div "container". One walk of the page, where
// the path's query went over it once for each of its three steps (each a search of everything
// below the step before): on a long result page that tripled the time spent on the page's
// nodes after they were parsed.
std::vector<HTMLNode> resultCells(const HTMLNode& page) {
  std::vector<HTMLNode> cells;
  xmlNodePtr const root = xmlOf(page.htmlNode());
  if (!root || root->type != XML_ELEMENT_NODE) return cells;
  // The open elements on the way down: whether each is a div "container", and whether it is
  // a div "content_left" inside one; and how many of each are open.
  std::vector<std::pair<bool, bool>> open;
  size_t containers = 0;
  size_t lists = 0;
  xmlNodePtr node = root->children;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      if (lists > 0 && elementNamed(node, "td") && attributeIs(node, "class", "c-default")) {
        cells.emplace_back(page.tree(), rawOf(node));
      }
      if (node->children) {
        const bool div = elementNamed(node, "div");
        const bool container = div && attributeIs(node, "id", "container");
        const bool list = div && containers > 0 && attributeIs(node, "id", "content_left");
        open.emplace_back(container, list);
        containers += container ? 1 : 0;
        lists += list ? 1 : 0;
        node = node->children;
        continue;
      }
    }
    while (node && !node->next) {
      node = node->parent;
      if (node == root) return cells;
      containers -= open.back().first ? 1 : 0;
      lists -= open.back().second ? 1 : 0;
      open.pop_back();
    }
    if (node) node = node->next;
  }
  return cells;
}

}  // namespace

void BaiduSearchTopicParser::setHosts(std::string searchEngineHost, std::string mainBoardHostName) {
  std::lock_guard<std::mutex> guard(hosts().lock);
  hosts().engine = std::move(searchEngineHost);
  hosts().board = std::move(mainBoardHostName);
}

std::string BaiduSearchTopicParser::searchEngineHost() const {
  std::lock_guard<std::mutex> guard(hosts().lock);
  return hosts().engine;
}

std::string BaiduSearchTopicParser::mainBoardHostName() const {
  std::lock_guard<std::mutex> guard(hosts().lock);
  return hosts().board;
}

std::shared_ptr<BBSItem> BaiduSearchTopicParser::newItem() const {
  return BBSItem::create();
}

BBSHtmlParser::OptString BaiduSearchTopicParser::searchResultInformation() {
  return std::nullopt;
}

std::optional<Array> BaiduSearchTopicParser::searchResultPages() {
  return std::nullopt;
}

std::optional<BBSSearchParser::ItemList> BaiduSearchTopicParser::searchResultList() {
  std::optional<HTMLNode> page = body();
  if (!page) return std::nullopt;
  const std::vector<HTMLNode> cells = resultCells(*page);
  if (cells.empty()) return std::nullopt;
  ItemList items;
  for (const HTMLNode& cell : cells) {
    std::optional<HTMLNode> heading = cell.findChildTag("h3");
    std::optional<HTMLNode> link = heading ? heading->findChildTag("a") : std::nullopt;
    if (!link) continue;
    std::optional<std::string> href = link->getAttributeNamed("href");
    const std::string title = link->allContents();
    if (title.empty() || !href || isContainOfString(title, kSuggestionRow)) continue;
    std::optional<HTMLNode> abstract =
        cell.findFirstChildWithAttribute("class", "c-abstract", ValueMatch::Exact, "div");

    std::shared_ptr<BBSItem> item = newItem();
    item->title = title;
    item->urlString = href;
    item->otherDes = abstract ? abstract->allContents() : std::string();
    item->parentUrlString = std::string();
    item->updateDateString = std::string();
    item->author = std::string();
    item->authorLink = std::string();
    item->mHeadDes = std::string();
    item->setMAccessNumber(0);
    item->setMReplyNumber(0);
    items.push_back(std::move(item));
  }
  return items;
}

std::shared_ptr<BBSLink> BaiduSearchTopicParser::getLinkInfo() {
  std::optional<HTMLNode> page = body();
  if (!page) return nullptr;
  std::optional<HTMLNode> anchor = page->nodeForXPath(kNextPageQuery);
  if (!anchor) return nullptr;
  std::optional<std::string> href = anchor->getAttributeNamed("href");
  if (!href) return nullptr;
  // The list parsers' rule (a link with "http" kept; others from the site root), with the
  // engine's host as the site.
  const std::string address(trimAscii(*href));
  if (address.empty()) return nullptr;
  OptString next;
  const std::string engine = searchEngineHost();
  if (searchStartsWith(address, "http")) {
    next = address;
  } else if (!engine.empty()) {
    next = "http://" + engine + (searchStartsWith(address, "/") ? "" : "/") + address;
  } else {
    next = addURLPath(address);
  }
  if (!next) return nullptr;
  auto link = std::make_shared<BBSLink>();
  link->nextPageLink = std::move(next);
  return link;
}

BBSHtmlParser::OptString BaiduSearchTopicParser::getErrorInfo() {
  std::optional<HTMLNode> page = body();
  if (!page || !page->isHaveChild()) return std::nullopt;
  if (elementChildCount(*page) != 1) return std::nullopt;
  if (!page->findFirstChildWithAttribute("class", "wrongC", ValueMatch::Partial, "div"))
    return std::nullopt;
  std::shared_ptr<HTMLParser> document = mHTMLParser();
  std::optional<HTMLNode> head = document ? document->head() : std::nullopt;
  std::optional<HTMLNode> titleNode =
      head ? head->findChildFromFirstLevelTag("title", NameMatch::Exact) : std::nullopt;
  std::optional<std::string> title = titleNode ? titleNode->contents() : std::nullopt;
  if (!title) return std::nullopt;
  if (isContainOfString(*title, "升级")) return std::string("KIV 服务器升级中");
  if (isContainOfString(*title, "失败")) return std::string("搜索失败！");
  if (isContainOfString(*title, "出错啦")) return "出错啦 - " + mainBoardHostName();
  return std::nullopt;
}

}  // namespace qimu
