#!/usr/bin/env python3
"""A person searches the forum from the home tab and changes the look in the settings, through
the display: `qimu` opens on the home tab; a word typed into the search bar lists the site's
results; a result opens in the reader and the reader's back link returns; in the settings tab
the theme 夜行小虾 and the font size 大号 are chosen, and a thread opened afterwards shows the
night theme and the larger font; a search with no result says so; the help page's 访问帮助中心
opens the help centre in a new tab of the browser. One qimu process (with the bundled sample
site), one browser session; screenshots of each state go to the given folder. Exits 77
(skipped) when Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen

WORD = "周末"
NO_RESULT_WORD = "没有这样的帖子"        # the sample search engine finds nothing for it
NOTHING_FOUND = "没有找到相关帖子"       # what the results say then
HELP_CENTRE = "http://help.example.com/"  # where the help page's 访问帮助中心 leads


def search_and_open(screen, log, step):
    bar = screen.find("UISearchBar", timeout=30)
    result = screen.search(
        bar, WORD + "\n",
        lambda: [v for v in screen.views("UILabel", text=WORD) if "（" in v[1]],
        f"no result showing {WORD!r}")[-1]
    title = result[1]
    screen.screenshot(f"{step}-results")
    log(f"the search for {WORD} lists the site's results")
    screen.tap_text(title.strip(), "UILabel", exact=True)
    wait_until("the reader never showed the thread",
               lambda: title.split("（")[0] in (screen.frame_text() or ""), timeout=30)
    screen.screenshot(f"{step}-thread")
    log("a result opens in the reader")


def choose(screen, row, answer):
    """Taps the settings row once the screen is still (a sheet just answered changes the
    screen behind it) and answers its sheet."""
    screen.wait_still(f"the settings never came to rest before {row}")
    screen.tap_text(row, exact=True)
    screen.tap_alert(answer)

    def sheet_gone():
        try:
            return not screen.alert_buttons()
        except screen.WebDriverException:  # the display replaced the sheet while it was read
            return False
    wait_until(f"the sheet of {row} stays", sheet_gone, timeout=10)


def walk(screen, log):
    screen.wait_for_text("溪鸣热帖", timeout=60)
    for tab in ("热帖", "版块", "设置"):
        screen.wait_for_text(tab)
    screen.screenshot("1-home")
    log("qimu opens on the home tab")

    search_and_open(screen, log, "2")
    day_font = screen.frame_eval("document.body.style.fontSize")
    screen.tap_in_frame('a[href="http://back"]')
    wait_until("the reader did not close", lambda: not screen.views("KWWebView"), timeout=15)
    screen.tap_text("取消", exact=True)
    screen.wait_for_text("设置", timeout=15)
    log("back from the reader and out of the search")

    screen.tap_text("设置", exact=True)
    screen.wait_for_text("界面风格", timeout=20)
    choose(screen, "界面风格", "夜行小虾")
    screen.wait_for_text("夜行小虾", timeout=15)
    choose(screen, "字体大小", "大号")
    wait_until("the font row does not show 大号",
               lambda: screen.views("UILabel", text="大号", exact=True), timeout=15)
    screen.screenshot("3-settings")
    log("the settings take the night theme and the large font")

    screen.tap_text("热帖", exact=True)
    search_and_open(screen, log, "4")
    wait_until("the thread is not in the night theme",
               lambda: screen.frame_eval("document.body.className") == "night", timeout=15)
    night_font = screen.frame_eval("document.body.style.fontSize")
    if not night_font or night_font == day_font:
        raise AssertionError(f"the font size did not change ({day_font!r} -> {night_font!r})")
    screen.screenshot("5-night-thread")
    log(f"the thread shows the night theme and the larger font ({day_font} -> {night_font})")

    screen.tap_in_frame('a[href="http://back"]')
    wait_until("the reader did not close", lambda: not screen.views("KWWebView"), timeout=15)
    screen.tap_text("取消", exact=True)
    screen.wait_for_text("设置", timeout=15)
    screen.search(screen.find("UISearchBar", timeout=30), NO_RESULT_WORD + "\n",
                  lambda: screen.views("UILabel", text=NOTHING_FOUND, exact=True),
                  f"a search for {NO_RESULT_WORD!r} never said it found nothing")
    screen.screenshot("6-no-result")
    log(f"a search with no result says {NOTHING_FOUND}")
    screen.tap_text("取消", exact=True)

    open_help_centre(screen, log, "7")


def open_help_centre(screen, log, step):
    """From the settings' help page, 访问帮助中心 opens the help centre in a new tab (the
    browser's own; the walk's browser resolves no name, so the tab shows its error page at
    that address)."""
    screen.tap_text("设置", exact=True)
    screen.tap_text("使用帮助", exact=True, timeout=20)
    screen.wait_for_page_text("访问帮助中心", timeout=20)
    driver = screen.driver
    display_tab = driver.current_window_handle
    before = set(driver.window_handles)
    screen.tap_page_link("访问帮助中心")
    opened = wait_until("访问帮助中心 opened no tab",
                        lambda: set(driver.window_handles) - before, timeout=15)
    driver.switch_to.window(opened.pop())
    try:
        wait_until(f"the new tab is not at {HELP_CENTRE}",
                   lambda: tab_address(driver) == HELP_CENTRE, timeout=15)
        driver.close()
    finally:
        driver.switch_to.window(display_tab)
    screen.screenshot(f"{step}-help")
    log(f"访问帮助中心 on the help page opens {HELP_CENTRE} in a new tab")


def tab_address(driver):
    """The address the current tab shows (an error page's too); None while it cannot say."""
    from selenium.common.exceptions import WebDriverException
    try:
        return driver.current_url
    except WebDriverException:
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Screen(driver, args.screenshots), log),
                    [args.qimu], args.screenshots, "qimu-search-walk-")

if __name__ == "__main__":
    sys.exit(main())
