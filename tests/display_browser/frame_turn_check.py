#!/usr/bin/env python3
"""A web view's frame turns to its view's next document in place: `qimu --thread URL` on the
sample site's long thread in headless Chromium. The footer's next-page link shows page 2 in the
same frame element (a new element would cost the browser a fresh process for the sandboxed
frame) and in the same document of the frame (the new one takes the old one's place, with no
navigation, and without the old one going to its top first), adds no entry to the browser's history (the back button stays the
application's), and every picture and answer of the turn loads, through the new document's
address, without a console error. A frame that does not take the next document it is sent (here
its script fails to read it) is sent to it instead. The page takes a frame's word that it shows
a document only with a key of its own; a frame still loading a document when the next one comes,
and slow to say so (as one that waits for a process of its own), is waited for and sent the
next one, not loaded again. A quick swipe that the frame's script is too busy to follow as it
happens still turns the page. The browser's back button then still leaves the reader."""
import argparse
import sys
import time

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


FRAME = '.v[data-class="KWWebView"] iframe'


def ready_with_a_wrong_key(w, log):
    """A 'ready' from the frame with a key the page never gave it changes nothing."""
    key = frame_key(w)
    w.script("window.qimuForeign = 0; addEventListener('message', function (e) {"
             "  if (e.data && e.data.key === 'beef') window.qimuForeign++; });")
    w.frame_script("parent.postMessage({ qimu: 1, kind: 'ready', key: 'beef' }, '*');")
    wait_until("the page never heard the frame's message",
               lambda: w.script("return window.qimuForeign;") == 1, timeout=10)
    shows = w.script(f"return document.querySelector({FRAME!r}).qimuShows;")
    if shows != key:
        raise AssertionError(f"the page took the frame's 'ready' with a key not its own: it thinks "
                             f"the frame shows {shows!r}, not {key!r}")
    log("a frame's 'ready' with a key the page never gave it is ignored")


def starting_frame_is_waited_for(w, log):
    """The frame, as one still starting, loads a document when the next one comes and says
    it shows it only well after its load: it is sent the next one, not navigated again."""
    w.script(
        # The frame's next 'ready' (of the document it loads) reaches the page 2 s late: the
        # page reads it as nothing (a message's data is read through its prototype's getter),
        # and it comes again 2 s later.
        "var data = Object.getOwnPropertyDescriptor(MessageEvent.prototype, 'data').get;"
        "var held = null;"
        "Object.defineProperty(MessageEvent.prototype, 'data', { configurable: true, get: function () {"
        "  var d = data.call(this), source = this.source;"
        "  if (!d || d.kind !== 'ready' || (held && held !== this)) return d;"
        "  if (!held) {"
        "    held = this;"
        "    setTimeout(function () {"
        "      var again = new MessageEvent('message', { data: d, source: source });"
        "      dispatchEvent(again);"
        "    }, 2000);"
        "  }"
        "  return null;"
        "} });"
        "document.addEventListener('load', function (e) {"
        "  if (e.target.tagName === 'IFRAME') e.target.qimuLoads = (e.target.qimuLoads || 0) + 1;"
        "}, true);"
        # The frame as the page holds one it has sent to an address that is still loading.
        f"var f = document.querySelector({FRAME!r});"
        "f.qimuShows = null; f.qimuLoadedAt = 0; f.qimuLoads = 0; window.qimuSentTo = f.dataset.src;")
    w.swipe(150)
    wait_until("the swipe brought the frame no document", lambda: w.script(
        f"return document.querySelector({FRAME!r}).dataset.src !== window.qimuSentTo;"), timeout=15)
    w.script(f"var f = document.querySelector({FRAME!r}); f.contentWindow.location.replace(f.dataset.src);")
    w.page_shows("back to page 2, in a frame slow to start", "第2页 | 共3页", lambda seen: len(seen) > 50,
                 timeout=15)
    loads = w.script(f"return document.querySelector({FRAME!r}).qimuLoads;")
    if loads != 1:
        raise AssertionError(f"the frame loaded {loads} document(s) to show page 2, not one")
    log("a frame slow to say it shows the document it loads is sent the next one, not loaded again")


