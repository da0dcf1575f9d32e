#!/usr/bin/env python3
"""A web view's frame turns to its view's next document in place: `qimu --thread URL` on the
sample site's long thread in headless Chromium. The footer's next-page link shows page 2 in the
same frame element (a new element would cost the browser a fresh process for the sandboxed
frame), adds no entry to the browser's history (the back button stays the application's),
and every picture and answer of the turn loads without a console error; the browser's back
button then still leaves the reader."""
import argparse
import sys

from display_session import run_walk, wait_until
from thread_walk import Walk

LONG_THREAD = "http://bbs.example.com/10090001.html"


def console_errors(driver):
    return [e.get("message", "") for e in driver.get_log("browser") if e.get("level") == "SEVERE"]


def walk(w, log):
    w.page_shows("opening", "第1页 | 共3页", timeout=30)
    errors = console_errors(w.driver)
    frame = w.screen_script("return document.querySelector('.v[data-class=\"KWWebView\"] iframe');")
    w.driver.execute_script("arguments[0].qimuFirst = true; window.qimuHistory = history.length;", frame)
    for page in (2, 3):
        w.tap_link("http://next")
        w.page_shows(f"next page {page}", f"第{page}页 | 共3页",
                     lambda seen: len(seen) > 50)
    w.screenshot("frame-turn-3")
    same = w.screen_script(
        "var f = document.querySelector('.v[data-class=\"KWWebView\"] iframe');"
        "return [f.qimuFirst === true, history.length === window.qimuHistory, f.dataset.src || ''];")
    if not same[0]:
        raise AssertionError("the frame element was replaced to show the next page")
    if not same[1]:
        raise AssertionError("turning the page added an entry to the browser's history")
    key = w.screen_script("return document.querySelector('.v[data-class=\"KWWebView\"] iframe').dataset.key;")
    if not same[2].endswith("/" + key):
        raise AssertionError(f"the frame's address {same[2]!r} is not its document's ({key})")
    log("the next-page link turns the page twice in the same frame, with no history entry")
    # The pictures of the shown page come (or fail, for those the sample site lacks: the
    # frame's own, which the browser logs as no error of the page).
    pending = lambda: w.page_script(
        "return Array.from(document.images).filter(function (p) { return !p.complete; })"
        ".slice(0, 3).map(function (p) { return p.outerHTML; });")
    try:
        wait_until("the pictures of the page never came", lambda: pending() == [], timeout=20)
    except AssertionError as e:
        raise AssertionError(f"{e}: {pending()}")
    errors += console_errors(w.driver)
    if errors:
        raise AssertionError(f"the browser logged errors: {errors}")
    log("the turns logged no console error")
    # The browser's back button is the application's: it leaves the reader.
    depth = w.screen_script("return +document.getElementById('screen').dataset.depth;")
    if depth:
        w.driver.back()
        wait_until("the browser's back button did not leave the reader",
                   lambda: not w.shown("KWWebView"))
        log("the browser's back button leaves the reader")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(Walk(driver, args.screenshots), log),
                    [args.qimu, "--thread", LONG_THREAD], args.screenshots, "qimu-frame-turn-",
                    ready_lines=[f"qimu: the thread {LONG_THREAD} is open in the reader"],
                    what="check")


if __name__ == "__main__":
    sys.exit(main())
