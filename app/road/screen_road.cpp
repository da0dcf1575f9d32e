/*
 * Drives the launched application through a fixed walk and records it in one report. run() chains
 * five stages, each starting on the screen the previous one left open, and a failed stage ends the
 * walk. A stage finds something on the screen, taps it, then runs the main loop until the result
 * shows or the time-out passes. The stages share report_: the board name and the first titles
 * found early on are what later stages search for or compare with. Controllers are looked up from
 * the window again when needed, as the navigation stack changes during the walk.
 */
#include "app/road/screen_road.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/model/bbs_link.h"
#include "engine/model/bbs_post.h"
#include "kit/pull_refresh_table_view_controller.h"
#include "platform/foundation/ustring.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_navigation_controller.h"
#include "platform/ui/ui_tab_bar_controller.h"
#include "platform/ui/ui_table_view.h"
#include "platform/ui/ui_table_view_cell.h"
#include "platform/ui/ui_window.h"
#include "reader/thread_view_controller.h"
#include "site/parse/kiv_index_parser.h"

namespace qimu {
namespace {

// How much of a text one line of the walk shows (UTF-16 units).
constexpr size_t kScreenLineLength = 40;
// The load-more row's text.
constexpr char kLoadMoreText[] = "更多内容";

// Forty common Chinese characters, one UTF-16 unit each, pass whole. A text of 41 is cut to 40 and
// gets the three dots on top, 43 units in all.
std::string cut(const std::string& text) {
  if (utf16Length(text) <= kScreenLineLength) return text;
  return utf16SubstringTo(text, kScreenLineLength) + "...";
}

std::string joined(const std::vector<std::string>& texts) {
  std::string line;
  for (const auto& text : texts) line += (line.empty() ? "" : " | ") + cut(text);
  return line;
}

// The bookmarks screen reads its list from the device, never from the site: once shown with
// its list read, an empty list writes nothing at all.
bool showsEmptyBookmarks(const UIViewControllerPtr& tab) {
  // A tab may hold its screen directly or inside a navigation controller, where the top of the
  // stack is what shows.
  UIViewControllerPtr screen = tab;
  if (auto stack = std::dynamic_pointer_cast<UINavigationController>(tab)) {
    screen = stack->topViewController();
  }
  auto bookmarks = std::dynamic_pointer_cast<PullRefreshTableViewController>(screen);
  // rfind from position 0 is a starts-with test, so a class name with a suffix passes too. Until
  // the screen has appeared, an empty table may only mean that the list has not been read yet.
  if (!bookmarks || bookmarks->className().rfind("FavorViewController", 0) != 0 ||
      bookmarks->appearanceState() != UIViewController::AppearanceState::Appeared) {
    return false;
  }
  auto table = bookmarks->tableView();
  if (!table) return false;
  for (long section = 0; section < table->numberOfSections(); ++section) {
    if (table->numberOfRowsInSection(section) > 0) return false;
  }
  return true;
}

// Starts at the parent, so the view's own class does not count, and compares whole class names.
bool insideClass(const UIView& view, const std::string& name) {
  for (const UIView* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (ancestor->className() == name) return true;
  }
  return false;
}

// Gives the nearest enclosing cell, or null for a label outside a table. threadRows uses the
// pointer as a key to group labels that share a row.
const UITableViewCell* cellOf(const UIView& view) {
  for (const UIView* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    if (auto* cell = dynamic_cast<const UITableViewCell*>(ancestor)) return cell;
  }
  return nullptr;
}

std::string optional(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

// Always returns false, so that a stage can record the error, print it and leave in one return
// statement.
bool ScreenRoad::fail(std::ostream& out, const std::string& step, const std::string& why) {
  report_.error = step + ": " + why;
  out << "error: " << report_.error << "\n";
  return false;
}

// Null both without a key window and when its root is some other kind of controller, so callers
// have one case to check.
std::shared_ptr<UINavigationController> ScreenRoad::navigation() const {
  auto window = screen_.window();
  return window ? std::dynamic_pointer_cast<UINavigationController>(window->rootViewController())
                : nullptr;
}

// The tab bar controller is the bottom of the navigation stack, so it is found even while other
// screens are pushed above it.
std::shared_ptr<UITabBarController> ScreenRoad::tabs() const {
  auto nav = navigation();
  if (!nav || nav->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<UITabBarController>(nav->viewControllers().front());
}

// Null unless the reader is the top screen. This makes it the test for open and closed as well:
// readThread waits for a reader here, goBack for null.
std::shared_ptr<ThreadViewController> ScreenRoad::reader() const {
  auto nav = navigation();
  return nav ? std::dynamic_pointer_cast<ThreadViewController>(nav->topViewController()) : nullptr;
}

// A cell with labels of 17, 12 and 12 points gives one title; one with 17, 12, 17 and 12 points
// gives two. The result therefore may hold more entries than there are cells.
std::vector<ShownLabel> ScreenRoad::threadRows() const {
  // A row's titles are its labels in its largest type (a row may show two threads).
  std::map<const UITableViewCell*, std::vector<ShownLabel>> byCell;
  for (auto& shown : screen_.labels()) {
    const UITableViewCell* cell = cellOf(*shown.label);
    // The load-more row is a cell of the same table, and its text must not be taken for a title.
    if (!cell || shown.text == kLoadMoreText) continue;
    byCell[cell].push_back(shown);
  }
  std::vector<ShownLabel> rows;
  for (auto& [cell, labels] : byCell) {
    // goBack takes an empty result as the sign that the topic list is gone, so rows with a single
    // label must not count.
    if (labels.size() < 2) continue;  // a thread row shows its title and what it holds
    double largest = 0;
    for (const auto& shown : labels) largest = std::max(largest, shown.label->font().pointSize);
    for (const auto& shown : labels) {
      // Exact comparison works here because largest is a copy of one of these very values.
      if (shown.label->font().pointSize == largest) rows.push_back(shown);
    }
  }
  // The map is ordered by cell address, which says nothing about the place on the screen.
  std::stable_sort(rows.begin(), rows.end(), [](const ShownLabel& a, const ShownLabel& b) {
    if (a.rect.origin.y != b.rect.origin.y) return a.rect.origin.y < b.rect.origin.y;
    return a.rect.origin.x < b.rect.origin.x;
  });
  return rows;
}

// Labels of the two bars are left out, as they would make a screen without content look filled.
// walkTabs compares the result with the "(nothing written)" text, so the two places must change
// together.
std::string ScreenRoad::summary(size_t most) const {
  std::vector<std::string> texts;
  for (const auto& shown : screen_.labels()) {
    if (insideClass(*shown.label, "UITabBar") || insideClass(*shown.label, "UINavigationBar")) {
      continue;
    }
    texts.push_back(shown.text);
    if (texts.size() == most) break;
  }
  return texts.empty() ? std::string("(nothing written)") : joined(texts);
}

bool ScreenRoad::run(std::ostream& out) {
  // A second run starts with an empty report, without pages or an error from the first.
  report_ = ScreenRoadReport{};
  return walkTabs(out) && openBoard(out) && readSecondPage(out) && readThread(out) &&
         goBack(out);
}

bool ScreenRoad::walkTabs(std::ostream& out) {
  auto bar = tabs();
  if (!bar) return fail(out, "tabs", "the window shows no tab bar");
  std::vector<std::string> titles;
  for (const auto& controller : bar->viewControllers()) titles.push_back(optional(controller->title()));
  out << "== Tabs: " << joined(titles) << "\n";
  // Each tab in turn, the board list last: the road goes on from there.
  std::vector<size_t> order;
  // The number of titles stands for "not found", as no index reaches it.
  size_t boards = titles.size();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i] == "版块") {
      boards = i;
    } else {
      order.push_back(i);
    }
  }
  if (boards == titles.size()) return fail(out, "tabs", "no tab 版块 (the board list)");
  // With four tabs and the board list at index 1, the order is 0, 2, 3, 1.
  order.push_back(boards);
  for (size_t index : order) {
    const std::string& title = titles[index];
    const std::string step = "tab " + title;
    std::optional<ShownLabel> tab;
    for (auto& shown : screen_.labels()) {
      // A title may also be written elsewhere on the screen, so only a label inside the tab bar
      // will do.
      if (shown.text == title && insideClass(*shown.label, "UITabBar")) tab = shown;
    }
    if (!tab) return fail(out, step, "the tab bar shows no tab " + title);
    screen_.tap(tab->rect);
    // The selected index proves that the touch arrived. For a tab that is already selected the
    // condition holds at once.
    if (!ScreenFinder::waitFor([&] { return bar->selectedIndex() == static_cast<long>(index); },
                               timeout_)) {
      return fail(out, step, "the tap did not select the tab");
    }
    // A screen that asks the site shows its rows when the answer came; the bookmarks show
    // theirs, or nothing for an empty list, once shown.
    std::string shown;
    // The outcome is deliberately not checked: a slow tab does not end the walk, and its last
    // summary is printed as it stands. With the default time-out of 30 s a tab gets 5 s.
    ScreenFinder::waitFor(
        [&] {
          shown = summary();
          // 正在 ("in the course of") is how a progress text begins, so the wait goes on while one
          // is shown.
          if (shown != "(nothing written)") return shown.find("正在") == std::string::npos;
          return showsEmptyBookmarks(bar->selectedViewController());
        },
        timeout_ / 6);
    auto screen = bar->selectedViewController();
    out << "-- Tab " << title << " (" << (screen ? screen->className() : "?") << "): " << shown
        << "\n";
    report_.tabs.push_back(title);
  }
  return true;
}

bool ScreenRoad::openBoard(std::ostream& out) {
  // The site's board tree names the first area and its boards.
  kivIndexParser index;
  // No tree at all becomes an empty list, so the check below covers both cases.
  const auto areas = index.getAllAreas().value_or(std::vector<BBSAreaPtr>{});
  if (areas.empty() || !areas.front()->list || areas.front()->list->empty()) {
    return fail(out, "board list", "the site's board tree has no board");
  }
  report_.area = optional(areas.front()->name);
  report_.board = optional(areas.front()->list->front()->name);
  const std::string step = "board list";
  if (!ScreenFinder::waitFor([&] { return screen_.label(report_.area).has_value(); },
                             timeout_)) {
    return fail(out, step, "the board list shows no area " + report_.area);
  }
  // An area that already shows its board needs no tap, and one more could fold it again.
  if (!screen_.label(report_.board)) screen_.tapLabel(report_.area);
  if (!ScreenFinder::waitFor([&] { return screen_.label(report_.board).has_value(); },
                             timeout_)) {
    return fail(out, step, "the area " + report_.area + " did not unfold to its boards");
  }
  out << "-- Area " << report_.area << " unfolded: " << summary(8) << "\n";
  // Remembered before the tap, so that the wait can tell the new screen from this one.
  auto listScreen = navigation() ? navigation()->topViewController() : nullptr;
  screen_.tapLabel(report_.board);
  // A new top controller is not enough, since the list can be on the stack before its threads have
  // come; the titles are awaited as well.
  if (!ScreenFinder::waitFor(
          [&] { return navigation()->topViewController() != listScreen && threadRows().size() > 1; },
          timeout_)) {
    return fail(out, "board " + report_.board, "the topic list did not show its threads");
  }
  // Only the rows on the screen at this moment are recorded, not the whole first page.
  for (const auto& row : threadRows()) report_.page1.push_back(row.text);
  out << "== Board " << report_.board << " (" << navigation()->topViewController()->className()
      << "): " << report_.page1.size() << " threads shown\n";
  for (size_t i = 0; i < report_.page1.size(); ++i) {
    out << "   " << i + 1 << ". " << cut(report_.page1[i]) << "\n";
  }
  return true;
}

bool ScreenRoad::readSecondPage(std::ostream& out) {
  const std::string step = "topic list page 2";
  auto table = std::dynamic_pointer_cast<UITableView>(screen_.view("UITableView"));
  if (!table) return fail(out, step, "the topic list shows no table");
  // Titles are the only identity a row has here, so two threads with the same title count as one.
  std::set<std::string> seen(report_.page1.begin(), report_.page1.end());
  // Down the list to its load-more row, as a person's wheel goes.
  for (int turn = 0; turn < 200 && !screen_.label(kLoadMoreText); ++turn) {
    for (const auto& row : threadRows()) seen.insert(row.text);
    // With 200 points a turn, the 200 turns reach at most 40,000 points down, which bounds the
    // search for the load-more row.
    screen_.scroll(*table, 200);
  }
  if (!screen_.label(kLoadMoreText)) {
    out << "-- The board's list has one page (no load-more row)\n";
    return true;
  }
  // Measured before the tap, because growth of the content is the sign that rows were added. The
  // load-more text cannot serve, as it may come back for the next page.
  const double heightBefore = table->contentSize().height;
  screen_.tapLabel(kLoadMoreText);
  if (!ScreenFinder::waitFor([&] { return table->contentSize().height > heightBefore; },
                             timeout_)) {
    return fail(out, step, "the load-more row brought no more threads");
  }
  for (int turn = 0; turn < 200; ++turn) {
    for (const auto& row : threadRows()) {
      // insert reports true only for a title not met before, so a row that stays on the screen for
      // several turns is recorded once.
      if (seen.insert(row.text).second) report_.page2.push_back(row.text);
    }
    // The load-more row in view again marks the end of the new rows, and twenty titles are enough
    // for the report. The count is checked after a whole screen, so page2 may end slightly above
    // 20.
    if (screen_.label(kLoadMoreText) || report_.page2.size() >= 20) break;
    const double before = table->contentOffset().y;
    screen_.scroll(*table, 200);
    // An offset that no longer moves means the bottom has been reached.
    if (table->contentOffset().y == before) break;
  }
  out << "-- Load-more row: " << report_.page2.size() << " more threads\n";
  for (size_t i = 0; i < report_.page2.size(); ++i) {
    out << "   " << report_.page1.size() + i + 1 << ". " << cut(report_.page2[i]) << "\n";
  }
  // Back to the top of the list for the first thread.
  screen_.scroll(*table, -table->contentOffset().y);
  return true;
}

bool ScreenRoad::readThread(std::ostream& out) {
  // Read right before the tap, as a rectangle is good only for the screen as it stands.
  auto rows = threadRows();
  if (rows.empty()) return fail(out, "thread", "the topic list shows no thread to open");
  report_.thread = rows.front().text;
  screen_.tap(rows.front().rect);
  std::shared_ptr<ThreadViewController> page;
  // Starting at 0 lets a first page numbered 1 pass the comparison in the wait. After the tap on
  // page 1 it holds 1, until another page has taken its place.
  int previous = 0;
  // Reaching the limit is not a failure: for a thread of 60 pages threadPages ends at 50, while
  // threadTotalPages says 60.
  for (int turn = 1; turn <= kMaxThreadPages; ++turn) {
    const std::string step = "thread page " + std::to_string(turn);
    // Right after a tap on the next-page button the reader may still report the old page as done,
    // hence the test for a changed page number. The comparison with >= also lets a failed load end
    // the wait early; the check after it tells the two apart.
    if (!ScreenFinder::waitFor(
            [&] {
              page = reader();
              return page && page->loadStatus() >= kThreadLoadDone && !page->isDownloading() &&
                     (!page->nextLinks() || page->nextLinks()->currentPage != previous);
            },
            timeout_)) {
      // page keeps what the last check saw, which tells a reader that never opened from one that
      // did not finish.
      return fail(out, step, page ? "the reader did not show the page" : "no reader opened");
    }
    if (page->loadStatus() != kThreadLoadDone) {
      return fail(out, step, "the reader could not load " + optional(page->currentURL()));
    }
    const auto link = page->nextLinks();
    // A page without links counts as page 1 of 1, which ends the loop after it.
    const int current = link ? link->currentPage : 1;
    const int total = link ? link->totalPage : 1;
    report_.threadPages.push_back(current);
    report_.threadTotalPages = total;
    if (turn == 1) out << "== Thread " << cut(report_.thread) << " in the reader\n";
    out << "-- Page " << current << " of " << total << " (" << optional(page->currentURL())
        << "): ";
    // The poster is held apart from the list: a poster and a list of 19 make 20 posts.
    size_t posts = page->postList().size() + (page->poster() ? 1 : 0);
    out << posts << " posts";
    std::shared_ptr<BBSPost> first = page->poster();
    // Without a poster, the first entry of the list stands in for the printed line.
    if (!first && !page->postList().empty()) first = page->postList().front();
    if (first) {
      out << "; #" << optional(first->mFloor) << " " << optional(first->rpUserName) << ": "
          << cut(optional(first->contentText()));
    }
    out << "\n";
    if (current >= total) break;
    previous = current;
    // The bars show on a tap on the page; the next-page button is on the bottom bar.
    if (!page->showToolbar()) {
      if (auto web = page->webView()) screen_.tap(screen_.shownRect(*web));
      ScreenFinder::waitFor([&] { return page->showToolbar(); }, 5);
    }
    auto next = page->toolbarButton(ThreadViewController::kNextButtonTag);
    // Catches a missing button as well as bars that did not come up, since the wait above does not
    // report its own time-out.
    const CGRect rect = next ? screen_.shownRect(*next) : CGRectZero;
    if (CGRectIsEmpty(rect)) return fail(out, step, "the reader shows no next-page button");
    screen_.tap(rect);
  }
  return true;
}

// Closes the two screens in reverse order, the reader and then the topic list, and waits after
// each tap for the screen below to show again.
bool ScreenRoad::goBack(std::ostream& out) {
  auto page = reader();
  if (!page) return fail(out, "back", "the reader is not open");
  if (!page->showToolbar()) {
    if (auto web = page->webView()) screen_.tap(screen_.shownRect(*web));
    ScreenFinder::waitFor([&] { return page->showToolbar(); }, 5);
  }
  auto exit = page->toolbarButton(ThreadViewController::kExitButtonTag);
  const CGRect rect = exit ? screen_.shownRect(*exit) : CGRectZero;
  if (CGRectIsEmpty(rect)) return fail(out, "back", "the reader shows no exit button");
  screen_.tap(rect);
  if (!ScreenFinder::waitFor([&] { return !reader(); }, timeout_)) {
    return fail(out, "back", "the reader did not close");
  }
  // The list shows again once the reader's way out has ended.
  if (!ScreenFinder::waitFor([&] { return !threadRows().empty(); }, timeout_)) {
    return fail(out, "back", "the topic list did not show again");
  }
  std::vector<std::string> again;
  for (const auto& row : threadRows()) again.push_back(row.text);
  if (again.size() > 3) again.resize(3);
  out << "-- Back: the topic list of " << report_.board << " again: " << joined(again) << "\n";
  // The list's back button, at the left of the navigation bar.
  auto list = navigation()->topViewController();
  // The button is known only by its class and place, so the whole window is searched for it.
  std::shared_ptr<UIView> back;
  auto window = screen_.window();
  std::vector<std::shared_ptr<UIView>> pending = {window};
  // A depth-first search with its own stack; later siblings are looked at first, and the first
  // button that fits ends it.
  while (!pending.empty() && !back) {
    auto view = pending.back();
    pending.pop_back();
    if (dynamic_cast<UIButton*>(view.get()) && insideClass(*view, "UINavigationBar")) {
      const CGRect shown = screen_.shownRect(*view);
      // The rectangle is in window coordinates, so a button starting at x 8 qualifies and one at
      // the right end of the bar does not.
      if (!CGRectIsEmpty(shown) && shown.origin.x < 60) back = view;
    }
    for (const auto& child : view->subviews()) pending.push_back(child);
  }
  if (!back) return fail(out, "back", "the topic list shows no back button");
  screen_.tap(screen_.shownRect(*back));
  if (!ScreenFinder::waitFor([&] { return navigation()->topViewController() != list; },
                             timeout_)) {
    return fail(out, "back", "the topic list did not close");
  }
  // The list goes away with the navigation's animation.
  report_.backAtBoardList = ScreenFinder::waitFor(
      [&] { return screen_.label(report_.board).has_value() && threadRows().empty(); },
      timeout_);
  // Printed before the check, so a failure still leaves a record of what was on the screen.
  out << "-- Back: the board list: " << summary(6) << "\n";
  if (!report_.backAtBoardList) return fail(out, "back", "the board list does not show " + report_.board);
  return true;
}

}  // namespace qimu
