#!/usr/bin/env python3
"""A person reads a thread through the display: `qimu --thread URL` against the bundled sample
site, shown in headless Chromium, driven with the pointer as a person drives it. A tap toggles
the bars, and taps at the bottom and the top of the screen page down and back up; the footer's next-page link shows page 2; swipes turn the pages and, on the first
page, the message strip says so; the last-page link and the header's only-author button work;
a double tap on a picture opens the picture browser and its back button closes it; a long
press on a picture offers no sheet on this system (the reader's picture sheet belongs to
systems before 7); the footer's "查看原文" opens the in-app browser, which closes again; the
footer's back link closes the reader. One qimu process, one browser
session; screenshots of each state go to the given folder. Exits 77 (skipped) when Chromium or
its driver is not installed."""
import argparse
import os
import sys
import time

from display_session import run_walk, wait_until

THREAD = "http://bbs.example.com/10010001.html"
FIRST_PAGE = "亲，这是第一页了,从最左开始滑可以快速返回哦。"
LAST_PAGE = "亲，这是最后一页了。"
PICTURE = "http://img.example.com/pic/2015/0321/a1.jpg"
SMILEY = "http://bbs.example.com/face/12.gif"


class Walk:
    def __init__(self, driver, shots):
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        self.driver = driver
        self.shots = shots
        self.By = By
        self.ActionChains = ActionChains
        self.WebDriverException = WebDriverException

    # ---- The reader's page (the web view's frame) ----

    def _enter_frame(self, topmost):
        self.driver.switch_to.default_content()
        frames = self.driver.find_elements(self.By.CSS_SELECTOR, '.v[data-class="KWWebView"] iframe')
        self.driver.switch_to.frame(frames[-1] if topmost else frames[0])

    def in_page(self, action, topmost=False):
        """`action()` run inside the reader's frame (or the frame of the topmost web view);
        None while there is no frame or it is being replaced."""
        try:
            self._enter_frame(topmost)
            return action()
        except (self.WebDriverException, IndexError):  # no frame at this moment
            return None
        finally:
            self.driver.switch_to.default_content()

    def page_script(self, script):
        return self.in_page(lambda: self.driver.execute_script(script))

    def header(self):
        return self.page_script(
            "var h = document.getElementById('titlewrap'); return h ? h.innerText : null;") or ""

    def authors(self):
        return self.page_script(
            "return Array.from(document.querySelectorAll('#postwrap .lk a[href^=\"http://author:\"]'))"
            ".map(function (a) { return a.textContent.trim(); });") or []

    def page_shows(self, what, text, authors=None, timeout=10):
        """Waits until the header holds `text` (and the posts are by `authors`, in order, or
        `authors` answers yes for the posts' authors)."""
        def shown():
            header = self.header()
            if text not in header:
                return None
            if authors is not None:
                seen = self.authors()
                if not (authors(seen) if callable(authors) else seen == authors):
                    return None
            return header
        wait_until(f"{what}: the page never showed {text!r}"
                   + (" with the posts' authors as expected" if authors else "")
                   + f"; it shows {self.header()!r} by {self.authors()}", shown, timeout)
        # The frame may still be taking the finished page.
        time.sleep(0.3)

    def at_top(self, what):
        """A page the reader turned to opens at its top, in the frame and in the web view's
        scroller the application reads."""
        wait_until(f"{what}: the page did not open at its top (the frame is at {self.page_top()})",
                   lambda: self.page_top() == 0, timeout=3)
        time.sleep(0.3)
        if self.page_top() != 0:
            raise AssertionError(f"{what}: the page moved from its top to {self.page_top()}")

    def tap_link(self, href):
        def tap():
            link = self.driver.find_element(self.By.CSS_SELECTOR, f'a[href="{href}"]')
            self.ActionChains(self.driver).move_to_element(link).click().perform()
            return True
        wait_until(f"no link {href} to tap on the page", lambda: self.in_page(tap))

    def tap_page(self, xpath):
        def tap():
            element = self.driver.find_element(self.By.XPATH, xpath)
            self.ActionChains(self.driver).move_to_element(element).click().perform()
            return True
        wait_until(f"nothing at {xpath} to tap on the page", lambda: self.in_page(tap))

    def tap_at(self, x, y):
        """A tap at a point of the reader's frame (in its window's coordinates), aimed from
        the frame element around it, which lies wholly on the screen."""
        self.driver.switch_to.default_content()
        frame = self.driver.find_element(self.By.CSS_SELECTOR, '.v[data-class="KWWebView"] iframe')
        size = frame.size
        self.ActionChains(self.driver).move_to_element_with_offset(
            frame, int(x - size["width"] / 2), int(y - size["height"] / 2)).click().perform()

    def page_top(self):
        return self.page_script("return scrollY;")

    def tap_text(self, text):
        self.tap_page(f'//*[@id="postwrap"]//p[contains(., "{text}")]')

    def on_picture(self, source, gesture):
        def act():
            picture = self.driver.find_element(self.By.CSS_SELECTOR,
                                               f'img[data-qimu-src="{source}"]')
            chain = self.ActionChains(self.driver)
            if gesture == "double tap":
                chain.double_click(picture)
            else:
                chain.click_and_hold(picture).pause(1.2).release()
            chain.perform()
            return True
        wait_until(f"no picture {source} on the page", lambda: self.in_page(act))

    # Whether nothing a tap or a swipe would meet lies at a point of the frame (in the
    # frame's window coordinates): no link, no picture or player, no click handler.
    CLEAR_AT = (
        "var clearAt = function (x, y) {"
        "  var e = document.elementFromPoint(x, y);"
        "  return !!e && !e.closest('a[href], img, video, audio, iframe, [onclick]');"
        "};")

    def clear_spot(self, xs, ys, reach=0):
        """The first point (x, y) of the candidates, in the frame's window coordinates, where
        nothing but text or the page lies, along `reach` points to the right (or left, when
        negative) of it too; None when every candidate meets something."""
        return self.page_script(
            self.CLEAR_AT +
            "var xs = arguments[0], ys = arguments[1], reach = arguments[2];"
            "for (var y of ys) for (var x of xs) {"
            "  if (x < 0 || x >= innerWidth || y < 0 || y >= innerHeight) continue;"
            "  var end = x + reach, ok = end >= 0 && end < innerWidth;"
            "  for (var d = 0; ok && Math.abs(d) <= Math.abs(reach); d += (reach < 0 ? -10 : 10)) {"
            "    ok = clearAt(x + d, y);"
            "    if (reach === 0) break;"
            "  }"
            "  if (ok) return [x, y];"
            "}"
            "return null;".replace("arguments[0]", str(list(xs))).replace(
                "arguments[1]", str(list(ys))).replace("arguments[2]", str(reach)))

    def swipe(self, dx):
        """A quick horizontal movement across the page where no link or picture lies (a
        right swipe starts right of the strip at the left edge, which is the screen's own
        swipe back)."""
        width = self.page_script("return innerWidth;")
        height = self.page_script("return innerHeight;")
        if not width or not height:
            raise AssertionError("the reader's page has no size to swipe on")
        start_x = 120 if dx > 0 else width - 40
        spot = wait_until("no place on the page to swipe across without a link or a picture",
                          lambda: self.clear_spot([start_x], range(60, int(height) - 110, 15), dx))
        self.drag_in_frame(spot[0], spot[1], dx)

    def drag_in_frame(self, x, y, dx):
        """A quick drag by dx from a point of the reader's frame (in its window's
        coordinates), aimed from the frame element as `tap_at` is."""
        self.driver.switch_to.default_content()
        frame = self.driver.find_element(self.By.CSS_SELECTOR, '.v[data-class="KWWebView"] iframe')
        size = frame.size
        chain = self.ActionChains(self.driver, duration=60)
        chain.move_to_element_with_offset(
            frame, int(x - size["width"] / 2), int(y - size["height"] / 2)).click_and_hold()
        for _ in range(5):
            chain.move_by_offset(dx // 5, 0)
        chain.release().perform()

    # ---- The application's screen around it ----

    def screen_script(self, script):
        self.driver.switch_to.default_content()
        return self.driver.execute_script(script)

    def shown(self, view_class):
        """Whether a view of the class is on screen (itself and every view around it shown)."""
        return self.screen_script(
            "var vs = document.querySelectorAll('#screen .v[data-class=\"" + view_class + "\"]');"
            "for (var i = 0; i < vs.length; i++) {"
            "  var r = vs[i].getBoundingClientRect();"
            "  if (r.width > 0 && r.height > 0 && vs[i].checkVisibility()) return true;"
            "}"
            "return false;")

    def bar_shown(self):
        """Whether the reader's tool bar (the row of buttons beside the page) is in view."""
        return self.screen_script(
            "var web = document.querySelector('#screen .v[data-class=\"KWWebView\"]');"
            "var screen = document.getElementById('screen').getBoundingClientRect();"
            "for (var s = web && web.nextElementSibling; s; s = s.nextElementSibling) {"
            "  if (!s.querySelector(':scope > .v[data-class=\"UIButton\"]')) continue;"
            "  var r = s.getBoundingClientRect();"
            "  return r.top < screen.bottom - 1 && s.checkVisibility();"
            "}"
            "return null;")

    def strip_text(self):
        """The message strip's texts."""
        return self.screen_script(
            "return Array.from(document.querySelectorAll("
            "  '#screen .v[data-class=\"AGMessageView\"] .v[data-class=\"UILabel\"]'))"
            ".filter(function (l) { return l.checkVisibility(); })"
            ".map(function (l) { return l.textContent; }).join(' ');")

    def strip_says(self, text, shot=None, timeout=5):
        """Waits for the text in the message strip, then for the strip to go: while it shows,
        the overlay that holds it lies over the whole window and takes every touch."""
        wait_until(f"the message strip never said {text!r}", lambda: text in self.strip_text(),
                   timeout)
        if shot:
            self.screenshot(shot)
        wait_until("the message strip never went", lambda: not self.strip_text(), timeout)

    def tap_screen(self, element):
        self.driver.switch_to.default_content()
        self.ActionChains(self.driver).move_to_element(element).click().perform()

    def screenshot(self, name):
        self.driver.switch_to.default_content()
        path = os.path.join(self.shots, name + ".png")
        if not self.driver.save_screenshot(path):
            raise AssertionError(f"no screenshot {path}")


def walk(w, log):
    # The thread opens on its first page, the posts in the page's order.
    w.page_shows("opening", "第1页 | 共3页", ["山间小路", "小溪流", "老王头", "爱摄影的猫"], timeout=30)
    # Its pictures come from the site as the application reaches it (the smiley is served;
    # the sample site has none of the post's photos).
    wait_until("the smiley of the first post does not show", lambda: w.page_script(
        "var i = document.querySelector('img[data-qimu-src=\"" + SMILEY + "\"]');"
        "return i && i.complete && i.naturalWidth > 0;"))
    w.screenshot("1-first-page")
    log("the thread's first page shows its posts in order, and its smiley")

    # A single tap on the text toggles the bars. Only a tap shows them (they hide by
    # themselves after a while), so: hidden, shown by a tap, hidden again by the next.
    wait_until("the reader has no tool bar", lambda: w.bar_shown() is not None)
    if w.bar_shown():
        w.tap_text("上周末")
        wait_until("the bars never went", lambda: not w.bar_shown())
    time.sleep(0.5)
    w.tap_text("上周末")
    wait_until("a tap did not bring the bars", w.bar_shown, timeout=5)
    w.screenshot("2-bars")
    w.tap_text("上周末")
    wait_until("the next tap did not take the bars away", lambda: not w.bar_shown(), timeout=3)
    log("a single tap toggles the bars")

    # A tap in the band at the bottom pages down; one in the band at the top goes back to
    # the top: the page in the browser follows where the reader moves it.
    height = w.page_script("return innerHeight;")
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

    # The footer's next-page link.
    w.tap_link("http://next")
    w.page_shows("next page", "第2页 | 共3页", ["山间小路", "晨跑者", "山间小路"])
    w.at_top("next page")
    w.screenshot("4-second-page")
    log("the footer's next-page link shows page 2")

    # Swipes: right goes back a page; on the first page the message strip says it is the
    # first; left goes forward again.
    w.swipe(150)
    w.page_shows("right swipe", "第1页 | 共3页", ["山间小路", "小溪流", "老王头", "爱摄影的猫"])
    w.at_top("page turned by a swipe")
    w.swipe(150)
    w.strip_says(FIRST_PAGE, shot="5-first-page-message")
    if "第1页 | 共3页" not in w.header():
        raise AssertionError(f"a right swipe on the first page left it: {w.header()!r}")
    w.swipe(-150)
    w.page_shows("left swipe", "第2页 | 共3页", ["山间小路", "晨跑者", "山间小路"])
    log("swipes turn the pages, and the first page says so in the message strip")

    # The footer's last-page link; a left swipe there says it is the last.
    w.tap_link("http://last")
    w.page_shows("last page", "第3页 | 共3页", ["山间小路", "视频达人", "老司机", "山里人"])
    w.at_top("last page")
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
    back = wait_until("the picture browser has no back button", lambda: w.screen_script(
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
    time.sleep(0.5)
    # Its bars hide by themselves a few seconds after it opens: a tap on the picture brings
    # them back, and only a shown back button is tapped.
    def back_shown():
        w.driver.switch_to.default_content()
        return w.driver.execute_script(
            "return arguments[0].checkVisibility({checkOpacity: true, opacityProperty: true});", back)
    if not back_shown():
        page = w.screen_script("return document.querySelector('#screen .v[data-class=\"ZoomingImagePage\"]');")
        w.tap_screen(page)
        wait_until("a tap on the picture did not bring its bars back", back_shown, timeout=5)
    w.tap_screen(back)
    wait_until("the picture browser did not close", lambda: not w.shown("ZoomingImagePage"))
    wait_until("the reader is not back", lambda: w.shown("KWWebView"))
    log("a double tap on a picture opens the picture browser, which closes again")

    # A long press on a picture: this system keeps the hold to itself (the reader's picture
    # sheet is for systems before 7), so nothing is offered and the reader stays.
    w.on_picture(PICTURE, "hold")
    time.sleep(1.0)
    if w.shown("UIActionSheet") or w.shown("ZoomingImagePage") or not w.shown("KWWebView"):
        raise AssertionError("a long press on a picture changed the screen")
    log("a long press on a picture offers nothing on this system, and the reader stays")

    # The footer's "查看原文" button (a click handler of the page, which the web view runs)
    # shows the thread on the site in the in-app browser; its close button comes back.
    w.tap_page('//*[@id="footerwrap"]//div[contains(., "查看原文")]')
    wait_until("查看原文 did not open the in-app browser", lambda: w.shown("NavigationView"))
    wait_until("the in-app browser did not show the thread's page", lambda: "周末去哪儿爬山" in (
        w.in_page(lambda: w.driver.execute_script("return document.body.innerText;"), True) or ""))
    w.screenshot("8-in-app-browser")
    close = w.screen_script(
        "return document.querySelector("
        "  '#screen .v[data-class=\"NavigationView\"] .v[data-class=\"UIButton\"]');")
    w.tap_screen(close)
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
    return run_walk(lambda driver, home, log: walk(Walk(driver, args.screenshots), log),
                    [args.qimu, "--thread", THREAD], args.screenshots, "qimu-thread-walk-",
                    ready_lines=[f"qimu: the thread {THREAD} is open in the reader"])


if __name__ == "__main__":
    sys.exit(main())
