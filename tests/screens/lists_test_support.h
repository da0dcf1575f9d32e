#pragma once
// What the list screens' tests share: a list parser that reads scripted pages (the page body
// names the page), a list screen over it on a fake network and a manual clock, a window with
// a navigation controller, and helpers that tap rows and read what the list shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/parse/bbs_topic_parser.h"
#include "kit/base_modal_view_controller.h"
#include "platform/foundation/class_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/view_drawing.h"
#include "support/test_context.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_window.h"
#include "reader/thread_view_controller.h"
#include "screens/lists/topic_view_controller.h"
#include "support/settle_main_loop.h"

namespace qimu::lists_test {

inline constexpr char kListHost[] = "http://list.example.com/list?page=";

inline std::string pageURL(int page) { return kListHost + std::to_string(page); }
inline std::string threadURL(const std::string& row) { return "http://bbs.example.com/t/" + row + ".html"; }

// One scripted page: its rows (thread titles; a thread's address is made from its title),
// whether it links a next page, its pinned rows, its pictures and its sub-boards.
struct ScriptedListPage {
  ScriptedListPage() = default;
  explicit ScriptedListPage(std::vector<std::string> rows_, bool next_ = true)
      : rows(std::move(rows_)), next(next_) {}

  std::vector<std::string> rows;
  bool next = true;
  std::vector<std::string> pinned;
  std::vector<std::string> pictures;
  std::vector<std::pair<std::string, std::string>> subBoards;
};

inline std::map<std::string, ScriptedListPage>& scriptedListPages() {
  static std::map<std::string, ScriptedListPage> pages;
  return pages;
}

inline BBSItemPtr scriptedThread(const std::string& title, bool pinned = false) {
  auto item = BBSItem::create();
  item->title = title;
  item->urlString = threadURL(title);
  item->author = "作者";
  item->postDateString = "2026-12-01";
  item->setMReplyNumber(3);
  item->topItem = pinned;
  return item;
}

// The next page's address is the page after the one read ("page=N").
class ScriptedListParser : public BBSTopicParser {
 public:
  std::string className() const override { return "ScriptedListParser"; }
  bool initWithGBKData(const Data& data) override {
    const std::string key(data.begin(), data.end());
    auto found = scriptedListPages().find(key);
    if (found == scriptedListPages().end()) return false;
    page_ = found->second;
    number_ = std::stoi(key.substr(key.find('-') + 1));
    return true;
  }
  std::optional<ItemList> getAllItems() override {
    ItemList items;
    for (const std::string& row : page_.pinned) items.push_back(scriptedThread(row, true));
    for (const std::string& row : page_.rows) items.push_back(scriptedThread(row));
    return items;
  }
  std::shared_ptr<BBSLink> getLinkInfo() override {
    if (!page_.next) return nullptr;
    auto link = std::make_shared<BBSLink>();
    link->nextPageLink = pageURL(number_ + 1);
    return link;
  }
  std::optional<PicItemList> getAllPicItems() override {
    PicItemList pictures;
    for (const std::string& title : page_.pictures) {
      auto picture = BBSPicItem::create();
      picture->title = title;
      picture->urlString = threadURL(title);
      pictures.push_back(picture);
    }
    return pictures;
  }
  std::optional<Array> getTopicSubItem() override {
    Array subs;
    for (const auto& [name, link] : page_.subBoards) {
      subs.push_back(Value(Dictionary{{"name", Value(name)}, {"link", Value(link)}}));
    }
    return subs;
  }

 private:
  ScriptedListPage page_;
  int number_ = 1;
};

class ScriptedList : public TopicViewController {
 public:
  ScriptedList() : TopicViewController(kInterfaceFile) {}
  std::string className() const override { return "ScriptedList"; }
  std::string parserClass() override { return "ScriptedListParser"; }
  bool needCacheTopic() override { return cache; }
  bool isFilterSameItem() override { return filter; }
  bool needDoubleCell() override { return doubleRows; }
  bool isRequestTopCellAd() override { return ads; }

