#!/usr/bin/env python3
"""A person runs `qimu` with the sample ads configured (QIMU_ADS) and sees them through the
display: the unions' list shows a native-ad row among its rows, and a thread opened from a
board shows the banner once a tap hides its bars. One qimu process (with the bundled
sample site), one browser session; screenshots go to the given folder. Exits 77 (skipped) when
Chromium or its driver is not installed."""
import argparse
import os
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen

GROUP = "大杂烩"
BOARD = "社会杂谈"
AD_TITLE = "示例推广"


def walk(screen, log):
    # The unions' ranking is a one-column list: its first row is an ad.
    screen.tap_text("联盟", exact=True, timeout=30)
    screen.find("KWAdNCBaseCell", timeout=30)
    screen.wait_for_text(AD_TITLE)
    screen.screenshot("1-ad-row")
    log("the unions' list shows a native-ad row")

    # A thread of a board opens in the reader; a tap in the page's middle hides the bars and
    # the banner shows at the bottom.
    screen.tap_text("版块", exact=True)
    screen.tap_text(GROUP, exact=True)
    screen.tap_text(BOARD, exact=True)
    screen.tap_text("（", view_class="UILabel", timeout=30)
    screen.find("KWWebView", timeout=30)
    wait_until("the reader's page never loaded", lambda: screen.frame_text(), timeout=30)

    def banner_after_tap():
        if screen.views("MGBannerView"):
            return True
        screen.tap_view("KWWebView")
        return bool(screen.views("MGBannerView"))
    wait_until("no banner shows in the reader", banner_after_tap, timeout=30)
    screen.wait_for_text("示例横幅广告", view_class="UILabel")
    screen.screenshot("2-banner")
    log("the thread shows the banner while its bars are hidden")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--ads", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Screen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-ads-walk-",
                    env={"QIMU_ADS": os.path.abspath(args.ads)})


if __name__ == "__main__":
    sys.exit(main())
