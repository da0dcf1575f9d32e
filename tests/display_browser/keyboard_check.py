#!/usr/bin/env python3
"""The keyboard a person sees in the display: in `qimu`, a tap into the home tab's search bar
raises the keyboard, which is drawn where the application leaves it room (the bottom 216 of
the screen's 667 points, across the whole width) with its keys; taps on its keys type into
the search bar as the person's own typing does, and the delete key takes the last letter
back. The function keys' titles ("123", 空格, 换行) show whole. The browser window is 390x844. One qimu process, one browser session; screenshots go to
the given folder. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import Screen

KEYBOARD = '#screen .v[data-class="UIKeyboard"]'


def key(screen, title):
    """The keyboard's key showing the title."""
    found = screen.script(
        "var out = null, keyboard = arguments[0], title = arguments[1];"
        "document.querySelectorAll(keyboard + ' .v[data-class=\"UIButton\"]').forEach(function (b) {"
        "  if (b.textContent.trim() === title && b.checkVisibility()) out = b;"
        "});"
        "return out;", KEYBOARD, title)
    if not found:
        raise AssertionError(f"the keyboard has no key {title!r}")
    return found


def walk(driver, log, shots):
    driver.set_window_size(390, 844)
    screen = Screen(driver, shots)
    bar = screen.tap_found(lambda: screen.find("UISearchBar", timeout=60), timeout=60)
    box = wait_until("a tap into the search bar raised no keyboard that shows",
                     lambda: screen.keyboard_box(), timeout=10)
    # Where the application is told it is: the bottom 216 points, the whole width.
    wait_until(f"the keyboard is not where the application leaves it room ({box})",
               lambda: (lambda b: b and abs(b[0]) < 0.01 and abs(b[2] - 1) < 0.01
                        and abs(b[3] - 216 / 667) < 0.01 and abs(b[1] + b[3] - 1) < 0.01)(
                   screen.keyboard_box()), timeout=5)
    for title in ("q", "m", "空格", "换行", "⌫"):
        key(screen, title)
    for title in ("123", "空格", "换行"):
        screen.expect_whole(key(screen, title), f"the key {title!r}")
    screen.screenshot("1-keyboard")
    log("a tap into the search bar raises the keyboard, drawn with its keys where the "
        "application leaves it room")

    for title in ("s", "h", "a", "n", "x", "⌫"):
        screen.tap_found(lambda: key(screen, title))
    wait_until("the keys tapped did not type into the search bar",
               lambda: screen.field_text(bar) == "shan", timeout=10)
    screen.screenshot("2-typed")
    log("taps on the keyboard's keys type into the search bar, and delete takes a letter back")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(driver, log, args.screenshots),
                    [args.qimu], args.screenshots, "qimu-keyboard-check-", what="check")


if __name__ == "__main__":
    sys.exit(main())
