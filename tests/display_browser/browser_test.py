#!/usr/bin/env python3
"""The display in headless Chromium: open the page of a small screen, click its button, type
into its text field, follow a link inside its web view, turn the wheel over its list, choose
a picture (and then a file that is none) in the browser's file chooser, check that the screen
saw each, and save a screenshot. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import os
import shutil
import struct
import sys
import time
import zlib

from display_session import (Program, open_display, print_browser_log, selenium_or_skip,
                             temporary_home)


def png(width, height):
    """A grey picture of the given size in pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + b"\x80\x80\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()

    chromium, driver_path = selenium_or_skip()
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    home, env = temporary_home("qimu-display-browser-")
    screen = Program([args.screen], env)
    wait_for = screen.wait_for
    seen = screen.seen

    driver = None
    failed = False
    try:
        address = wait_for("qimu: the application is at ").rsplit(" ", 1)[1]
        driver = open_display(chromium, driver_path, address, home)

        def status_text():
            return driver.execute_script(
                "var l = document.querySelectorAll('.v[data-class=\"UILabel\"]');"
                "for (var i = 0; i < l.length; i++) if (/^(tap|replace|return|link|scrolled|file|ready)/.test(l[i].textContent)) return l[i].textContent;"
                "return '';")

        def page_shows(text, timeout=10):
            deadline = time.time() + timeout
            while time.time() < deadline:
                if status_text() == text:
                    return
                time.sleep(0.05)
            raise AssertionError(f"the page shows {status_text()!r}, not {text!r}")

        page_shows("ready")
        # 1. The button: a click on the screen where it is.
        button = driver.find_element(By.CSS_SELECTOR, '.v[data-class="UIButton"]')
        ActionChains(driver).move_to_element(button).click().perform()
        wait_for("saw tap 1")
        page_shows("tap 1")
        print("ok: the button's action ran and the page followed", flush=True)

        # 1b. The mouse is the finger: held on the button, the button is pressed and not yet
        # tapped; let go, it is tapped. A double click is two taps, not three.
        ActionChains(driver).move_to_element(button).click_and_hold().perform()
        wait_for("saw press 2")
        screen.drain()
        if "saw tap 2" in seen:
            raise AssertionError("the button was tapped before the mouse was let go")
        ActionChains(driver).release().perform()
        wait_for("saw tap 2")
        ActionChains(driver).move_to_element(button).double_click().perform()
        wait_for("saw tap 4")
        print("ok: a held press waits for its release, and a double click is two taps", flush=True)

        # 2. The text field: a click gives it the focus; typing reaches its delegate.
        field = driver.find_element(By.CSS_SELECTOR, '.v[data-class="UITextField"] input')
        ActionChains(driver).move_to_element(field).click().perform()
        field.send_keys("qimu 你好")
        field.send_keys(Keys.ENTER)
        wait_for("saw return qimu 你好")
        page_shows("return qimu 你好")
        print("ok: the typed text reached the text field's delegate", flush=True)

        # 3. A link inside the web view's frame.
        frame = driver.find_element(By.CSS_SELECTOR, '.v[data-class="UIWebView"] iframe')
        driver.switch_to.frame(frame)
        driver.find_element(By.ID, "next").click()
        driver.switch_to.default_content()
        wait_for("saw link http://bbs.example.com/thread-2.html")
        page_shows("link http://bbs.example.com/thread-2.html")
        print("ok: the link click reached the web view's delegate", flush=True)

        # 4. The wheel over the list: its scroll view is dragged by as much, and says where to.
        rows = driver.find_element(
            By.XPATH, '//div[@data-class="UIScrollView"][.//span[contains(., "第 1 楼")]]')
        ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(rows), 0, 100).perform()
        offset = int(wait_for("saw scrolled ").rsplit(" ", 1)[1])
        if not 0 < offset <= 232:
            raise AssertionError(f"the wheel left the list at {offset}")
        page_shows(f"scrolled {offset}")
        print(f"ok: the wheel scrolled the list to {offset}", flush=True)

        # 5. The browser's file chooser over the view that takes a picture: a picture is taken;
        # a file that is none is refused, and the page says why.
        picture = os.path.join(home, "grey.png")
        with open(picture, "wb") as out:
            out.write(png(3, 2))
        chooser = '.v[data-class="PictureTaker"] input[type="file"]'
        driver.find_element(By.CSS_SELECTOR, chooser).send_keys(picture)
        wait_for("saw file 3x2")
        page_shows("file 3x2")
        text = os.path.join(home, "words.txt")
        with open(text, "w") as out:
            out.write("no picture here")
        driver.find_element(By.CSS_SELECTOR, chooser).send_keys(text)
        deadline = time.time() + 10
        while "not a picture" not in driver.find_element(By.ID, "note").text:
            if time.time() > deadline:
                raise AssertionError("the page never said why the file was refused")
            time.sleep(0.05)
        if status_text() != "file 3x2":
            raise AssertionError(f"a refused file reached the screen: {status_text()!r}")
        screen.drain()
        if "saw tap 5" in seen:
            raise AssertionError("a double click made three taps")
        typed = [line for line in seen[seen.index("saw return qimu 你好"):] if line.startswith("saw replace")]
        if typed:
            raise AssertionError(f"choosing files typed into the text field: {typed}")
        print("ok: the chosen picture reached its view and a text file was refused", flush=True)

        os.makedirs(os.path.dirname(args.screenshot) or ".", exist_ok=True)
        if not driver.save_screenshot(args.screenshot):
            raise AssertionError("no screenshot was saved")
        print(f"screenshot: {args.screenshot}", flush=True)
    except Exception as error:  # every failed step fails the test
        failed = True
        print(f"FAILED: {error}", flush=True)
        if driver is not None:
            print_browser_log(driver)
    finally:
        if driver is not None:
            driver.quit()
        code = screen.stop()
        if code != 0:
            failed = True
            print(f"FAILED: the screen program ended with {code}", flush=True)
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
