#!/usr/bin/env python3
"""A person's day with `qimu`, in headless Chromium at 390x844, as a person drives it: the home
tab and the board list; a board's topic list and its second page; a thread read to its last
page and kept as a favourite; the night theme and a larger font; logging in; a reply that asks
for a verification code; a new topic; the reading history; a search; the weather screen and
another city; the user centre; the black list; the settings; logging out. Then qimu is
stopped and started again on the same home, and the page (which reconnects by itself) finds
the favourite, the history, the login state and the settings as they were, and the bundled
site (which keeps its state in the home) the new topic in its board and the day's reply.

Every step saves a screenshot in the given folder and must show something new; the walk fails
on any error in the browser's console and on any picture that did not load, in the display's
page or in a web view's frame. One browser session for the whole day."""
import argparse
import hashlib
import sys
import time

from display_session import run_phone_walk_with_restart, wait_until
from screen_driver import ReaderScreen
import account_walk
import reply_walk
import search_walk

WIDTH, HEIGHT = 390, 844
GROUP = "大杂烩"
BOARD = "社会杂谈"               # two pages of threads
DEMO_BOARD = "大杂烩-全部帖子"    # the sample site's first board
LONG_THREAD = "周末去哪儿爬山"     # three pages, on the first board
HELLO_THREAD = "欢迎新朋友"       # the thread whose replies need a verification code
NEW_TOPIC = "周六一起去北山吧"
NEW_TOPIC_BOARD = "五花八门"      # the composer's first board, where the new topic goes
NEW_TOPIC_TEXT = "有没有人周六一起去北山？早上八点西门见。"

# Every picture of the display's page and of each web view's frame that the browser could
# not draw (a broken address, an answer that is no picture).
_BROKEN_PICTURES = """
var broken = [];
function look(doc, where) {
  Array.from(doc.images).forEach(function (i) {
    if (i.getAttribute('src') && i.complete && i.naturalWidth === 0) {
      broken.push(where + ': ' + i.getAttribute('src').slice(0, 120));
    }
  });
}
look(document, 'page');
return broken;
"""


