#!/usr/bin/env python3
"""A person opens `qimu` and browses the forum through the display: the application opens on
its tabs; the tab "版块" shows the board list; a group unfolds and a board opens on its topics;
the channel "最新发表" lists the board's newest threads; the load-more row at the end brings
the second page; a thread of it opens in the reader (in the page's spare frame, which loads no
document for it, and its first document comes with the feed), and the reader's back link returns to the list at the same row; a flick of the list glides to rest where the application has it. One qimu process (with the bundled sample site), one browser session;
screenshots of each state go to the given folder. Exits 77 (skipped) when Chromium or its
driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen

GROUP = "大杂烩"
BOARD = "社会杂谈"          # 29 threads: a page of 20, a second of 9
FIRST_THREAD = "（1）"      # the newest post of the board
SECOND_PAGE_THREAD = "（21）"


def reader_frame_is_the_spare(screen, spare_src):
    """The reader's frame is the page's spare frame with the window it had before the open,
    showing the reader's page in the document it loaded as the spare; it is confined as the
    display writes a web view's frame (scripts only, an origin of its own, and a policy that
    runs no script but ours); and a new spare frame stands ready for the next web view."""
    seen = screen.script(
        "var f = document.querySelector('#screen iframe');"
        "return [f === window.qimuSpare, f.contentWindow === window.qimuSpareWindow,"
        "        f.getAttribute('sandbox'), f.className, f.dataset.src.indexOf('/frame/') === 0];")
    if seen != [True, True, "allow-scripts", "", True]:
        raise AssertionError(f"the reader's frame is not the spare frame as a web view's frame "
                             f"(same element, same window, sandbox, no class, its view's address): {seen}")
    confined = screen.frame_script(
        "var s = document.createElement('script');"
        "s.textContent = 'window.qimuForeignScript = true;';"
        "document.head.appendChild(s);"
        "return [window.origin, window.qimuForeignScript === true, location.pathname,"
        "        !!document.querySelector('script[data-qimu-key]')];")
    if confined != ["null", False, spare_src, True]:
        raise AssertionError(f"the spare frame is not confined as a web view's frame "
                             f"(origin, a script not ours ran, its address, our script): {confined}")
    wait_until("no new spare frame stands ready after the open", lambda: screen.script(
        "var f = document.querySelector('iframe.spare');"
        "return !!f && f !== window.qimuSpare && !!f.qimuShows && !f.closest('#screen');"), timeout=20)


# Put in the display's page before its own script: the feed's messages pass as they come,
# but for a while the walk asks for (`qimuFeedHeld`, released by `qimuReleaseFeed`), each
# through `qimuFeedEdit` (its text to the text the page reads) while the walk sets one.
FEED_HOLD = r"""
(function () {
  if (window.top !== window || !window.EventSource) return;
  var Source = window.EventSource, deliver = null;
  window.qimuFeedHeld = null;
  window.qimuReleaseFeed = function () {
    var held = window.qimuFeedHeld || [];
    window.qimuFeedHeld = null;
    held.forEach(function (e) { if (deliver) deliver(e); });
  };
  window.EventSource = function (url, options) {
    var source = new Source(url, options), handler = null;
    Object.defineProperty(source, 'onmessage', {
      get: function () { return handler; }, set: function (h) { handler = h; } });
    deliver = function (e) {
      if (window.qimuFeedEdit) e = { data: window.qimuFeedEdit(e.data), lastEventId: e.lastEventId };
      if (handler) handler.call(source, e);
      if (window.qimuAfterDelivery) window.qimuAfterDelivery();
    };
    source.addEventListener('message', function (e) {
      if (window.qimuFeedHeld) window.qimuFeedHeld.push(e); else deliver(e);
    });
    return source;
  };
  window.EventSource.prototype = Source.prototype;
})();
"""

# Once the reader's frame comes into the page, the feed is held until the frame has told the
# pictures of its first document (the thread's template), so the template shows before the
# thread's posts come; the page notes what the reader's frame showed when it asked for the
# next spare frame's key.
SPARE_AFTER_THE_POSTS_WATCH = (
    "window.qimuSpareAskedWhile = null; window.qimuWalkFetch = window.fetch;"
    "var reader = function () {"
    "  var f = document.querySelector('#screen iframe'); return f && f.qimuKeys ? f : null; };"
    "window.fetch = function (to) {"
    "  var f = reader();"
    "  if (to === 'api/spare-frame' && f && !window.qimuSpareAskedWhile) {"
    "    window.qimuSpareAskedWhile = f.qimuKeys.indexOf(f.qimuShows) > 0 ? 'a later document' :"
    "      f.qimuShows === f.qimuKeys[0] ? 'its first document' : 'no document of its view';"
    "  }"
    "  return window.qimuWalkFetch.apply(this, arguments);"
    "};"
    "var holding = true;"
    "window.qimuAfterDelivery = function () {"
    "  if (holding && reader()) { holding = false; window.qimuFeedHeld = []; }"
    "};"
    "addEventListener('message', function (e) {"
    "  var f = reader();"
    "  if (!window.qimuFeedHeld || !f || e.source !== f.contentWindow || !e.data) return;"
    "  if (e.data.kind === 'images' && e.data.key === f.qimuKeys[0]) window.qimuReleaseFeed();"
    "});")


# What goes wrong in the hand-over of the spare frame to the reader, each set up in the page
# once the spare is ready, with what tells that it went wrong, how it is undone, and what the
# page is to hold once the thread shows (None: nothing more to check).
HAND_OVER_FAULTS = (
    # (A view's first document may come with the feed, and an open whose posts came as soon as
    # its template has no other: the feed brings none here, so the frame's is always fetched.)
    ("the reader's document never comes to the frame",
     "window.qimuFeedEdit = function (text) {"
     "  var d = JSON.parse(text); (d.ops || []).forEach(function (op) { delete op.w; });"
     "  return JSON.stringify(d); };"
     "window.qimuHeld = 0; window.qimuFetch = window.fetch;"
     "window.fetch = function (to) {"
     "  if (typeof to === 'string' && to.indexOf('/frame/') === 0 && to.indexOf('/frame/spare/') < 0) {"
     "    window.qimuHeld++; return new Promise(function () {});"
     "  }"
     "  return window.qimuFetch.apply(this, arguments);"
     "};",
     "return window.qimuHeld;",
     "window.fetch = window.qimuFetch; window.qimuFeedEdit = null;",
     None),
    # (Last: the page gives up the spare frame for good.)
    ("the browser cannot move the spare frame",
     "window.qimuThrown = 0; window.qimuMoveBefore = Element.prototype.moveBefore;"
     "Element.prototype.moveBefore = function () {"
     "  window.qimuThrown++; throw new DOMException('no move', 'HierarchyRequestError');"
     "};",
     "return window.qimuThrown;",
     "Element.prototype.moveBefore = window.qimuMoveBefore;",
     # The batch that brought the reader was applied to its end (the spare frame it could not
     # move is gone, and no other is made).
     ("the spare frame that could not be moved stayed in the page",
      "return !document.querySelector('iframe.spare');")),
)


# On the display's page: the documents the reader's frame says it shows (its 'ready'), and how
# long the reader's loading cover ("下载第N页...") showed, from the tap on.
OPEN_DOCUMENTS_WATCH = r"""
window.qimuOpenReadies = 0;
window.qimuOpenCover = [null, null];
if (!window.qimuOpenWatch) {
  window.qimuOpenWatch = true;
  addEventListener('message', function (e) {
    var f = document.querySelector('#screen iframe');
    if (f && e.source === f.contentWindow && e.data && e.data.kind === 'ready') qimuOpenReadies++;
  });
  new MutationObserver(function () {
    if (qimuOpenCover[1] !== null) return;
    var shown = Array.prototype.some.call(document.querySelectorAll('#screen .v[data-class="UILabel"]'),
      function (l) { return /^下载第\d+页/.test(l.textContent); });
    if (shown && qimuOpenCover[0] === null) qimuOpenCover[0] = performance.now();
    if (!shown && qimuOpenCover[0] !== null) qimuOpenCover[1] = performance.now();
  }).observe(document.getElementById('screen'), { childList: true, subtree: true, characterData: true });
}
"""
# The reader asks for the thread's page this long after its template loaded, and writes its
# loading page only when the page has not come that long again (its kLoadingPageDelay); the
# page sees the cover, shown from the template on, come and go each as late as the feed
# brings it (by up to FEED_JITTER_MS more for one than for the other on a loaded machine).
OPEN_LOADING_PAGE_AFTER_MS = 150 + 150
FEED_JITTER_MS = 50


def opens_in_two_documents(screen, log):
    """An open shows the reader's frame two documents: the thread's template (its title over
    an empty page), then its posts; its loading page between them only when the page was late
    (the cover showed about the reader's two waits or longer)."""
    wait_until("no spare frame stands ready", lambda: screen.script(
        "var f = document.querySelector('iframe.spare');"
        "return !!f && !!f.qimuShows && !f.closest('#screen');"), timeout=20)
    screen.script(OPEN_DOCUMENTS_WATCH)
    screen.tap_found(lambda: screen.find(text=SECOND_PAGE_THREAD))
    wait_until("the reader never showed the thread's posts", lambda: screen.frame_script(
        "return document.querySelectorAll('#postwrap .postcontent').length;"), timeout=30)
    wait_until("the reader's frame never said it shows its newest document", lambda: screen.script(
        "var f = document.querySelector('#screen iframe'); return !!f && f.qimuShows === f.dataset.key;"),
        timeout=20)
    readies, cover = screen.script("return [window.qimuOpenReadies, window.qimuOpenCover];")
    shown = None if None in cover else round(cover[1] - cover[0])
    late = shown is not None and shown >= OPEN_LOADING_PAGE_AFTER_MS - FEED_JITTER_MS
    if readies != 2 and not (late and readies == 3):
        raise AssertionError(f"the open showed the reader's frame {readies} document(s), not its template "
                             f"and then its posts (the loading cover showed {shown} ms)")
    screen.tap_in_frame('a[href="http://back"]')
    wait_until("the reader did not close", lambda: not screen.views("KWWebView"), timeout=15)
    screen.wait_for_text(SECOND_PAGE_THREAD)
    log(f"an open shows the reader's frame {readies} documents: its template, "
        + ("its loading page (the page was late), " if readies == 3 else "") + "its posts")


def opens_despite_hand_over_faults(screen, log):
    """An open whose hand-over of the spare frame goes wrong still shows the thread."""
    for what, fault, went_wrong, undo, after in HAND_OVER_FAULTS:
        wait_until("no spare frame stands ready", lambda: screen.script(
            "var f = document.querySelector('iframe.spare');"
            "return !!f && !!f.qimuShows && !f.closest('#screen');"), timeout=20)
        screen.script(fault)
        screen.tap_found(lambda: screen.find(text=SECOND_PAGE_THREAD))
        wait_until(f"the reader never showed the thread when {what}",
                   lambda: SECOND_PAGE_THREAD in (screen.frame_text() or ""), timeout=30)
        if not screen.script(went_wrong):
            raise AssertionError(f"the open did not go through the fault: {what}")
        screen.script(undo)
        if after and not screen.script(after[1]):
            raise AssertionError(f"{after[0]} ({what})")
        screen.tap_in_frame('a[href="http://back"]')
        wait_until("the reader did not close", lambda: not screen.views("KWWebView"), timeout=15)
        screen.wait_for_text(SECOND_PAGE_THREAD)
        log(f"the thread opens when {what}")


def walk(screen, log):
    screen.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FEED_HOLD})
    screen.driver.refresh()
    # The application opens on its tabs.
    for tab in ("版块", "联盟", "书签"):
        screen.wait_for_text(tab, timeout=30)
    screen.screenshot("1-tabs")
    log("qimu opens on the forum's tabs")

    screen.tap_text("版块", exact=True)
    screen.wait_for_text(GROUP)
    screen.screenshot("2-board-list")
    log("the tab 版块 shows the board list")

    screen.tap_text(GROUP, exact=True)
    screen.tap_text(BOARD, exact=True)
    # The board opens on its newest replies; its channels are known once that page is read.
    screen.wait_for_text("（", view_class="UILabel", timeout=30)
    # The channel strip draws its titles: "最新发表", the second, lies about a third across.
    strip = screen.find("ChannelScrollView", timeout=20)
    width = screen.driver.execute_script("return arguments[0].getBoundingClientRect().width;", strip)
    screen.ActionChains(screen.driver).move_to_element_with_offset(
        strip, int(-width / 2 + width * 128 / 360), 0).click().perform()

    def newest_first():
        rows = sorted(screen.views(text="（"), key=lambda view: view[2])
        return rows and FIRST_THREAD in rows[0][1]
    wait_until(f"the channel 最新发表 does not list {FIRST_THREAD!r} first", newest_first,
               timeout=30)
    screen.screenshot("3-board-topics")
    log(f"the board {BOARD} lists its newest threads")

    table = screen.find("UITableView")

    def load_more_row():
        found = screen.views(text="更多内容")
        if not found:
            screen.wheel(table, 300)
        return found
    wait_until("the list never showed its load-more row", load_more_row, timeout=30, step=0.2)
    screen.tap_text("更多内容")
    # The second page's rows come in below the first page's: turn the wheel until one shows.
    def second_page_row():
        found = screen.views(text=SECOND_PAGE_THREAD)
        if not found:
            screen.wheel(table, 200)
        return found
    row = wait_until(f"no view showing {SECOND_PAGE_THREAD!r} after the load-more row",
                     second_page_row, timeout=30)[-1][0]
    screen.screenshot("4-second-page")
    log("the load-more row brings the list's second page")

    # A tap on a list still moving from the wheel only stops it: wait until the row rests.
    top = screen.wait_resting(row, "the list never came to rest")
    # The page keeps a spare frame ready for the next web view: once it says it shows its
    # (empty) document, the reader's frame is that one, with no document of its own to load.
    spare = wait_until("the page's spare frame never said it shows its document", lambda: screen.script(
        "var f = document.querySelector('iframe.spare');"
        "if (!f || !f.qimuShows) return null;"
        "window.qimuSpare = f; window.qimuSpareWindow = f.contentWindow;"
        "return f.getAttribute('src');"), timeout=20)
    # Each frame that comes into the page keeps the window it came with: a frame taken out of
    # the page and put back gets a new one, and loads its document again from scratch. Every
    # document a frame loads is counted on it: the reader's page comes into the spare frame,
    # after its template, with no load.
    screen.script("new MutationObserver(function () {"
                  "  document.querySelectorAll('#screen iframe').forEach(function (f) {"
                  "    if (!f.qimuWindow) f.qimuWindow = f.contentWindow;"
                  "  });"
                  "}).observe(document.getElementById('screen'), { childList: true, subtree: true });"
                  "performance.clearResourceTimings();"
                  "document.addEventListener('load', function (e) {"
                  "  if (e.target.tagName === 'IFRAME') e.target.qimuLoads = (e.target.qimuLoads || 0) + 1;"
                  "}, true);")
    # The next spare frame is made once the reader's frame shows the thread's posts, not while
    # they come (even when its template showed first).
    screen.script(SPARE_AFTER_THE_POSTS_WATCH)
    screen.tap_found(lambda: screen.find(text=SECOND_PAGE_THREAD))
    wait_until("the reader never showed the thread",
               lambda: SECOND_PAGE_THREAD in (screen.frame_text() or ""), timeout=30)
    asked_while = wait_until("the page never asked for the next spare frame", lambda: screen.script(
        "return window.qimuSpareAskedWhile;"), timeout=20)
    screen.script("window.fetch = window.qimuWalkFetch; window.qimuAfterDelivery = null;")
    if asked_while != "a later document":
        raise AssertionError(f"the next spare frame was made while the reader's frame showed {asked_while}, "
                             "before the thread's posts")
    # The list leaves the page once the reader's screen has slid over it; the reader's frame
    # stays as it is meanwhile (moving it would load its document again).
    def off_page(element):
        try:
            return not screen.script("return arguments[0].isConnected;", element)
        except screen.WebDriverException:  # stale: the driver no longer finds it on the page
            return True
    wait_until("the list's row stayed on the page under the reader", lambda: off_page(row),
               timeout=15)
    kept = screen.script("return Array.from(document.querySelectorAll('#screen iframe'))"
                         ".map(function (f) { return f.contentWindow === f.qimuWindow; });")
    if kept != [True]:
        raise AssertionError(f"the reader's frame was loaded again from scratch ({kept})")
    loads = screen.script("return Array.from(document.querySelectorAll('#screen iframe'))"
                          ".map(function (f) { return f.qimuLoads || 0; });")
    if loads != [0]:
        raise AssertionError(f"the reader's frame loaded {loads} document(s), not none")
    # Its first document (the thread's title over an empty page) came with the feed: the page
    # did not ask for it.
    asked = screen.script("var first = document.querySelector('#screen iframe').qimuKeys[0];"
                          "return performance.getEntriesByType('resource').filter(function (r) {"
                          "  return r.name.indexOf('/frame/') >= 0 && r.name.indexOf(first) >= 0; }).length;")
    if asked != 0:
        raise AssertionError(f"the page asked {asked} time(s) for the reader's first document, which "
                             "comes with the feed")
    reader_frame_is_the_spare(screen, spare)
    screen.screenshot("5-thread")
    log("a thread of the second page opens in the reader, in the page's spare frame, which "
        "loaded no document for it (its first came with the feed) and is confined as a web view's")

    screen.tap_in_frame('a[href="http://back"]')
    wait_until("the reader did not close", lambda: not screen.views("KWWebView"), timeout=15)
    again = screen.wait_for_text(SECOND_PAGE_THREAD)
    wait_until(f"the list came back elsewhere (the row was at {top})",
               lambda: abs(screen.top_of(again) - top) < 1, timeout=5)
    screen.screenshot("6-back-at-the-row")
    log("back from the reader, the list shows the same row where it was")
    opens_in_two_documents(screen, log)
    opens_despite_hand_over_faults(screen, log)

    # A flick: the finger drags the list down quickly and lets go; the page draws the glide
    # to rest, and the list rests where the application has it: the page the display serves
    # afresh shows its rows at the same place.
    def list_rows():
        """The list's rows shown, as (text, top), once nothing on the page moves."""
        if screen.script("return document.getAnimations().some(function (a) {"
                         " return a.playState === 'running'; });"):
            return None
        return sorted(((view[1].strip(), view[2]) for view in
                       screen.views("UILabel", text="（", inside="UITableView")),
                      key=lambda row: row[1])
    before = list_rows()
    table = screen.find("UITableView")
    # (A mouse pressed on a label's text selects the text: the finger comes down beside it.)
    spot = screen.script(
        "var t = arguments[0], r = t.getBoundingClientRect();"
        "for (var dy = 0; dy < r.height / 3; dy += 5) {"
        "  for (var fx = 0.05; fx < 1; fx += 0.1) {"
        "    var x = r.left + r.width * fx, y = r.top + r.height / 2 + dy;"
        "    var at = document.elementFromPoint(x, y);"
        "    if (at && t.contains(at) && !at.closest('.lbl.sel'))"
        "      return [x - r.left - r.width / 2, y - r.top - r.height / 2];"
        "  }"
        "}"
        "return null;", table)
    if not spot:
        raise AssertionError("the list shows text everywhere: no spot to flick it from")
    chain = screen.ActionChains(screen.driver, duration=20)
    chain.move_to_element_with_offset(table, int(spot[0]), int(spot[1])).click_and_hold()
    for _ in range(6):
        chain.move_by_offset(0, 40)
    chain.release().perform()
    looks = []

    def rested():
        looks.append(list_rows())
        return (len(looks) > 5 and looks[-1] and looks[-1] != before and
                all(look == looks[-1] for look in looks[-6:]))
    wait_until("the list never glided to rest", rested, timeout=20, step=0.15)
    text, top = looks[-1][len(looks[-1]) // 2]
    screen.driver.refresh()
    shown = screen.top_of(screen.find("UILabel", text=text, exact=True, timeout=20))
    if abs(shown - top) >= 1:
        raise AssertionError(f"the glide ended with {text!r} at {top}, "
                             f"the application has it at {shown}")
    screen.screenshot("7-flicked")
    log("a flicked list glides to rest where the application has it")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Screen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-forum-walk-")


if __name__ == "__main__":
    sys.exit(main())
