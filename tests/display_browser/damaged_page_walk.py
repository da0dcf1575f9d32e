#!/usr/bin/env python3
"""A person opens a damaged thread page through the display: `qimu --thread URL` against the
bundled sample site, whose page of that thread holds a dozen stray bytes (characters a site cut
in two, bytes a copy broke) and old phones' faces (characters of GBK's user-defined areas). The
reader shows the page as a browser would, every post in its place with the readable text around
the damage, not its error page. One qimu process, one browser session; screenshots in the given
folder. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen

THREAD = "http://bbs.example.com/10050001.html"
AUTHORS = ["老诺基亚", "旧物收藏", "抄书匠"]


def walk(w, log):
    w.page_shows("opening", "第1页 | 共1页", AUTHORS, timeout=30)
    for text in ["这些表情在新手机上还能看见吗", "只是新手机上显示成方块", "我从别处"]:
        wait_until(f"the post text {text!r} does not show",
                   lambda text=text: text in w.page_text())
    w.screenshot("1-damaged-page")
    log("the damaged page shows its three posts, faces and stray bytes and all")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(ReaderScreen(driver, args.screenshots), log),
                    [args.qimu, "--thread", THREAD], args.screenshots, "qimu-damaged-page-walk-",
                    ready_lines=[f"qimu: the thread {THREAD} is open in the reader"])


if __name__ == "__main__":
    sys.exit(main())
