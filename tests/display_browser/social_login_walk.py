#!/usr/bin/env python3
"""A person logs in by QQ through the display, against the bundled sample site: the settings
tab's 用户中心 row opens the login screen; its "QQ登录" opens the platform's authorisation page
(played by the sample site) in the web login, titled by the page; "授权并登录" there logs in:
the message strip says 登录成功, both login screens close and the settings row names the
platform's member. One qimu process, one browser session; screenshots of each state go to the
given folder. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk
from screen_driver import Screen

# The sample site's member of a connect login (sample-site/social_login_endpoints.h).
SOCIAL_MEMBER = "qqhiker"
# The web login's web view is the platform's plain one.
WEB_VIEW = "UIWebView"


def walk(s, log):
    s.wait_for_text("设置", timeout=30)
    s.tap_text("设置", exact=True)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Screen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-social-login-walk-",
                    what="social login walk")


if __name__ == "__main__":
    sys.exit(main())
