#!/usr/bin/env python3
"""A person reads a thread through the display: `qimu --thread URL` against the bundled sample
site, shown in headless Chromium, driven with the pointer as a person drives it. A tap toggles
the bars, and taps at the bottom and the top of the screen page down and back up; the
footer's next-page link shows page 2 and swipes turn the pages, each turn the frame's one
document (the sample site's page comes before the loading page would), at its top; on the first
page, the message strip says so; the last-page link and the header's only-author button work;
a double tap on a picture opens the picture browser and its back button closes it; a long
press on a picture offers no sheet on this system (the reader's picture sheet belongs to
systems before 7); the footer's "查看原文" opens the in-app browser, which closes again; the
footer's back link closes the reader. One qimu process, one browser
session; screenshots of each state go to the given folder. Exits 77 (skipped) when Chromium or
its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen

THREAD = "http://bbs.example.com/10010001.html"
FIRST_PAGE = "亲，这是第一页了,从最左开始滑可以快速返回哦。"
LAST_PAGE = "亲，这是最后一页了。"
PICTURE = "http://img.example.com/pic/2015/0321/a1.jpg"
SMILEY = "http://bbs.example.com/face/12.gif"


def one_document(w, log, what, page, posts):
    shown, cover = w.one_document(what, page, posts)
    log(f"{what}: {len(shown)} document(s) in the frame for the turn, the loading cover shown {cover} ms")


def walk(w, log):
    # The thread opens on its first page, the posts in the page's order.
    w.page_shows("opening", "第1页 | 共3页", ["山间小路", "小溪流", "老王头", "爱摄影的猫"], timeout=30)
    # Its pictures come from the site as the application reaches it (the smiley is served;
    # the sample site has none of the post's photos).
    wait_until("the smiley of the first post does not show", lambda: w.frame_script(
        "var i = document.querySelector('img[data-qimu-src=\"" + SMILEY + "\"]');"
        "return i && i.complete && i.naturalWidth > 0;"))
    w.screenshot("1-first-page")
    log("the thread's first page shows its posts in order, and its smiley")

    # A single tap on the text toggles the bars. Only a tap shows them (they hide by
    # themselves after a while), so: hidden, shown by a tap, hidden again by the next.
    wait_until("the reader has no tool bar", lambda: w.bar_shown() is not None)
    if w.bar_shown():
        w.tap_post_text("上周末")
        wait_until("the bars never went", lambda: not w.bar_shown())
    w.tap_post_text("上周末")
    wait_until("a tap did not bring the bars", w.bar_shown, timeout=5)
    w.screenshot("2-bars")
    w.tap_post_text("上周末")
    wait_until("the next tap did not take the bars away", lambda: not w.bar_shown(), timeout=3)
    log("a single tap toggles the bars")

    # A tap in the band at the bottom pages down; one in the band at the top goes back to
    # the top: the page in the browser follows where the reader moves it.
    height = w.frame_script("return innerHeight;")
    # (Where no link or picture lies, found on the page as it is: a link under the finger is
    # followed instead, a post's player leaves a link to its address near the bottom, and the
    # posts' pictures fill much of the page.)
    spot = wait_until("no place in the bottom band without a link or a picture", lambda: w.clear_spot(
        range(8, 310, 12), [height - 40, height - 25, height - 60, height - 75, height - 90, height - 12]))
    w.tap_at(spot[0], spot[1])
    wait_until("a tap at the bottom did not page down", lambda: (w.page_top() or 0) > height / 2)
    w.screenshot("3-paged-down")
    spot = wait_until("no place in the top band without a link or a picture",
                      lambda: w.clear_spot(range(300, 8, -12), [40, 30, 50, 20]))
    w.tap_at(spot[0], spot[1])
    wait_until("a tap at the top did not go to the top", lambda: w.page_top() == 0)
    log("taps at the bottom and at the top page down and back to the top")

    # The footer's next-page link (at the foot of the page): the next page, which the sample
    # site gives at once, is the one document of the turn, at its top.
    w.watch_turn()
    w.tap_link("http://next")
    w.page_shows("next page", "第2页 | 共3页", ["山间小路", "晨跑者", "山间小路"])
    w.at_top("next page")
    one_document(w, log, "next page", 2, 3)
    w.screenshot("4-second-page")
    log("the footer's next-page link shows page 2")

    # Swipes: right goes back a page; on the first page the message strip says it is the
    # first; left goes forward again.
    w.watch_turn()
    w.swipe(150)
    w.page_shows("right swipe", "第1页 | 共3页", ["山间小路", "小溪流", "老王头", "爱摄影的猫"])
    w.at_top("page turned by a swipe")
    one_document(w, log, "right swipe", 1, 4)
    w.swipe(150)
    w.strip_says(FIRST_PAGE, shot="5-first-page-message")
    if "第1页 | 共3页" not in w.header():
        raise AssertionError(f"a right swipe on the first page left it: {w.header()!r}")
    w.swipe(-150)
    w.page_shows("left swipe", "第2页 | 共3页", ["山间小路", "晨跑者", "山间小路"])
    log("swipes turn the pages, and the first page says so in the message strip")

    # The footer's last-page link; a left swipe there says it is the last.
    w.watch_turn()
    w.tap_link("http://last")
    w.page_shows("last page", "第3页 | 共3页", ["山间小路", "视频达人", "老司机", "山里人"])
    w.at_top("last page")
    one_document(w, log, "last page", 3, 4)
    w.swipe(-150)
    w.strip_says(LAST_PAGE)
    log("the footer's last-page link shows page 3, which says it is the last")

    # The header's only-author button: the first poster's posts, and back to all.
    w.tap_link("http://toguser")
    w.page_shows("only the author", "全文模式",
                 lambda seen: seen and all(name == "山间小路" for name in seen))
    w.screenshot("6-only-author")
    w.tap_link("http://toguser")
    w.page_shows("all posts", "只看楼主", ["山间小路", "小溪流", "老王头", "爱摄影的猫"])
    log("the header's button shows only the author's posts, and all posts again")

    # A double tap on a picture opens the picture browser; its back button closes it.
    w.on_picture(PICTURE, "double tap")
    wait_until("the picture browser did not open", lambda: w.shown("ZoomingImagePage"))
    w.screenshot("7-picture-browser")
    def find_back():
        return wait_until("the picture browser has no back button", lambda: w.script(
            "var page = document.querySelector('#screen .v[data-class=\"ZoomingImagePage\"]');"
            "var buttons = document.querySelectorAll('#screen .v[data-class=\"UIButton\"]');"
            "var best = null;"
            "for (var i = 0; i < buttons.length; i++) {"
            "  var r = buttons[i].getBoundingClientRect();"
            "  if (!buttons[i].checkVisibility() || r.width === 0) continue;"
            "  if (page && !(page.compareDocumentPosition(buttons[i]) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;"
            "  if (!best || r.left < best.r.left || (r.left === best.r.left && r.top > best.r.top)) best = { b: buttons[i], r: r };"
            "}"
            "return best && best.b;"))
    back = find_back()
    # Its bars hide by themselves a few seconds after it opens: a tap on the picture brings
    # them back, and only a shown back button is tapped.
    def back_shown():
        w.driver.switch_to.default_content()
        return w.driver.execute_script(
            "return arguments[0].checkVisibility({checkOpacity: true, opacityProperty: true});", back)
    if not back_shown():
        w.tap_view("ZoomingImagePage")
        wait_until("a tap on the picture did not bring its bars back", back_shown, timeout=5)
    w.tap_found(find_back, "the picture browser's back button")
    wait_until("the picture browser did not close", lambda: not w.shown("ZoomingImagePage"))
    wait_until("the reader is not back", lambda: w.shown("KWWebView"))
    log("a double tap on a picture opens the picture browser, which closes again")

    # A long press on a picture: this system keeps the hold to itself (the reader's picture
    # sheet is for systems before 7), so nothing is offered and the reader stays.
    # The reader takes touches in order: once a tap that follows has brought the bars (only a
    # tap brings them), the press has been taken.
    if w.bar_shown():
        w.tap_post_text("上周末")
        wait_until("a tap did not take the bars away", lambda: not w.bar_shown(), timeout=5)
    w.on_picture(PICTURE, "hold")
    w.tap_post_text("上周末")
    wait_until("a tap after the long press did not bring the bars", w.bar_shown, timeout=5)
    if w.shown("UIActionSheet") or w.shown("ZoomingImagePage") or not w.shown("KWWebView"):
        raise AssertionError("a long press on a picture changed the screen")
    w.tap_post_text("上周末")
    wait_until("a tap did not take the bars away", lambda: not w.bar_shown(), timeout=5)
    log("a long press on a picture offers nothing on this system, and the reader stays")

    # The footer's "查看原文" button (a click handler of the page, which the web view runs)
    # shows the thread on the site in the in-app browser; its close button comes back.
    w.tap_in_frame(xpath='//*[@id="footerwrap"]//div[contains(., "查看原文")]')
    wait_until("查看原文 did not open the in-app browser", lambda: w.shown("NavigationView"))
    wait_until("the in-app browser did not show the thread's page", lambda: "周末去哪儿爬山" in w.page_text(topmost=True))
    w.screenshot("8-in-app-browser")
    w.tap_found(lambda: w.script(
        "return document.querySelector("
        "  '#screen .v[data-class=\"NavigationView\"] .v[data-class=\"UIButton\"]');"),
        "the in-app browser's close button")
    wait_until("the in-app browser did not close", lambda: not w.shown("NavigationView"))
    w.page_shows("back from the in-app browser", "只看楼主")
    log("the footer's 查看原文 opens the thread in the in-app browser, which closes again")

    # The footer's back link closes the reader.
    w.tap_link("http://back")
    wait_until("the back link did not close the reader", lambda: not w.shown("KWWebView"))
    w.screenshot("9-closed")
    log("the footer's back link closes the reader")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(ReaderScreen(driver, args.screenshots), log),
                    [args.qimu, "--thread", THREAD], args.screenshots, "qimu-thread-walk-",
                    ready_lines=[f"qimu: the thread {THREAD} is open in the reader"])


if __name__ == "__main__":
    sys.exit(main())
