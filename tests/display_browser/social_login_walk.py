#!/usr/bin/env python3
"""A person switches accounts and replies through the display, against the bundled sample site:
the settings tab's 用户中心 row logs the sample member in by password, the user centre's tool
page logs it out; then the login screen's "QQ登录" opens the platform's authorisation page
(played by the sample site) in the web login, titled by the page; "授权并登录" there logs in:
the message strip says 登录成功, both login screens close and the settings row names the
platform's member. A reply from the hot list's thread then goes out as that member: the editor
names it, and the reply on the page, after 刷新, is by it (not by the member logged out before).
One qimu process, one browser session; screenshots of each state go to the given folder. Exits
77 (skipped) when Chromium or its driver is not installed."""
import argparse
import sys

import account_walk
import reply_walk
from display_session import run_walk, wait_until
from person_day_walk import open_row, strip_gone, tab
from screen_driver import ReaderScreen

# The sample site's member of a connect login (sample-site/social_login_endpoints.h).
SOCIAL_MEMBER = "qqhiker"
# The web login's web view is the platform's plain one.
WEB_VIEW = "UIWebView"
# A thread of the hot list (it asks for a verification code).
HOT_THREAD = "欢迎新朋友"
HOT_THREAD_TEXT = "新来的朋友在这里打个招呼吧"


def walk(s, log):
    s.wait_for_text("设置", timeout=30)
    tab(s, "设置")
    account_walk.log_in(s)
    log("the sample member logs in by password")
    strip_gone(s)
    s.tap_text(account_walk.MEMBER + " >", timeout=20)
    s.wait_for_text("我的信息", timeout=20)
    strip_gone(s)
    s.tap_found(lambda: account_walk.segment_button(s, "设置"))
    s.tap_button("注销登录", exact=True)
    log("the user centre's 注销登录 logs the member out")

    s.tap_text("尚未登录", timeout=20)
    s.expect_whole(s.find_button("QQ登录", exact=True, timeout=20), "the QQ登录 button")
    s.tap_button("QQ登录", exact=True, timeout=20)
    s.wait_for_page_text("请求使用你的帐号登录", timeout=30, web_view=WEB_VIEW)
    s.wait_for_text("授权登录", view_class="UILabel", timeout=20)
    s.screenshot("1-authorisation-page")
    log("QQ登录 opens the platform's authorisation page, served by the sample site")

    s.tap_page_link("授权并登录", timeout=20, web_view=WEB_VIEW)
    s.strip_says("登录成功", timeout=30)
    s.wait_for_text(SOCIAL_MEMBER + " >", timeout=20)
    s.screenshot("2-logged-in")
    log("授权并登录 logs in; the login screens close and the settings name the member")

    tab(s, "热帖")
    open_row(s, HOT_THREAD)
    s.wait_for_page_text(HOT_THREAD_TEXT, timeout=30)
    if SOCIAL_MEMBER in s.authors():
        raise AssertionError(f"the thread has a post by {SOCIAL_MEMBER} before the reply")
    reply_walk.reply_from_tool_panel(s)
    s.wait_for_text(SOCIAL_MEMBER, view_class="UILabel", timeout=20)
    log("the reply editor names the account logged in as the author")
    reply_walk.reply(s, log)
    s.tap_page_link("刷新")
    s.wait_for_page_text(reply_walk.TEXT, timeout=30)
    authors = wait_until("the page shows no post after the reply",
                         lambda: (lambda a: a if a and a[-1] in (SOCIAL_MEMBER, account_walk.MEMBER)
                                  else None)(s.authors()), 20)
    s.screenshot("3-reply-by-the-social-member")
    if authors[-1] != SOCIAL_MEMBER:
        raise AssertionError(f"the reply is by {authors[-1]!r}, not by {SOCIAL_MEMBER!r}")
    log("the reply on the page is by the member logged in, not by the one logged out")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(ReaderScreen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-social-login-walk-",
                    what="social login walk")


if __name__ == "__main__":
    sys.exit(main())