class Day:
    """The walk's steps and the checks after each."""

    def __init__(self, screen, shots, started):
        self.s = screen
        self.shots = shots
        self.started = started
        self.previous = None
        self.number = 0

    def log(self, text):
        print(f"ok ({time.time() - self.started:.1f} s): {text}", flush=True)

    def console_errors(self, restarting=False):
        errors = []
        for entry in self.s.driver.get_log("browser"):
            if entry.get("level") != "SEVERE":
                continue
            message = entry.get("message", "")
            # While qimu is down for the restart the page's asking for news is refused, until
            # it reconnects: expected, once.
            if restarting and "net::ERR_CONNECTION_REFUSED" in message:
                continue
            errors.append(message)
        return errors

    def broken_pictures(self):
        driver = self.s.driver
        driver.switch_to.default_content()
        broken = driver.execute_script(_BROKEN_PICTURES) or []
        frames = driver.find_elements(self.s.By.CSS_SELECTOR, "iframe")
        for index in range(len(frames)):
            try:
                driver.switch_to.default_content()
                frame = driver.find_elements(self.s.By.CSS_SELECTOR, "iframe")[index]
                driver.switch_to.frame(frame)
                broken += [f"frame {index} {b}" for b in
                           driver.execute_script(_BROKEN_PICTURES.replace("'page'", "'frame'")) or []]
            except (self.s.WebDriverException, IndexError):
                pass
            finally:
                driver.switch_to.default_content()
        return broken

    def settle(self, name):
        """Waits until the screen stays the same for a moment (the display brings a change
        in a few messages)."""
        seen = []

        def still():
            seen.append((self.s.screen_text(), self.s.frame_text()))
            return len(seen) > 3 and len(set(seen[-4:])) == 1
        wait_until(f"{name}: the screen never settled", still, timeout=15, step=0.15)
        # And nothing of it is still moving (a screen sliding in, a strip fading out).
        wait_until(f"{name}: the screen never stopped moving",
                   lambda: self.s.script("return document.getAnimations().filter("
                                         "function (a) { return a.playState === 'running'; })"
                                         ".length === 0;"), timeout=15)

    def done(self, name, text):
        """The step's screenshot and checks: no console error, no broken picture, a screen
        that differs from the last step's."""
        self.number += 1
        self.settle(name)
        shot = self.s.screenshot(f"{self.number:02d}-{name}")
        errors = self.console_errors()
        if errors:
            raise AssertionError(f"{name}: the browser's console has errors: {errors}")
        # Pictures still on their way are not broken yet: they get a moment to arrive.
        try:
            wait_until("pictures", lambda: not self.broken_pictures(), timeout=5, step=0.5)
        except AssertionError:
            raise AssertionError(f"{name}: broken pictures: {self.broken_pictures()}")
        with open(shot, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        if digest == self.previous:
            raise AssertionError(f"{name}: the screen shows nothing new")
        self.previous = digest
        self.log(text)


def tab(s, title):
    """Taps the tab bar's item of that title once the bar rests (it comes back with the
    screen it belongs to, and takes no tap on its way)."""
    s.wait_resting(s.find(text=title, exact=True, inside="UITabBar", timeout=30),
                   "the tab bar never came to rest")
    s.tap_text(title, exact=True, inside="UITabBar")


def back_from_reader(s):
    s.tap_in_frame('a[href="http://back"]')
    wait_until("the reader did not close", lambda: not s.views("KWWebView"), timeout=15)


def tap_bar_button(s, at_right):
    """Taps the button at the left (the back button) or at the right of the navigation bar,
    once it rests (the bar's buttons come in with their screen)."""
    def found():
        return s.script(
            "var right = arguments[0], width = arguments[1];"
            "var s = document.getElementById('screen').getBoundingClientRect();"
            "return Array.from(document.querySelectorAll('#screen .v[data-class=\"UIButton\"]'))"
            ".find(function (b) {"
            "  var r = b.getBoundingClientRect();"
            "  return r.width > 0 && r.height > 0 && b.checkVisibility() && r.y < 200 &&"
            "         r.left >= s.left && r.right <= s.right && r.bottom > s.top &&"
            "         (right ? r.x > width - 90 : r.x < 60);"
            "}) || null;", at_right, WIDTH)
    side = "right" if at_right else "left"
    s.wait_resting(wait_until(f"no button at the {side} of the bar to tap", found, 15),
                   f"the bar's {side} button never came to rest")
    s.tap_found(lambda: wait_until(f"no button at the {side} of the bar to tap", found, 15),
                f"the button at the {side} of the bar", 15)


def bar_back(s):
    tap_bar_button(s, at_right=False)


def tap_bar_right_button(s):
    tap_bar_button(s, at_right=True)


def app_text(s, element):
    """The text the application holds for the element's text field or text view (what the
    display last set, not what is being typed into the browser's field)."""
    s.driver.switch_to.default_content()
    field = element.find_element(s.By.CSS_SELECTOR, "input,textarea")
    return field.get_attribute("data-model") or ""


def wheel_list(s, dy):
    """Turns the wheel over the list on screen (found again each time: the display may have
    replaced it)."""
    try:
        s.wheel(s.find("UITableView"), dy)
    except s.WebDriverException:
        pass


def bookmarks(s, favourites):
    """The bookmarks tab's channel: 历史记录 (the first, shown at first) or 我的收藏, the
    second; the strip is drawn as one picture, its two titles a little either side of its
    middle."""
    from selenium.common.exceptions import StaleElementReferenceException
    tab(s, "书签")

    def strip():
        return s.find("ChannelScrollView", timeout=15)
    s.wait_resting(strip, "the bookmarks' channel strip never came to rest")

    # The strip is redrawn (a new element) as the tab's screen settles: a strip replaced before
    # the click is found again; the browser refuses the click on it before pressing anything.
    def click_channel():
        found = strip()
        try:
            width = s.script("return arguments[0].getBoundingClientRect().width;", found)
            s.ActionChains(s.driver).move_to_element_with_offset(
                found, int(width * (0.12 if favourites else -0.12)), 0).click().perform()
        except StaleElementReferenceException:
            return None
        return found
    wait_until("the bookmarks' channel strip kept being replaced before the tap", click_channel,
               timeout=15)


def strip_gone(s):
    """The message strip lies over the whole window while it shows: a tap waits for it."""
    wait_until("the message strip never went", lambda: not s.strip_text(), timeout=15)


def open_row(s, text, timeout=30):
    """Taps the list row showing `text`, once the list rests."""
    def rested_row():
        row = s.find("UILabel", text=text, timeout=timeout)
        s.wait_resting(row, "the list never came to rest")
        return row
    s.tap_found(rested_row, f"the row showing {text!r}", timeout)


def open_new_topic(s):
    """Opens the day's new topic from its board's list, where it is the first row, and waits
    for its text."""
    tab(s, "版块")
    s.wait_for_text(GROUP, timeout=15)
    if not s.views(text=NEW_TOPIC_BOARD, exact=True):
        s.tap_text(GROUP, exact=True)
    s.tap_text(NEW_TOPIC_BOARD, exact=True)
    s.wait_for_text(NEW_TOPIC, view_class="UILabel", timeout=30)

    def first_row():
        # The board's own threads are titled "...（N）"; the list shows two to a row.
        top = min(v[2] for v in s.views("UILabel", text=NEW_TOPIC))
        others = [v[2] for v in s.views("UILabel", text="（")]
        return others and all(top <= other for other in others)
    wait_until("the new topic is not the first row of its board", first_row, timeout=15)
    open_row(s, NEW_TOPIC)
    s.wait_for_page_text(NEW_TOPIC_TEXT, timeout=30)


def leave_new_topic(s):
    """Back from the new topic's reader and its board's list to the board list."""
    back_from_reader(s)
    bar_back(s)
    wait_until("the board's list never closed", lambda: not s.views("UILabel", text=NEW_TOPIC), timeout=15)
    s.wait_for_text(GROUP, timeout=15)
    # The list's channel strip goes with it: nothing of it is left on the page for the next
    # screen's strip to be taken for.
    s.wait_still("the board list never came to rest")


def walk(day):
    s = day.s
    # ---- Home and the board list ----
    s.wait_for_text("溪鸣热帖", timeout=60)
    s.wait_for_text("热帖", view_class="UILabel", inside="UITabBar")
    day.done("home", "qimu opens on the home tab, the site's hot threads")
    tab(s, "版块")
    s.wait_for_text(GROUP)
    day.done("board-list", "the tab 版块 lists the site's areas")

    # ---- A board's topic list and its second page ----
    if not s.views(text=BOARD, exact=True):
        s.tap_text(GROUP, exact=True)
    s.tap_text(BOARD, exact=True)
    s.wait_for_text("（", view_class="UILabel", timeout=30)
    day.done("board", f"the board {BOARD} lists its threads")
    for _ in range(60):
        if s.views(text="更多内容"):
            break
        wheel_list(s, 400)
    first_page = {v[1] for v in s.views("UILabel", text="（")}
    s.tap_text("更多内容")

    def new_rows():
        wheel_list(s, 300)
        return {v[1] for v in s.views("UILabel", text="（")} - first_page
    wait_until("the load-more row brought no new thread", new_rows, timeout=30)
    day.done("board-page-2", "the load-more row brings the board's second page")
    bar_back(s)
    s.wait_for_text(DEMO_BOARD, timeout=15)

    # ---- A thread to its last page, kept as a favourite ----
    s.tap_text(DEMO_BOARD, exact=True)
    open_row(s, LONG_THREAD)
    current, total = wait_until("the reader never showed the thread", s.pages, timeout=30)
    day.done("thread", "a thread opens in the reader on its first page")
    while current < total:
        s.tap_in_frame('a[href="http://next"]')
        current, total = wait_until(f"page {current + 1} never showed",
                                    lambda: (lambda p: p if p and p[0] == current + 1 else None)(
                                        s.pages()), timeout=30)
    if total < 2:
        raise AssertionError(f"{LONG_THREAD} has {total} page(s), not several")
    day.done("thread-last-page", f"the footer's next-page link reads it to its last page, {total}")
    s.open_tool_panel()
    s.tap_button("收藏帖子")
    # The panel shows the thread kept: its button now takes the mark off.
    s.open_tool_panel()
    s.find_button("取消收藏", exact=True, timeout=15)
    day.done("favourite", "the tool panel's 收藏帖子 keeps the thread as a favourite")
    s.tap_view("KWWebView")
    s.wait_panel_gone()
    back_from_reader(s)
    bar_back(s)

    # ---- The night theme and a larger font ----
    tab(s, "设置")
    s.wait_for_text("界面风格", timeout=20)
    search_walk.choose(s, "界面风格", "夜行小虾")
    s.wait_for_text("夜行小虾", timeout=15)
    search_walk.choose(s, "字体大小", "大号")
    wait_until("the font row does not show 大号",
               lambda: s.views("UILabel", text="大号", exact=True), timeout=15)
    day.done("night-large-font", "the settings take the night theme and the large font")

    # ---- Logging in ----
    s.tap_text("尚未登录", timeout=20)
    fields = account_walk.login_fields(s)
    s.type_into(fields[-2], account_walk.MEMBER)
    s.type_into(fields[-1], account_walk.PASSWORD)
    s.tap_button("登录", exact=True)
    # The message strip says 登录成功 for two seconds; the settings' row stays.
    s.wait_for_text(account_walk.MEMBER + " >", timeout=30)
    day.done("logged-in", "the member logs in; the settings name the member")

    # ---- A reply with a verification code ----
    tab(s, "版块")
    s.tap_text(DEMO_BOARD, exact=True)
    s.wait_for_text(LONG_THREAD, view_class="UILabel", timeout=30)
    for _ in range(60):
        if s.views(text="更多内容") or s.views("UILabel", text=HELLO_THREAD):
            break
        wheel_list(s, 400)
    if not s.views("UILabel", text=HELLO_THREAD):
        s.tap_text("更多内容")
    wait_until(f"the list never showed {HELLO_THREAD!r}",
               lambda: s.views("UILabel", text=HELLO_THREAD) or wheel_list(s, 200), timeout=30)
    open_row(s, HELLO_THREAD)
    s.wait_for_page_text("新来的朋友在这里打个招呼吧", timeout=30)
    s.open_tool_panel()
    s.tap_button("回复帖子")
    reply_walk.reply(s, day.log)
    s.tap_page_link("刷新")
    s.wait_for_page_text(reply_walk.TEXT, timeout=20)
    day.done("reply", "the reply, sent with the verification code, shows on the thread")
    back_from_reader(s)
    bar_back(s)

    # ---- A new topic ----
    # The pencil opens the composer for the member on the first area's board; the title, then
    # a tap into the text below it, and 发 sends the topic.
    # The composer, once in, gives its title field the keyboard by itself.
    tab(s, "联盟")
    tap_bar_right_button(s)
    text = s.find("UITextView", timeout=15)
    s.type_when_keyboard_up(NEW_TOPIC)
    title = s.find("UITextField")
    wait_until("the title never reached the composer", lambda: app_text(s, title) == NEW_TOPIC)
    s.wait_for_text(account_walk.MEMBER, view_class="UILabel")
    s.tap_where_seen(text.find_element(s.By.CSS_SELECTOR, "textarea"))
    s.type_text(NEW_TOPIC_TEXT)
    wait_until("the text never reached the composer",
               lambda: app_text(s, text) == NEW_TOPIC_TEXT or NEW_TOPIC_TEXT in app_text(s, title))
    if app_text(s, title) != NEW_TOPIC:
        raise AssertionError(f"the title reads {app_text(s, title)!r}: the topic's text went into it")
    day.done("new-topic-composer", "the composer takes the title and, tapped, the text")
    tap_bar_right_button(s)
    wait_until("the site never said 发帖成功!", lambda: "发帖成功!" in s.alert_text(), timeout=30)
    day.done("new-topic-sent", "发 sends the new topic; the site takes it")
    s.tap_alert("确认")
    wait_until("the site's answer stayed up", lambda: not s.alert_text(), timeout=15)
    s.wait_for_text("联盟排行榜", timeout=15)
    open_new_topic(s)
    day.done("new-topic-in-board", "the new topic is first in its board's list and opens with its text")
    leave_new_topic(s)

    # ---- The reading history ----
    bookmarks(s, favourites=False)
    s.wait_for_text(LONG_THREAD, timeout=15)
    s.wait_for_text(HELLO_THREAD, timeout=15)
    s.wait_for_text("清除历史记录", timeout=15)
    day.done("history", "the bookmarks' 历史记录 lists the threads read")
    bookmarks(s, favourites=True)
    s.wait_for_text(LONG_THREAD, timeout=15)
    wait_until("the favourites list the thread read only", lambda: not s.views(text=HELLO_THREAD))
    day.done("favourites", "the bookmarks' 我的收藏 lists the favourite thread")

    # ---- A search ----
    tab(s, "热帖")
    search_walk.search_and_open(s, day.log, "search")
    day.done("search", "a search result opens in the reader")
    back_from_reader(s)
    s.tap_text("取消", exact=True)

    # ---- The weather screen and another city ----
    tab(s, "联盟")
    s.wait_for_text("深圳", "UILabel", inside="WeatherTitleView", timeout=30)
    s.tap_view("WeatherTitleView")
    s.wait_for_text("深圳", "UILabel", inside="WeatherView", timeout=20)
    wait_until("the weather screen shows no lunar date",
               lambda: [t for t in s.texts(inside="WeatherView") if "农历" in t], timeout=20)
    day.done("weather", "the weather button opens the weather screen of the located city")
    bar_back(s)
    wait_until("the weather screen never closed", lambda: not s.views("WeatherView"))
    tab(s, "设置")
    s.tap_text("城市天气", exact=True)
    s.tap_alert("手工选择城市")
    s.search(s.find("UISearchBar"), "hangzhou",
             lambda: [t for t in s.texts(inside="UITableView") if t] == ["杭州"],
             "the city search never listed 杭州 alone")
    s.tap_view("UITableViewCell", inside="UITableView")
    wait_until("the city search never closed", lambda: not s.views("UISearchBar"))
    tab(s, "联盟")
    s.wait_for_text("杭州", "UILabel", inside="WeatherTitleView", timeout=30)
    day.done("weather-another-city", "another city chosen in the settings shows in the weather")

    # ---- The user centre ----
    tab(s, "设置")
    s.tap_text(account_walk.MEMBER + " >", timeout=20)
    s.wait_for_text("我的信息", timeout=20)
    day.done("user-centre", "the member's row opens the user centre")
    strip_gone(s)
    s.tap_found(lambda: account_walk.segment_button(s, "设置"))
    s.find_button("注销登录", exact=True)
    day.done("user-centre-tools", "the user centre's tool page")
    strip_gone(s)
    bar_back(s)

    # ---- The black list and the settings ----
    s.wait_for_text("界面风格", timeout=15)
    strip_gone(s)
    s.tap_text("黑名单", exact=True, timeout=20)
    wait_until("the black list never opened", lambda: not s.views(text="界面风格"), timeout=15)
    day.done("black-list", "the settings' 黑名单 opens the black list")
    bar_back(s)
    s.wait_for_text("界面风格", timeout=15)
    strip_gone(s)
    day.done("settings", "the settings")

    # ---- Logging out ----
    s.tap_text(account_walk.MEMBER + " >", timeout=20)
    s.wait_for_text("我的信息", timeout=20)
    strip_gone(s)
    s.tap_found(lambda: account_walk.segment_button(s, "设置"))
    s.tap_button("注销登录", exact=True)
    s.wait_for_text("尚未登录", timeout=20)
    day.done("logged-out", "注销登录 logs out; the settings say 尚未登录")


def after_restart(day):
    """The restarted qimu finds the favourite, the history, the login state and the settings,
    and its bundled site the new topic in its board and the day's reply."""
    s = day.s
    s.wait_for_text("热帖", view_class="UILabel", inside="UITabBar", timeout=60)
    s.wait_for_text("溪鸣热帖", timeout=60)
    errors = day.console_errors(restarting=True)
    if errors:
        raise AssertionError(f"the restart: the browser's console has errors: {errors}")
    bookmarks(s, favourites=False)
    s.wait_for_text(LONG_THREAD, timeout=15)
    s.wait_for_text(HELLO_THREAD, timeout=15)
    day.done("restart-history", "after a restart the history is as it was")
    bookmarks(s, favourites=True)
    s.wait_for_text(LONG_THREAD, timeout=15)
    wait_until("the favourites list the thread read only", lambda: not s.views(text=HELLO_THREAD))
    day.done("restart-favourites", "after a restart the favourite thread is there")
    # What the site keeps: the new topic in its board, the day's reply on its thread.
    open_new_topic(s)
    day.done("restart-new-topic", "after a restart the new topic is in its board and opens")
    leave_new_topic(s)
    bookmarks(s, favourites=False)
    open_row(s, HELLO_THREAD, timeout=15)
    s.wait_for_page_text(reply_walk.TEXT, timeout=30)
    day.done("restart-reply", "after a restart the day's reply shows on its thread")
    back_from_reader(s)
    tab(s, "设置")
    s.wait_for_text("夜行小虾", timeout=20)
    s.wait_for_text("大号", timeout=20)
    s.wait_for_text("尚未登录", timeout=20)
    day.done("restart-settings", "after a restart the settings and the login state are as they were")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    days = []

    def before(driver, started):
        days.append(Day(ReaderScreen(driver, args.screenshots), args.screenshots, started))
        walk(days[0])
    return run_phone_walk_with_restart(
        before, lambda: after_restart(days[0]), args.qimu, args.screenshots, "qimu-person-day-",
        {"QIMU_LOCATION": "22.54,113.93", "QIMU_LOCATION_PLACE": "深圳市,广东省,南山区",
         "QIMU_ANALYTICS": "off"}, (WIDTH, HEIGHT), "day")


if __name__ == "__main__":
    sys.exit(main())
