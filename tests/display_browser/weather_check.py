#!/usr/bin/env python3
"""The weather panel in a browser: a person opens `qimu` (the bundled sample site's weather
answers, the city found by location in Shenzhen). On the tab "联盟" the navigation bar's weather
button shows Shenzhen's temperatures; a tap on it opens the weather screen with the current
temperature, the forecast from today and the lunar date; its back button closes it. On the
tab "设置" the weather row's "手工选择城市" opens the city search, where "hangzhou" finds 杭州;
chosen, it replaces the city of the button and of the weather screen.

One qimu process, one browser session; screenshots in the given folder. Exits 77 (skipped)
when Chromium or its driver is not installed."""
import argparse
import datetime
import os
import sqlite3
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen


def pick(city_id, salt, n):
    """The sample site's number for a city (sample-site/weather_endpoints.cpp)."""
    value = 2166136261 ^ salt
    for c in city_id.encode():
        value = ((value ^ c) * 16777619) & 0xFFFFFFFF
    return value % n


def expected(city_id):
    """The sample site's current temperature and today's high and low for the city."""
    current = 8 + pick(city_id, 1, 20)
    high = 10 + pick(city_id, 4, 15) + pick(city_id, 10, 6)
    low = high - 6 - pick(city_id, 30, 4)
    return current, high, low


def china_now():
    return datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=8)


def bar_text(high, low):
    """The bar's temperatures: the high first by day (7:00 to 17:59 in China), else the low."""
    day = 7 <= china_now().hour <= 17
    return f"{high}~{low}℃" if day else f"{low}~{high}℃"


def today_label():
    now = china_now()
    week = "一二三四五六日"[now.weekday()]
    return f"{now.month}月{now.day}日(周{week})"


def stored_city(home, name):
    """The weather service's id of the user's city `name` in the program's user city
    database, once it is stored there."""
    def read():
        path = os.path.join(home, "Documents", "lutemi")
        if not os.path.exists(path):
            return None
        try:
            with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
                row = db.execute("SELECT cityid FROM user_citydb WHERE cityname = ?",
                                 (name,)).fetchone()
        except sqlite3.Error:
            return None
        return row[0] if row else None
    return wait_until(f"{name} never became the user's city", read, timeout=30)


def check_button(screen, home, name, shot, log):
    """The weather button shows the city and today's temperatures; answers the city's id."""
    city_id = stored_city(home, name)
    _, high, low = expected(city_id)
    screen.wait_for_text(name, "UILabel", inside="WeatherTitleView", timeout=30)
    screen.wait_for_text(bar_text(high, low), "UILabel", inside="WeatherTitleView", timeout=30)
    screen.screenshot(f"{shot}-bar")
    log(f"the weather button shows {name} {bar_text(high, low)}")
    return city_id


def check_screen(screen, name, city_id, shot, log):
    """A tap on the weather button opens the weather screen with the city's current
    temperature, today's line with its lunar date and the forecast; the back button closes
    it."""
    current, high, low = expected(city_id)
    screen.tap_view("WeatherTitleView")
    screen.wait_for_text(name, "UILabel", inside="WeatherView")
    screen.wait_for_text(f"{current}°", "UILabel", inside="WeatherView")
    lunar = wait_until("the weather screen shows no lunar date",
                       lambda: [t for t in screen.texts(inside="WeatherView") if "农历" in t])[0]
    if today_label() not in lunar:
        raise AssertionError(f"today's line is {lunar!r}, not of {today_label()}")
    screen.wait_for_text(today_label(), "UILabel", inside="CellPage")
    screen.wait_for_text(f"{high}°", "UILabel", inside="CellPage")
    screen.wait_for_text(f"{low}°", "UILabel", inside="CellPage")
    screen.screenshot(f"{shot}-screen")
    log(f"the weather screen shows {name} {current}°, {lunar} and the forecast")

    # The back button: the first button of the screen's own bar.
    def back_button():
        from selenium.webdriver.common.by import By
        found = screen.driver.find_elements(
            By.XPATH, '//div[@data-class="WeatherView"]/parent::div/div[@data-class="UIView"]'
                      '//div[@data-class="UIButton"]')
        return found[0] if found else None
    screen.tap_found(lambda: wait_until("the weather screen has no back button", back_button),
                     "the weather screen's back button")
    wait_until("the weather screen never closed", lambda: not screen.views("WeatherView"))


def walk(screen, home, log):
    screen.tap_text("联盟", exact=True, timeout=30)
    city_id = check_button(screen, home, "深圳", "shenzhen", log)
    check_screen(screen, "深圳", city_id, "shenzhen", log)

    # Another city by hand: the settings' weather row, "手工选择城市", the city search.
    screen.tap_text("设置", exact=True)
    screen.tap_text("城市天气", exact=True)
    screen.tap_alert("手工选择城市")
    # The list follows each typed letter: tap once it lists the whole word's one city.
    screen.search(screen.find("UISearchBar"), "hangzhou",
                  lambda: [t for t in screen.texts(inside="UITableView") if t] == ["杭州"],
                  "the city search never listed 杭州 alone")
    screen.tap_view("UITableViewCell", inside="UITableView")
    wait_until("the city search never closed", lambda: not screen.views("UISearchBar"))
    screen.wait_for_text("杭州", "UILabel")
    screen.screenshot("hangzhou-settings")
    log("the settings' city search took 杭州 by its pinyin")

    screen.tap_text("联盟", exact=True)
    city_id = check_button(screen, home, "杭州", "hangzhou", log)
    check_screen(screen, "杭州", city_id, "hangzhou", log)
    log("choosing Hangzhou changed the button and the screen")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()

    def walk_screen(driver, home, log):
        walk(Screen(driver, args.screenshots), home, log)
    return run_walk(walk_screen, [args.qimu], args.screenshots, "qimu-weather-browser-",
                    env={"QIMU_LOCATION": "22.54,113.93",
                         "QIMU_LOCATION_PLACE": "深圳市,广东省,南山区", "QIMU_ANALYTICS": "off"},
                    ok_codes=(0, -15), what="check")


if __name__ == "__main__":
    sys.exit(main())