def busy_frame_swipe(w, log):
    """A quick left swipe from page 2, which the browser takes in 0.15 s while the frame's
    script is held 1.2 s by its first movement: the frame follows the stroke only after it
    ended, and still takes it as the quick swipe it was (it turns to page 3)."""
    w.frame_script(
        "window.qimuBusied = false;"
        "addEventListener('pointermove', function () {"
        "  if (window.qimuBusied) return;"
        "  window.qimuBusied = true;"
        "  for (var end = performance.now() + 1200; performance.now() < end;) {}"
        "}, true);")
    size = w.frame_script("return [innerWidth, innerHeight];")
    spot = wait_until("no place on the page to swipe across without a link or a picture",
                      lambda: w.clear_spot([size[0] - 40], range(60, int(size[1]) - 110, 15), -150))
    # The frame's window point in the page's coordinates (the screen may be drawn scaled).
    x, y = w.script(
        f"var f = document.querySelector({FRAME!r}), r = f.getBoundingClientRect();"
        "var s = r.width / f.clientWidth;"
        "return [r.left + f.clientLeft * s + arguments[0] * s,"
        "        r.top + f.clientTop * s + arguments[1] * s];", spot[0], spot[1])
    # The browser takes the stroke's input at these times (the frame handles it when it can).
    start = time.time()
    mouse = lambda kind, at_x, after, **more: w.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(
        type=kind, x=at_x, y=y, button="left", timestamp=start + after, **more))
    mouse("mousePressed", x, 0, buttons=1, clickCount=1)
    for step in range(1, 6):
        mouse("mouseMoved", x - 30 * step, 0.02 * step, buttons=1)
    mouse("mouseReleased", x - 150, 0.15, buttons=0, clickCount=1)
    if not w.frame_script("return window.qimuBusied;"):
        raise AssertionError("the frame's script was never kept busy by the swipe")
    w.page_shows("a quick swipe the busy frame followed late", "第3页 | 共3页",
                 lambda seen: len(seen) > 50, timeout=15)
    log("a quick swipe followed late by a busy frame still turns the page")


def walk(w, log):
    w.page_shows("opening", "第1页 | 共3页", timeout=30)
    ready_with_a_wrong_key(w, log)
    errors = console_errors(w.driver)
    frame = w.script("return document.querySelector('.v[data-class=\"KWWebView\"] iframe');")
    w.driver.execute_script("arguments[0].qimuFirst = true; window.qimuHistory = history.length;", frame)
    w.frame_script("window.qimuFirstDocument = true; window.qimuSeen = [];"
                   "addEventListener('message', function (e) {"
                   "  if (e.data && e.data.qimu === 1) window.qimuSeen.push([e.data.kind, scrollY, e.data.y]);"
                   "}, true);")
    w.tap_link("http://next")
    w.page_shows("next page 2", "第2页 | 共3页", lambda seen: len(seen) > 50)
    # The link lay at the page's foot: page 1 stays where it was until page 2 takes its place
    # (at its top), rather than going to its own top first. (The frame is told again where it
    # went itself, which moves nothing.)
    seen = w.frame_script("return window.qimuSeen;")
    shown = [at for at, (kind, _, _) in enumerate(seen) if kind == "show"]
    if not shown:
        raise AssertionError(f"the frame was sent no next page: {seen}")
    if any(kind == "place" and abs(y - at) >= 1 for kind, at, y in seen[:shown[0]]):
        raise AssertionError(f"page 1 went to its top before page 2 came (what the frame was sent, "
                             f"where it was, and where it was sent): {seen}")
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
    starting_frame_is_waited_for(w, log)
    busy_frame_swipe(w, log)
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
