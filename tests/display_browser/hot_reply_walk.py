#!/usr/bin/env python3
"""A person replies to a thread opened from the hot list (热帖), at a phone's page in headless
Chromium, against the bundled sample site: the thread that asks for a verification code, opened
by the hot list's address form ("/<id>.html"); 回复帖子 in the tool panel asks to log in first,
the login screen logs the member in, the reply goes out with the code the sample site's picture
shows, and the person sees the reply after the page's 刷新 link and again after leaving the
thread and opening it once more from 热帖 (the thread read before). One qimu process, one
browser session at a phone's page; screenshots of each state go to the given folder. Exits 77 (skipped) when Chromium or its driver is not
installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen
import reply_walk
from person_day_walk import back_from_reader, open_row

HELLO_THREAD = "欢迎新朋友"
HELLO_TEXT = "新来的朋友在这里打个招呼吧"


def walk(s, log):
    s.wait_for_text("溪鸣热帖", timeout=60)
    open_row(s, HELLO_THREAD)
    s.wait_for_page_text(HELLO_TEXT, timeout=30)
    s.screenshot("1-thread-from-the-hot-list")
    log("热帖 opens the thread by its address on the hot list")

    reply_walk.reply_from_tool_panel(s)
    wait_until("no login question", lambda: "现在就登录" in s.alert_text())
    s.tap_alert("确认")
    fields = wait_until("the login screen has no fields",
                        lambda: (lambda f: f if len(f) >= 2 else None)(s.elements("UITextField")))
    s.type_into(fields[-2], reply_walk.MEMBER)
    s.type_into(fields[-1], reply_walk.PASSWORD)
    s.tap(s.find_button("登录", exact=True))
    # The login screen goes and the reader shows again (the strip's 登录成功 may come and go
    # while the screens move).
    wait_until("the reader is not back after the login",
               lambda: s.shown("KWWebView") and not s.elements("UITextField"), 60)
    log("回复 asked to log in first, and the login screen logged the member in")
    reply_walk.reply_from_tool_panel(s)
    reply_walk.reply(s, log)

    s.tap_page_link("刷新")
    s.wait_for_page_text(reply_walk.TEXT, timeout=30)
    s.screenshot("2-reply-after-refresh")
    log("the page's 刷新 shows the reply")

    back_from_reader(s)
    open_row(s, HELLO_THREAD)
    s.wait_for_page_text(reply_walk.TEXT, timeout=30)
    s.screenshot("3-reply-after-reopening")
    log("the thread opened again from 热帖 shows the reply")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()

    def phone_walk(driver, home, log):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 1,
                                "mobile": False})
        driver.refresh()
        walk(ReaderScreen(driver, args.screenshots), log)
    return run_walk(phone_walk, [args.qimu], args.screenshots, "qimu-hot-reply-walk-",
                    {"QIMU_ANALYTICS": "off"})


if __name__ == "__main__":
    sys.exit(main())