  bool cache = false;
  bool filter = false;
  bool doubleRows = false;
  bool ads = true;
};

// The texts of every label under the view, in tree order.
inline void collectLabelTexts(const UIView& view, std::vector<std::string>& out) {
  if (auto* label = dynamic_cast<const UILabel*>(&view); label && label->text()) {
    out.push_back(*label->text());
  }
  for (const UIViewPtr& child : view.subviews()) collectLabelTexts(*child, out);
}

class ListScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installViewDrawing();
    context = std::make_unique<TestContext>();
    ClassRegistry::shared().registerClass<ScriptedListParser>("ScriptedListParser", "BBSTopicParser");
    scriptedListPages().clear();
    // The body of a list page names it: "<address>" answers the text registered for it.
    context->transport()->setHandler([this](const TransportRequest& request) -> std::optional<FakeResponse> {
      auto found = bodies.find(request.url.absoluteString());
      if (found == bodies.end()) return FakeResponse::text("missing", 404);
      if (found->second == "fail") return FakeResponse::failure(Error("NSURLErrorDomain", -1004, {}));
      FakeResponse response = FakeResponse::text(found->second);
      response.delay = delays[request.url.absoluteString()];
      return response;
    });
    messages = std::make_shared<std::vector<std::string>>();
    auto shown = messages;
    messageObserver = NotificationCenter::defaultCenter().addObserver(
        APP_STATUES_BAR_MESSAGENOTIFICATION, nullptr, [shown](const Notification& n) {
          if (const std::string* text = n.object.string()) shown->push_back(*text);
        });
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(messageObserver);
    if (window) window->setRootViewController(nullptr);
    window.reset();
    navigation.reset();
    RunLoop::main().runPending();
    context.reset();
  }

  // A page "page-N" with those rows at pageURL(N).
  void script(int number, ScriptedListPage page) {
    const std::string body = "page-" + std::to_string(number);
    scriptedListPages()[body] = std::move(page);
    bodies[pageURL(number)] = body;
  }

  // The screen as the root of a navigation controller in a shown window; its first load run.
  void show(std::shared_ptr<TopicViewController> screen) {
    if (!screen->topicURL()) screen->setTopicURL(pageURL(1));
    navigation = std::make_shared<UINavigationController>(screen);
    window = std::make_shared<UIWindow>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
  }
  void settle(double seconds = 1.0) { settleMainLoop(*context->clock(), seconds); }

  // The addresses of the list requests sent, in order.
  std::vector<std::string> listRequests() const {
    std::vector<std::string> out;
    for (const TransportRequest& r : context->transport()->requests()) {
      if (r.url.absoluteString().starts_with(kListHost)) out.push_back(r.url.absoluteString());
    }
    return out;
  }

  UITableView& table(TopicViewController& screen) { return *screen.tableView(); }
  long rowCount(TopicViewController& screen) { return table(screen).numberOfRowsInSection(0); }

  // The row's cell, scrolled into view.
  UITableViewCellPtr cellAt(TopicViewController& screen, long row, long section = 0) {
    UITableView& list = table(screen);
    const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
    list.scrollToRowAtIndexPath(path, UITableViewScrollPosition::None, false);
    list.layoutIfNeeded();
    return list.cellForRowAtIndexPath(path);
  }
  // A finger's tap on the row, and what follows it.
  void tapRow(TopicViewController& screen, long row, long section = 0) {
    ASSERT_TRUE(cellAt(screen, row, section)) << "row " << row;
    table(screen).selectRowByUser(NSIndexPath::indexPathForRow(row, section));
    settle();
  }
  // The titles of the list's ordinary rows, as the data source holds them.
  static std::vector<std::string> titles(TopicViewController& screen) {
    std::vector<std::string> out;
    if (!screen.items()) return out;
    for (const ObjectPtr& object : *screen.items()) {
      if (auto item = std::dynamic_pointer_cast<BBSItem>(object)) out.push_back(item->title.value_or(""));
    }
    return out;
  }

  std::unique_ptr<TestContext> context;
  std::map<std::string, std::string> bodies;
  std::map<std::string, double> delays;
  std::shared_ptr<std::vector<std::string>> messages;
  ObserverToken messageObserver;
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UINavigationController> navigation;
};

}  // namespace qimu::lists_test
