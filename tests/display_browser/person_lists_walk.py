#!/usr/bin/env python3
"""A person's lists with `qimu`, in headless Chromium at 390x844: a hot thread of the first
screen (热帖) opens in the reader and shows its text; in the reading history a swipe over its row
(started off the row's title, whose text the page lets the person select) offers the delete
button, 删除, shown whole; the member logs in and chooses the board
list's channel 我的联盟, which lists the member's unions; then qimu is stopped and started again
on the same home, and the board list opens on 我的联盟 with the unions shown. One browser
session (the page reconnects by itself); a screenshot per step in the given folder. Exits 77
(skipped) when Chromium or its driver is not installed."""
import argparse
import sys
import time

from display_session import run_phone_walk_with_restart, wait_until
from screen_driver import Screen
import account_walk
from person_day_walk import HEIGHT, WIDTH, back_from_reader, bookmarks, open_row, tab

HOT_THREAD = "晚上跑步戴什么耳机好"      # a hot thread of the sample site's front page
HOT_THREAD_TEXT = "跑步时耳机总掉"       # its first post
UNION = "驴友联盟"                       # the sample member's union


def log(started, text):
    print(f"ok ({time.time() - started:.1f} s): {text}", flush=True)


def choose_unions_channel(s):
    """Taps 我的联盟, the third of the board list's channels. The strip is drawn as one picture
    with its titles about its middle: the third lies right of it, at a distance the titles'
    widths decide, so the taps go out from the middle until the unions show."""
    strip = s.find("ChannelScrollView", timeout=15)
    for offset in (80, 70, 90, 60, 100, 110):
        s.ActionChains(s.driver).move_to_element_with_offset(strip, offset, 0).click().perform()
        try:
            return s.wait_for_text(UNION, timeout=5)
        except AssertionError:
            continue
    raise AssertionError(f"no tap on the channel strip showed {UNION!r}")


# A point of a row where a press selects no text: on the row, off every selectable label (a
# mouse pressed on a label's text selects it, as on any page), as an offset from the row's
# middle; None when the row has no such point.
_OFF_TEXT_POINT = """
var row = arguments[0], box = row.getBoundingClientRect();
for (var fy of [0.5, 0.85, 0.15]) {
  for (var fx of [0.95, 0.85, 0.75, 0.6, 0.4]) {
    var x = box.left + box.width * fx, y = box.top + box.height * fy;
    var hit = document.elementFromPoint(x, y);
    if (hit && row.contains(hit) && !hit.closest('.lbl.sel')) {
      return [Math.round(x - box.left - box.width / 2), Math.round(y - box.top - box.height / 2)];
    }
  }
}
return null;"""


def swipe_row_for_delete(s, title):
    """Swipes to the left over the row showing `title`, from a point of the row off its text."""
    label = s.find("UILabel", text=title, timeout=15)
    s.wait_resting(label, "the list never came to rest")
    row = s.script("return arguments[0].closest('.v[data-class$=\"Cell\"]');", label)
    if row is None:
        raise AssertionError(f"the label {title!r} is in no row")
    offset = s.script(_OFF_TEXT_POINT, row)
    if offset is None:
        raise AssertionError(f"the row of {title!r} has no place off its text")
    s.ActionChains(s.driver, duration=40).move_to_element_with_offset(row, offset[0], offset[1]) \
        .click_and_hold().move_by_offset(-60, 0).move_by_offset(-60, 0).release().perform()


def before_restart(s, started):
    s.wait_for_text("溪鸣热帖", timeout=60)
    open_row(s, HOT_THREAD)
    wait_until(f"the hot thread {HOT_THREAD!r} never showed its text",
               lambda: HOT_THREAD_TEXT in (s.frame_text() or ""), timeout=30)
    s.screenshot("1-hot-thread")
    log(started, "a hot thread of the first screen opens in the reader and shows its text")
    back_from_reader(s)

    # The thread is in the reading history: a swipe to the left over its row offers the
    # platform's delete button, in the application's language and whole.
    bookmarks(s, False)
    swipe_row_for_delete(s, HOT_THREAD)
    s.expect_whole(s.find_button("删除", exact=True), "the history row's delete button")
    s.screenshot("1-history-delete-button")
    log(started, "a swipe over the thread's row in the reading history offers 删除, shown whole")

    tab(s, "设置")
    s.tap_text("尚未登录", timeout=20)
    fields = account_walk.login_fields(s)
    s.type_into(fields[-2], account_walk.MEMBER)
    s.type_into(fields[-1], account_walk.PASSWORD)
    s.tap_button("登录", exact=True)
    s.wait_for_text(account_walk.MEMBER + " >", timeout=30)
    log(started, "the member logs in")

    tab(s, "版块")
    choose_unions_channel(s)
    s.screenshot("2-unions")
    log(started, "the board list's channel 我的联盟 lists the member's unions")


def after_restart(s, started):
    # The restarted qimu opens on its first screen (the walk left it on the board list).
    s.wait_for_text("溪鸣热帖", timeout=60)
    tab(s, "版块")
    s.wait_for_text(UNION, timeout=30)
    s.screenshot("3-unions-after-restart")
    log(started, "after a restart the board list opens on 我的联盟 with the member's unions")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    screens = []

    def before(driver, started):
        screens.append((Screen(driver, args.screenshots), started))
        before_restart(*screens[0])
    return run_phone_walk_with_restart(
        before, lambda: after_restart(*screens[0]), args.qimu, args.screenshots,
        "qimu-person-lists-", {"QIMU_ANALYTICS": "off"}, (WIDTH, HEIGHT))


if __name__ == "__main__":
    sys.exit(main())
