#!/usr/bin/env python3
"""The roads the bundled sample site offers, walked by a person in headless Chromium at 390x844,
with `qimu` out of the box (no location configured: the device stands in 北京): the weather
button shows today's weather for 北京 at launch; 站内搜索 finds 爬山 and the hot thread
opens from its results; the thread's starter opens the member's page, whose TA的发帖 lists
the member's threads; logged in, a union ranked after the first three is marked 收藏, joined
and left from its screen, and then listed in the board list's 我的收藏 and in the composer's
选择联盟. One qimu process, one browser session; a screenshot per step in the given
folder. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen
from person_day_walk import HEIGHT, WIDTH, back_from_reader, bar_back, tab, tap_bar_right_button
import account_walk
import weather_check

CITY, CITY_ID = "北京", "101010100"       # the sample site's own city
WORD = "爬山"
HOT_THREAD_TEXT = "西线人少，东线台阶多"     # its first post, only on the hot thread's page
HOT_THREAD_DATE = "发表于 2026-11-28 18:02"  # its result's line (older threads share its title)
UNION = "电影联盟"                          # sixth of the ranking


def weather_at_launch(s, log):
    _, high, low = weather_check.expected(CITY_ID)
    s.wait_for_text(CITY, "UILabel", inside="WeatherTitleView", timeout=30)
    s.wait_for_text(weather_check.bar_text(high, low), "UILabel", inside="WeatherTitleView", timeout=30)
    if s.views("UILabel", text="暂无", inside="WeatherTitleView"):
        raise AssertionError("the weather button says 暂无")
    s.screenshot("1-weather")
    log(f"at launch the weather button shows today's weather for {CITY}")


def search_hot_thread(s, log):
    bar = s.find("UISearchBar", timeout=30)
    # A result shows its starter and date under its title (the hot list behind shows neither).
    found = s.search(bar, WORD + "\n", lambda: s.views("UILabel", text=HOT_THREAD_DATE),
                     f"the search for {WORD} listed no result of {HOT_THREAD_DATE!r}")
    s.screenshot("2-search")
    log(f"站内搜索 lists the site's threads of {WORD}")
    result = found[-1][0]
    s.wait_resting(result, "the results never came to rest")
    s.tap(result)
    s.wait_for_page_text(HOT_THREAD_TEXT, timeout=30)
    s.screenshot("3-hot-thread")
    log("the first result opens the hot thread")


def starters_threads(s, log):
    """The starter's name on the thread opens the member's page; TA的发帖 lists the member's
    threads, the newest first (those of the generated boards)."""
    s.tap_in_frame('#postwrap .lk a[href^="http://author:"]')
    s.wait_for_text("TA的帖子", timeout=20)
    wait_until("TA的发帖 lists none of the member's threads",
               lambda: len(s.views("UILabel", text="（")) >= 3, timeout=30)
    s.screenshot("4-member-threads")
    log("the starter's page lists the member's threads under TA的发帖")
    bar_back(s)
    s.wait_for_page_text(HOT_THREAD_TEXT, timeout=20)
    back_from_reader(s)
    s.tap_text("取消", exact=True)


def join_and_leave(s, log):
    tab(s, "设置")
    account_walk.log_in(s)
    log("the member logs in")

    tab(s, "联盟")
    # The ranking's rows are drawn again as their badges arrive: the tap waits for the list to
    # rest, and finds the row again if it was replaced on the way.
    s.wait_for_text(UNION, "UILabel", timeout=30)
    s.wait_still("the union ranking never came to rest")
    s.tap_text(UNION, "UILabel", exact=True)
    # The union's screen: its threads (the ranking lists none).
    s.wait_for_text("（", "UILabel", timeout=30)
    tap_bar_right_button(s)
    s.tap_alert("收藏")
    log(f"the union's button: 收藏 marks {UNION} a favourite")
    for choice, said in (("加入联盟", "加入联盟" + UNION + "成功"), ("退出联盟", "推出联盟" + UNION + "成功")):
        tap_bar_right_button(s)
        s.tap_alert(choice)
        s.strip_says(said, timeout=20, shot=f"5-{choice}")
        log(f"the union's button: {choice} {UNION} succeeds")


def favourite_union(s, log):
    """The union marked 收藏 is among the favourite boards: the board list's 我的收藏 (the
    middle of its three channels, drawn as one picture) lists it, and the composer's 联盟
    group offers it under 选择联盟."""
    bar_back(s)
    tab(s, "版块")
    strip = s.find("ChannelScrollView", timeout=15)
    s.wait_resting(strip, "the board list's channel strip never came to rest")
    s.ActionChains(s.driver).move_to_element(strip).click().perform()
    s.wait_for_text(UNION, "UILabel", timeout=15, inside="UITableView")
    s.screenshot("6-favourite-union")
    log(f"版块's 我的收藏 lists {UNION}")

    def composer_button(which):
        """The composer's group button (0) or board button (1), on its author's row."""
        buttons = s.views("UIButton", inside="OwnerAndTopicCell")
        return buttons[which][0] if len(buttons) == 2 else None

    tab(s, "联盟")
    tap_bar_right_button(s)
    s.tap_found(lambda: wait_until("the composer shows no group button",
                                   lambda: composer_button(0), 15), "the composer's group button")
    s.tap_text("联盟", "UILabel", exact=True, timeout=15, inside="UITableView")
    # The group chosen, back at the composer: its board button names the favourite union.
    bar_back(s)
    s.wait_for_text(UNION, timeout=15, inside="OwnerAndTopicCell")
    s.tap_found(lambda: wait_until("the composer shows no board button",
                                   lambda: composer_button(1), 15), "the composer's board button")
    s.wait_for_text("选择联盟", timeout=15)
    s.wait_for_text(UNION, "UILabel", timeout=15, inside="UITableView")
    s.screenshot("7-composer-unions")
    log(f"the composer's 选择联盟 offers {UNION}")


def walk(s, log):
    s.wait_for_text("溪鸣热帖", timeout=60)
    weather_at_launch(s, log)
    search_hot_thread(s, log)
    starters_threads(s, log)
    join_and_leave(s, log)
    favourite_union(s, log)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()

    def phone_walk(driver, home, log):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
        driver.refresh()
        walk(ReaderScreen(driver, args.screenshots), log)
    return run_walk(phone_walk, [args.qimu], args.screenshots, "qimu-site-roads-",
                    env={"QIMU_ANALYTICS": "off"}, ok_codes=(0, -15))


if __name__ == "__main__":
    sys.exit(main())
