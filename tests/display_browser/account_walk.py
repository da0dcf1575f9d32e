#!/usr/bin/env python3
"""A person logs in and out through the display: the settings tab's 用户中心 row opens the
login screen; a wrong password gets the site's message and the screen stays; the sample
member's password logs in and the row names the member; the row then opens the user centre
("我的信息" with the member's name) and its channel 我的发帖 lists the member's topics; its tool page logs out and the settings show 尚未登录
again. One qimu process (with the bundled sample site), one browser session; screenshots of
each state go to the given folder. Exits 77 (skipped) when Chromium or its driver is not
installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen

MEMBER = "hiker"
PASSWORD = "secret1"
WRONG_PASSWORD = "wrong-pass"
OWN_TOPIC = "周末去哪儿爬山"


def login_fields(s):
    return wait_until("the login screen has no fields",
                      lambda: (lambda f: f if len(f) >= 2 else None)(s.elements("UITextField")))


def log_in(s):
    """From the settings tab: the 用户中心 row's login screen, the sample member's name and
    password, 登录; waits until the settings name the member."""
    s.tap(s.wait_for_text("尚未登录", timeout=20))
    fields = login_fields(s)
    s.type_into(fields[-2], MEMBER)
    s.type_into(fields[-1], PASSWORD)
    s.tap_button("登录", exact=True)
    s.wait_for_text(MEMBER + " >", timeout=30)


def segment_button(s, title):
    """The user centre's segment button of that title (the tab bar has one of the same)."""
    def button():
        return s.script(
            "var title = arguments[0];"
            "var bar = document.querySelector('#screen .v[data-class=\"SegmentView\"]');"
            "if (!bar) return null;"
            "return Array.from(bar.querySelectorAll('.v[data-class=\"UIButton\"]'))"
            "  .find(function (b) { return b.textContent.trim() === title; }) || null;",
            title)
    return wait_until(f"the user centre has no segment button {title!r}", button)


def walk(s, log):
    s.wait_for_text("设置", timeout=30)
    s.tap_text("设置", exact=True)
    s.tap_text("尚未登录", timeout=20)
    fields = login_fields(s)
    s.screenshot("1-login")
    log("the settings tab's 用户中心 row opens the login screen")

    s.type_into(fields[-2], MEMBER)
    s.type_into(fields[-1], WRONG_PASSWORD)
    s.tap_button("登录", exact=True)
    s.strip_says("用户名或密码错误", timeout=20, shot="2-wrong-password")
    fields = login_fields(s)
    log("a wrong password gets the site's message and the login screen stays")

    from selenium.webdriver.common.keys import Keys
    s.type_into(fields[-1], Keys.END + Keys.BACKSPACE * (len(WRONG_PASSWORD) + 2) + PASSWORD)
    wait_until("the password field did not take the new password",
               lambda: s.field_text(fields[-1]) == PASSWORD)
    s.tap_button("登录", exact=True)
    s.strip_says("登录成功", timeout=20)
    s.tap_text(MEMBER + " >", timeout=20)
    s.screenshot("3-logged-in")
    log("the member's password logs in; the settings name the member")

    s.wait_for_text("我的信息", timeout=20)
    s.wait_for_text(MEMBER, view_class="UILabel")
    # The member's lists below: the channel strip of 我的收藏, 我的发帖, 我的回帖, 最近阅读,
    # drawn as one picture; 我的发帖, the second of four, lies about three eighths across.
    strip = s.find("ChannelScrollView", timeout=20)
    width = s.script("return arguments[0].getBoundingClientRect().width;", strip)
    s.ActionChains(s.driver).move_to_element_with_offset(
        strip, int(-width / 2 + width * 3 / 8), 0).click().perform()
    s.wait_for_text(OWN_TOPIC, view_class="UILabel", timeout=20)
    s.screenshot("4-user-centre")
    log("the user centre shows the member's own topics")

    s.tap_found(lambda: segment_button(s, "设置"))
    s.tap_button("注销登录", exact=True)
    s.wait_for_text("尚未登录", timeout=20)
    s.screenshot("5-logged-out")
    log("注销登录 logs out and returns to the settings")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Screen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-account-walk-")


if __name__ == "__main__":
    sys.exit(main())
