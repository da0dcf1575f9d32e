#!/usr/bin/env python3
"""The weather panel in a browser, against the bundled sample site's weather answers, the city
found by location in Shenzhen.

With --qimu: a person opens `qimu`; on the tab "联盟" the navigation bar's weather button shows
Shenzhen's temperatures; a tap on it opens the weather screen with the current temperature,
the forecast from today and the lunar date; its back button closes it.

With --screen (the program of display_weather_screen.cpp, whose bar carries the weather button
and a button to the city search, as the settings screen does in the application): choosing
Hangzhou by its pinyin in the city search changes the weather button and the weather screen.

One program, one browser session; screenshots in the given folder. Exits 77 (skipped) when
Chromium or its driver is not installed."""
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
    screen.tap(screen.find("WeatherTitleView"))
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
    screen.tap(wait_until("the weather screen has no back button", back_button))
    wait_until("the weather screen never closed", lambda: not screen.views("WeatherView"))


def walk_qimu(screen, home, log):
    screen.tap_text("联盟", exact=True, timeout=30)
    city_id = check_button(screen, home, "深圳", "qimu", log)
    check_screen(screen, "深圳", city_id, "qimu", log)


def walk_city_search(screen, home, log):
    check_button(screen, home, "深圳", "shenzhen", log)
    screen.tap_text("选择城市", exact=True)
    field = screen.find("UISearchBar")
    from selenium.webdriver.common.by import By
    screen.tap(field.find_element(By.CSS_SELECTOR, "input"))
    screen.type_text("hangzhou")
    # The list follows each typed letter: tap once it lists the whole word's one city.
    wait_until("the city search never listed 杭州 alone",
               lambda: [t for t in screen.texts(inside="UITableView") if t] == ["杭州"])
    screen.tap(screen.find("UITableViewCell", inside="UITableView"))
    wait_until("the city search never closed", lambda: not screen.views("UISearchBar"))
    city_id = check_button(screen, home, "杭州", "hangzhou", log)
    check_screen(screen, "杭州", city_id, "hangzhou", log)
    log("choosing Hangzhou by its pinyin changed the button and the screen")


def main():
    parser = argparse.ArgumentParser()
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--qimu")
    target.add_argument("--screen")
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()

    def walk(driver, home, log):
        screen = Screen(driver, args.screenshots)
        if args.qimu:
            walk_qimu(screen, home, log)
        else:
            walk_city_search(screen, home, log)
    return run_walk(walk, [args.qimu or args.screen], args.screenshots, "qimu-weather-browser-",
                    env={"QIMU_LOCATION": "22.54,113.93",
                         "QIMU_LOCATION_PLACE": "深圳市,广东省,南山区", "QIMU_ANALYTICS": "off"},
                    ok_codes=(0, -15), what="check")


if __name__ == "__main__":
    sys.exit(main())
