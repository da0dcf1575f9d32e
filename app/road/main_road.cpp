/*
 * Walks from the board tree through a topic list into a thread, printing each step and gathering
 * what it read in report_. run() chains three steps, and each leaves there what the next one
 * needs: first the board, then the thread. List pages are fetched and parsed directly, while
 * thread pages come from a reader controller placed in a window, whose loads advance as
 * waitForPage() runs the main loop. A failing step goes through fail(), which records and prints
 * the reason. Once a thread page has been read, the history is saved even if a later step failed.
 */
#include "app/road/main_road.h"

#include <set>

#include "app/road/board_list_request.h"
#include "app/road/road_reader.h"
#include "engine/parse/bbs_topic_parser.h"
#include "engine/store/history.h"
#include "engine/store/reading_state_install.h"
#include "reader/thread_view_controller.h"
#include "platform/foundation/app_home.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_window.h"
#include "site/parse/kiv_content_parser.h"
#include "site/parse/kiv_index_parser.h"

namespace qimu {
namespace {

// The parser classes the list screens and the reader name in their parserClass hooks.
constexpr char kTopicParserClass[] = "kivTopicParser";
// How much of a post's text one line of the walk shows (UTF-16 units).
constexpr size_t kLineLength = 40;

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// A text of exactly 40 units passes unchanged; one of 41 is cut to 40 and gets "...". A missing
// body gives an empty string.
std::string firstLine(const std::optional<std::string>& body) {
  std::string line = text(body);
  if (utf16Length(line) > kLineLength) line = utf16SubstringTo(line, kLineLength) + "...";
  return line;
}

// A parser of the named class given the page, as the screens make it from their parserClass.
template <class Parser>
std::shared_ptr<Parser> makeParser(const char* className, const Data& page,
                                   const std::string& url) {
  // Null stands both for a class that cannot be created as Parser and for a page the parser
  // refuses, so callers report the two alike.
  std::shared_ptr<Parser> parser = ClassRegistry::shared().createAs<Parser>(className);
  if (!parser || !parser->initWithGBKData(page)) return nullptr;
  parser->setMHtmlUrl(url);
  return parser;
}

void printTopicRow(std::ostream& out, size_t number, const BBSItem& item) {
  out << "   " << number << ". " << text(item.title) << " | " << text(item.author) << " | "
      << text(item.postDateString) << " | " << item.mAccessNumber() << " views, ";
  // The unknown count is a marker value, not a number to print, so it is tested first.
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
  installReadingStateStores();
}

// Always returns false, so that a step can record its error and leave in one return statement.
bool MainRoad::fail(std::ostream& out, const std::string& step, const std::string& why) {
  report_.error = step + ": " + why;
  out << "error: " << report_.error << "\n";
  return false;
}

bool MainRoad::run(std::ostream& out) {
  // A second run starts from an empty report, so its rows and pages do not mix with those of the
  // first.
  report_ = MainRoadReport{};
  const bool ok = readBoardTree(out) && readTopicList(out) && readThread(out);
  // The reading state gathered so far is kept, also when a later page failed.
  if (report_.pages.empty()) return ok;
  std::shared_ptr<History> history = History::defaultHistory();
  if (!history->saveHistory()) {
    // When the walk has already failed, its own error stays in the report instead of being
    // replaced by the save error.
    return ok ? fail(out, "history", "the reading history cannot be saved") : false;
  }
  if (!ok) return false;
  // Without a last item the line below prints an empty title and page 0 of 0.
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
  // A null area or one without a list counts as no boards.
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
  // Shared by both pages, this set drops repeated threads and also numbers the rows. If page 1
  // lists 30 threads and page 2 repeats 2 of them, the first new row on page 2 is number 31.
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
    // This is the count of parsed rows, before repeats and rows without an address are dropped, so
    // it can exceed the rows printed below.
    out << "-- Topic list page " << page << " (" << text(board.link) << "): " << rows.size()
        << " rows\n";
    for (const BBSItemPtr& row : rows) {
      // A thread already listed on an earlier page is not shown again.
      if (!row || !row->urlString || !listed.insert(*row->urlString).second) continue;
      kept.push_back(row);
      printTopicRow(out, listed.size(), *row);
    }
    // Page 2 may add nothing, but page 1 must keep a row because its first one becomes the thread
    // to open.
    if (page == 1 && kept.empty()) return fail(out, step, "the board lists no thread");
  }
  report_.thread = report_.topicPage1.front();
  return true;
}

bool MainRoad::readThread(std::ostream& out) {
  BBSItemPtr item = report_.thread;
  out << "== Thread " << text(item->title) << " (" << text(item->urlString) << ")\n";
  // The reader opens the thread where the history says it was left.
  if (item->getHistoryUrl()) {
    report_.resumedFrom = *item->mLastAccessURL;
    out << "   history: last read page " << item->mLastPageIndex << " ("
        << report_.resumedFrom << ")\n";
  } else {
    out << "   history: not read before\n";
  }

  // The reader on the main navigation controller of a window, as a list screen pushes it.
  std::shared_ptr<ThreadViewController> reader = makeRoadReader();
  // The item is set before the push, so the reader already knows its thread when it comes on
  // screen.
  reader->setMBBSItem(item);
  auto navigation = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  navigation->pushViewController(reader, false);
  // The reader leaves the screen whatever happens, so that its steps end with it.
  struct Leave {
    std::shared_ptr<UINavigationController> navigation;
    ~Leave() {
      navigation->popViewControllerAnimated(false);
      RunLoop::main().runUntil([] { return false; }, 0.05);
    }
  } leave{navigation};

  bool wentBack = false;
  // Counts pages read, not the thread's own page numbers. A thread of 3 pages resumed at page 3 is
  // read as 3, 1, 2, 3 and takes four rounds.
  for (int pageNumber = 1; pageNumber <= kMaxThreadPages; ++pageNumber) {
    const std::string step = "thread page " + std::to_string(pageNumber);
    std::string error;
    if (!waitForPage(*reader, error)) return fail(out, step, error);

    ThreadPageRead page;
    page.url = text(reader->currentURL());
    page.title = text(item->title);
    page.accessCount = item->mAccessNumber();
    // The report stores an unknown reply count as 0, so callers cannot tell it from a thread
    // without replies.
    page.replyCount = item->mReplyNumber() == kBBSItemUnknownReplyNumber ? 0 : item->mReplyNumber();
    page.owner = reader->poster();
    page.posts = reader->postList();
    page.link = reader->nextLinks();
    // Either the starter's post or the reply list may be empty, but not both.
    if (!page.owner && page.posts.empty()) return fail(out, step, "the page shows no post");
    const int32_t current = page.link ? page.link->currentPage : reader->loadingPage();
    // Without page links the current page also counts as the last, which ends the loop below.
    const int32_t total = page.link ? page.link->totalPage : current;

    out << "-- Page " << current << " of " << total << " (" << page.url << "): " << page.title
        << ", " << page.accessCount << " views, " << page.replyCount << " replies\n";
    if (page.owner) printPost(out, *page.owner);
    for (const auto& post : page.posts) printPost(out, *post);
    // Counted in the rendered document rather than taken from the parsed posts, so the output
    // shows what actually reached the page.
    const size_t shown = reader->webView()->document()->countForXPath(
        "//div[@id='postwrap']/div[@class='postcontent']");
    out << "   in the reader's page: " << shown << " posts";
    const std::string snapshot =
        AppHome::rootPath() + "/Snapshots/thread-page-" + std::to_string(current) + ".html";
    // A snapshot that cannot be written is just left out of the line; the walk goes on. A page
    // read twice uses the same file name both times.
    if (FileManager::defaultManager().createDirectoryAtPath(AppHome::rootPath() + "/Snapshots") &&
        reader->webView()->snapshot(snapshot)) {
      out << ", snapshot " << snapshot;
    }
    out << "\n";
    // Stored before moving on, so the page stays in the report even if the next one fails.
    report_.pages.push_back(page);

    // A thread resumed past its first page is read again from the first.
    if (current > 1 && !wentBack && pageNumber == 1) {
      wentBack = true;
      out << "   back to the first page\n";
      reader->firstPage(nullptr);
      // Skips the last-page test below, which would otherwise end the walk at once for a thread
      // resumed on its last page.
      continue;
    }
    if (current >= total) break;
    reader->nextPage(nullptr);
    // If no load was requested, the status could still be that of the finished page, and the next
    // wait would return at once and read the same page again.
    if (reader->loadStatus() != kThreadLoadRequested) {
      return fail(out, step, "no address for page " + std::to_string(current + 1));
    }
  }
  return true;
}

// Success needs exactly kThreadLoadDone; a higher status also ends the wait but counts as a
// failure. The reason is then looked for in order: a request error, an answer other than 200, and
// last a page that arrived but could not be read.
bool MainRoad::waitForPage(ThreadViewController& reader, std::string& error) {
  // The request gives up after its own time-out; the wait only guards against a lost callback.
  const bool ended = RunLoop::main().runUntil(
      [&] { return reader.loadStatus() >= kThreadLoadDone && !reader.isDownloading(); },
      reader.requestTimeout() + 15);
  const std::string address = text(reader.currentURL());
  if (!ended) {
    error = "no answer from " + address;
    return false;
  }
  if (reader.loadStatus() == kThreadLoadDone) return true;
  const std::shared_ptr<HttpRequest>& request = reader.mURLRequest();
  if (request && request->error()) {
    error = "cannot load " + address + ": " + request->error()->localizedDescription();
  } else if (request && request->responseStatusCode() != 200) {
    error = "the site answered " + std::to_string(request->responseStatusCode()) + " for " +
            address;
  } else {
    error = "the thread page cannot be read at " + address;
  }
  return false;
}

}  // namespace qimu
