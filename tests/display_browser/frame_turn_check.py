#!/usr/bin/env python3
"""A web view's frame turns to its view's next document in place: `qimu --thread URL` on the
sample site's long thread in headless Chromium. The footer's next-page link shows page 2 in the
same frame element (a new element would cost the browser a fresh process for the sandboxed
frame) and in the same document of the frame (the new one takes the old one's place, with no
navigation), adds no entry to the browser's history (the back button stays the
application's), and every picture and answer of the turn loads, through the new document's
address, without a console error. A frame that does not take the next document it is sent (here
its script fails to read it) is sent to it instead. The browser's back button then still
leaves the reader."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen

LONG_THREAD = "http://bbs.example.com/10090001.html"


def console_errors(driver):
    return [e.get("message", "") for e in driver.get_log("browser") if e.get("level") == "SEVERE"]


def frame_key(w):
    return w.script("return document.querySelector('.v[data-class=\"KWWebView\"] iframe').dataset.key;")


def pictures_come(w):
    """The pictures of the shown page come (or fail, for those the sample site lacks: the
    frame's own, which the browser logs as no error of the page), each asked for at the shown
    document's address (the display serves a picture only to the document that shows it)."""
    key = frame_key(w)
    pending = lambda: w.frame_script(
        "return Array.from(document.images).filter(function (p) {"
        f"  return !p.complete || (p.getAttribute('src') || '').indexOf('/{key}/picture?u=') < 0; }})"
        ".slice(0, 3).map(function (p) { return p.outerHTML; });")
    try:
        wait_until("the pictures of the page never came", lambda: pending() == [], timeout=20)
    except AssertionError as e:
        raise AssertionError(f"{e}: {pending()}")


def walk(w, log):
    w.page_shows("opening", "第1页 | 共3页", timeout=30)
    errors = console_errors(w.driver)
    frame = w.script("return document.querySelector('.v[data-class=\"KWWebView\"] iframe');")
    w.driver.execute_script("arguments[0].qimuFirst = true; window.qimuHistory = history.length;", frame)
    w.frame_script("window.qimuFirstDocument = true;")
    w.tap_link("http://next")
    w.page_shows("next page 2", "第2页 | 共3页", lambda seen: len(seen) > 50)
    pictures_come(w)  # (the last page has none)
    if not w.frame_script("return window.qimuFirstDocument === true;"):
        raise AssertionError("the frame was navigated to show the next page")
    log("the next-page link shows the next page in the frame's own document, and its pictures come")
    # The frame's script fails to take the next document it is sent.
    w.frame_script("DOMParser.prototype.parseFromString = function () { throw new Error('not taken'); };")
    w.tap_link("http://next")
    w.page_shows("next page 3, from a frame that did not take it", "第3页 | 共3页",
                 lambda seen: len(seen) > 50, timeout=15)
    if w.frame_script("return window.qimuFirstDocument === true;"):
        raise AssertionError("the page showed in a frame that did not take it")
    w.screenshot("frame-turn-3")
    same = w.script(
        "var f = document.querySelector('.v[data-class=\"KWWebView\"] iframe');"
        "return [f.qimuFirst === true, history.length === window.qimuHistory, f.dataset.src || ''];")
    if not same[0]:
        raise AssertionError("the frame element was replaced to show the next page")
    if not same[1]:
        raise AssertionError("turning the page added an entry to the browser's history")
    key = frame_key(w)
    if not same[2].endswith("/" + key):
        raise AssertionError(f"the frame's address {same[2]!r} is not its document's ({key})")
    log("a frame that does not take the next page goes to it; the two turns kept the frame "
        "element and added no history entry")
    errors += console_errors(w.driver)
    if errors:
        raise AssertionError(f"the browser logged errors: {errors}")
    log("the turns logged no console error")
    # The browser's back button is the application's: it leaves the reader.
    depth = w.script("return +document.getElementById('screen').dataset.depth;")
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
    return run_walk(lambda driver, home, log: walk(ReaderScreen(driver, args.screenshots), log),
                    [args.qimu, "--thread", LONG_THREAD], args.screenshots, "qimu-frame-turn-",
                    ready_lines=[f"qimu: the thread {LONG_THREAD} is open in the reader"],
                    what="check")


if __name__ == "__main__":
    sys.exit(main())
