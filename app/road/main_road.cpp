#include "app/road/main_road.h"

#include <set>

#include "app/road/board_list_request.h"
#include "app/road/road_request.h"
#include "engine/model/model_classes.h"
#include "engine/parse/bbs_content_parser.h"
#include "engine/parse/bbs_topic_parser.h"
#include "engine/store/history.h"
#include "engine/store/reading_state_install.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/ustring.h"
#include "site/model/site_model_classes.h"
#include "site/parse/kiv_content_parser.h"
#include "site/parse/kiv_index_parser.h"
#include "site/parse/site_list_parser_classes.h"

namespace qimu {
namespace {

// The parser classes the list screens and the reader name in their parserClass hooks.
constexpr char kTopicParserClass[] = "kivTopicParser";
constexpr char kContentParserClass[] = "kivContentParser";
// How much of a post's text one line of the walk shows (UTF-16 units).
constexpr size_t kLineLength = 40;

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

std::string firstLine(const std::optional<std::string>& body) {
  std::string line = text(body);
  if (utf16Length(line) > kLineLength) line = utf16SubstringTo(line, kLineLength) + "...";
  return line;
}

// A parser of the named class given the page, as the screens make it from their parserClass.
template <class Parser>
std::shared_ptr<Parser> makeParser(const char* className, const Data& page,
                                   const std::string& url) {
  std::shared_ptr<Parser> parser = ClassRegistry::shared().createAs<Parser>(className);
  if (!parser || !parser->initWithGBKData(page)) return nullptr;
  parser->setMHtmlUrl(url);
  return parser;
}

void printTopicRow(std::ostream& out, size_t number, const BBSItem& item) {
  out << "   " << number << ". " << text(item.title) << " | " << text(item.author) << " | "
      << text(item.postDateString) << " | " << item.mAccessNumber() << " views, ";
  if (item.mReplyNumber() == kBBSItemUnknownReplyNumber) {
    out << "replies unknown";
  } else {
    out << item.mReplyNumber() << " replies";
  }
  out << " | " << text(item.urlString) << "\n";
}

void printPost(std::ostream& out, const BBSPost& post) {
  out << "   #" << text(post.mFloor) << " " << text(post.rpUserName) << " "
      << text(post.rpDateString) << ": " << firstLine(post.contentText()) << "\n";
}

}  // namespace

MainRoad::MainRoad() {
  registerModelClasses();
  registerSiteModelClasses();
  registerSiteListParserClasses();
  registerKivContentParserClass();
  installReadingStateStores();
}

bool MainRoad::fail(std::ostream& out, const std::string& step, const std::string& why) {
  report_.error = step + ": " + why;
  out << "error: " << report_.error << "\n";
  return false;
}

bool MainRoad::run(std::ostream& out) {
  report_ = MainRoadReport{};
  const bool ok = readBoardTree(out) && readTopicList(out) && readThread(out);
  // The reading state gathered so far is kept, also when a later page failed.
  if (report_.pages.empty()) return ok;
  std::shared_ptr<History> history = History::defaultHistory();
  if (!history->saveHistory()) {
    return ok ? fail(out, "history", "the reading history cannot be saved") : false;
  }
  if (!ok) return false;
  BBSItemPtr newest = history->getLastItem();
  out << "== History (" << history->list().size() << " read): newest "
      << text(newest ? newest->title : std::nullopt) << ", page "
      << (newest ? newest->mLastPageIndex : 0) << " of " << (newest ? newest->mTotalPages : 0)
      << " (" << text(newest ? newest->mLastAccessURL : std::nullopt) << ")\n";
  return true;
}

bool MainRoad::readBoardTree(std::ostream& out) {
  // The site's board tree is compiled in; the index parser answers it whatever its page.
  kivIndexParser index;
  report_.areas = index.getAllAreas().value_or(std::vector<BBSAreaPtr>{});
  size_t boards = 0;
  for (const BBSAreaPtr& area : report_.areas) boards += area && area->list ? area->list->size() : 0;
  out << "== Board tree: " << report_.areas.size() << " areas, " << boards << " boards\n";
  for (const BBSAreaPtr& area : report_.areas) {
    if (!area) continue;
    out << "   " << text(area->name) << ":";
    const char* separator = " ";
    for (const BBSTopicPtr& board : area->list.value_or(std::vector<BBSTopicPtr>{})) {
      out << separator << text(board->name);
      separator = ", ";
    }
    out << "\n";
  }
  if (report_.areas.empty() || !report_.areas.front()->list ||
      report_.areas.front()->list->empty()) {
    return fail(out, "board tree", "no board to open");
  }
  report_.board = report_.areas.front()->list->front();
  return true;
}

bool MainRoad::readTopicList(std::ostream& out) {
  const BBSTopic& board = *report_.board;
  const BoardChannel channel = latestRepliesChannel();
  out << "== Board " << text(board.name) << " (area " << text(report_.areas.front()->name)
      << "), channel " << channel.title << "\n";
  auto request = std::make_shared<BoardListRequest>(report_.board, channel);
  std::set<std::string> listed;
  for (int page = 1; page <= 2; ++page) {
    const std::string step = "topic list page " + std::to_string(page);
    std::string error;
    SharedData body = request->fetchPage(page, error);
    if (!body) return fail(out, step, error);
    auto parser = makeParser<BBSTopicParser>(kTopicParserClass, *body, text(board.link));
    if (!parser) return fail(out, step, "the list page cannot be read");
    std::vector<BBSItemPtr> rows = parser->getAllItems().value_or(std::vector<BBSItemPtr>{});
    std::vector<BBSItemPtr>& kept = page == 1 ? report_.topicPage1 : report_.topicPage2;
    out << "-- Topic list page " << page << " (" << text(board.link) << "): " << rows.size()
        << " rows\n";
    for (const BBSItemPtr& row : rows) {
      // A thread already listed on an earlier page is not shown again.
      if (!row || !row->urlString || !listed.insert(*row->urlString).second) continue;
      kept.push_back(row);
      printTopicRow(out, listed.size(), *row);
    }
    if (page == 1 && kept.empty()) return fail(out, step, "the board lists no thread");
  }
  report_.thread = report_.topicPage1.front();
  return true;
}

bool MainRoad::readThread(std::ostream& out) {
  BBSItemPtr item = report_.thread;
  out << "== Thread " << text(item->title) << " (" << text(item->urlString) << ")\n";
  // The reader asks the history where the thread was left; the walk reads it from page 1.
  if (item->getHistoryUrl()) {
    report_.resumedFrom = *item->mLastAccessURL;
    out << "   history: last read page " << item->mLastPageIndex << " ("
        << report_.resumedFrom << ")\n";
  } else {
    out << "   history: not read before\n";
  }

  auto request = std::make_shared<RoadRequest>();
  std::string address = text(item->urlString);
  for (int pageNumber = 1; pageNumber <= kMaxThreadPages; ++pageNumber) {
    const std::string step = "thread page " + std::to_string(pageNumber);
    std::string error;
    SharedData body = request->fetch(address, error);
    if (!body) return fail(out, step, error);
    auto parser = makeParser<BBSContentParser>(kContentParserClass, *body, address);
    if (!parser) return fail(out, step, "the thread page cannot be read");
    parser->setMItem(item);

    ThreadPageRead page;
    page.url = address;
    page.title = text(parser->getPostsTitleAndPostsReplyInfo(&page.accessCount, &page.replyCount));
    page.owner = parser->getOwner();
    page.posts = parser->getAllPost().value_or(std::vector<std::shared_ptr<BBSPost>>{});
    page.link = parser->getLinkInfo();
    if (!page.owner && page.posts.empty()) return fail(out, step, "the page shows no post");
    const int32_t current = page.link ? page.link->currentPage : pageNumber;
    const int32_t total = page.link ? page.link->totalPage : pageNumber;

    out << "-- Page " << current << " of " << total << " (" << address << "): " << page.title
        << ", " << page.accessCount << " views, " << page.replyCount << " replies\n";
    if (page.owner) printPost(out, *page.owner);
    for (const auto& post : page.posts) printPost(out, *post);

    std::optional<std::string> next;
    if (page.link && current < total) next = page.link->getPageLink(static_cast<uint64_t>(current) + 1);
    out << "   page links: page " << current << " of " << total;
    if (next) out << ", next " << *next;
    out << "\n";

    report_.pages.push_back(page);
    recordReading(report_.pages.back());
    if (current >= total) break;
    if (!next) return fail(out, step, "no address for page " + std::to_string(current + 1));
    address = *next;
  }

  return true;
}

void MainRoad::recordReading(const ThreadPageRead& page) {
  BBSItem& item = *report_.thread;
  if (!page.title.empty()) item.title = page.title;
  item.mLastAccessURL = page.url;
  if (page.link) {
    item.mLastPageIndex = page.link->currentPage;
    item.mTotalPages = page.link->totalPage;
  }
  item.mLastScrollOffset = 0;
  item.setMAccessNumber(page.accessCount);
  item.setMReplyNumber(page.replyCount);
  History::defaultHistory()->addHistory(report_.thread);
}

}  // namespace qimu
