#!/usr/bin/env python3
"""The weather panel in a browser: the program of display_weather_screen.cpp, located in
Shenzhen, against the sample site's weather answers. The navigation bar's weather button shows
Shenzhen's temperatures; the weather screen it opens shows the current temperature, the
forecast from today and the lunar date; choosing Hangzhou by its pinyin in the city search
changes both. One program, one browser session; screenshots in the given folder. Exits 77
(skipped) when Chromium or its driver is not installed."""
import argparse
import datetime
import os
import re
import sys

from display_session import (Program, close_display, hung, open_display, print_browser_log,
                             selenium_or_skip, temporary_home, wait_until)
import screen_driver as sd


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    chromium, driver_path = selenium_or_skip()

    home, env = temporary_home("qimu-weather-browser-")
    env.update(QIMU_LOCATION="22.54,113.93", QIMU_LOCATION_PLACE="深圳市,广东省,南山区")
    program = Program([args.screen], env)
    driver = None
    failed = False
    browser_hung = False
    try:
        address = program.wait_for("qimu: the application is at ").rsplit(" ", 1)[1]
        shenzhen = program.wait_for("saw weather 深圳 ", timeout=30).rsplit(" ", 1)[1]
        driver = open_display(chromium, driver_path, address, home)

        def check_city(name, city_id, shot):
            current, high, low = expected(city_id)
            sd.wait_for_text(driver, name, inside="WeatherTitleView")
            sd.wait_for_text(driver, bar_text(high, low), inside="WeatherTitleView")
            print(f"ok: the weather button shows {name} {bar_text(high, low)}", flush=True)
            sd.screenshot(driver, os.path.join(args.screenshots, f"{shot}-bar.png"))

            sd.tap_view(driver, "WeatherTitleView")
            program.wait_for("saw weather button")
            sd.wait_for_text(driver, f"{current}°", inside="WeatherView")
            lunar = sd.wait_for_match(driver, r"农历\S+", inside="WeatherView")
            if today_label() not in lunar:
                raise AssertionError(f"today's line is {lunar!r}, not of {today_label()}")
            sd.wait_for_text(driver, today_label(), inside="CellPage")
            sd.wait_for_text(driver, f"{high}°", inside="CellPage")
            sd.wait_for_text(driver, f"{low}°", inside="CellPage")
            print(f"ok: the weather screen shows {name} {current}°, {lunar} and the forecast",
                  flush=True)
            sd.screenshot(driver, os.path.join(args.screenshots, f"{shot}-screen.png"))
            program.seen.clear()
            sd.tap_xpath(driver,
                         '//div[@data-class="WeatherView"]/parent::div/div[@data-class="UIView"]'
                         '//div[@data-class="UIButton"]')
            wait_until("the weather screen never closed",
                       lambda: not sd.find_views(driver, "WeatherView"))

        check_city("深圳", shenzhen, "shenzhen")

        # Another city by its pinyin.
        sd.tap_view(driver, text="选择城市")
        sd.type_into(driver, "UISearchBar", "hangzhou")
        # The list follows each typed letter: tap once it lists the whole word's one city.
        wait_until("the city search never listed 杭州 alone",
                   lambda: [t for t in sd.texts(driver, "UITableViewCell") if t] == ["杭州"])
        sd.tap_view(driver, "UITableViewCell", "杭州", inside="UITableView")
        chosen = program.wait_for("saw chosen 杭州 ")
        if not chosen.endswith(" 0"):
            raise AssertionError(f"the city was not taken: {chosen}")
        hangzhou = program.wait_for("saw weather 杭州 ", timeout=30).rsplit(" ", 1)[1]
        check_city("杭州", hangzhou, "hangzhou")
        print("ok: choosing Hangzhou by its pinyin changed the button and the screen", flush=True)
    except Exception as error:
        failed = True
        browser_hung = hung(error)
        print(f"FAILED: {error}", flush=True)
        if driver and not browser_hung:
            print_browser_log(driver)
            try:
                sd.screenshot(driver, os.path.join(args.screenshots, "failure.png"))
            except Exception:
                pass
    finally:
        if driver:
            close_display(driver, browser_hung)
        status = program.stop()
        print("program said: " + " | ".join(program.drain()[-12:]), flush=True)
        if status not in (0, -15):
            print(f"the program ended with {status}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
