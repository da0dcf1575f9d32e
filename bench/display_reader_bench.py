#!/usr/bin/env python3
"""The reader through the display, measured as a person meets it: `qimu --thread URL` against
the bundled sample site, shown in headless Chromium, one qimu process and one browser session.
The thread is the sample site's long thread (pages of about 100 KB; --thread names another).
Each round, in turn:

- tap: a single tap on a post's text toggles the bars; the time from the browser's pointer-up
  (the frame's message of the lifted pointer reaching the page) to the first change of the
  bars on the page, less the app's own delays: the wait for a second tap (the reader's single
  tap waits for its double tap to fail, 0.35 s) and the reader's single-tap delay (0.1 s);
- turn: a click on the footer's next-page link (the frame's message of the lifted pointer
  reaching the page, or the pointer lifted over the page where the bars cover the link), to
  the first paint of the new page in the frame (its header and its posts; while it loads, the
  reader shows the new header alone): the first paint of the frame's new document, or, when
  the new document took the place of the one shown in the frame, the first paint of its
  header's text as the browser's element timing has it; both read in the browser afterwards (also
  printed: the same seen by polling from here, within one WebDriver poll); with --steps, each
  turn's requests, answers and feed messages between the two; the bytes the browser received
  for the turn (the page's feed, events and pictures, and the frame's document and pictures)
  and when the page's last came, counted from the click's event leaving the browser; qimu's
  CPU time from the click until the turn settled;
- idle: the CPU time qimu takes over 30 s while the browser shows the reader doing nothing.

Prints each measurement as it is made, then the medians of the rounds. A benchmark, not a test:
it times what it sees and judges nothing. Exits 77 (skipped) without Chromium or its driver."""
import argparse
import json
import os
import shutil
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "display_browser"))

from display_session import (COMMAND_SECONDS, Program, close_display, hung,  # noqa: E402
                             selenium_or_skip, temporary_home, wait_until)
from screen_driver import ReaderScreen  # noqa: E402

# The sample site's long thread: three pages of about 100 KB each.
LONG_THREAD = "http://bbs.example.com/10090001.html"

# The app's own delay between a single tap's lifting and the toggle of the bars: the wait for
# a second tap (a double tap's longest interval), then the reader's single-tap delay.
SINGLE_TAP_DELAY_MS = 350 + 100
PAGES = 3
# Between two looks for the new page: each look is five WebDriver commands and a script in the
# frame, work that would slow the very turn it watches if run without a pause. (The turn's
# figure comes from the browser's own timeline, not from these looks.)
POLL_SECONDS = 0.025

# Kept on the display's page: when the frame's tap message arrived, and when the bars first
# changed after it.
WATCH_SCRIPT = """
if (!window.__qb) {
  window.__qb = { tap: 0, lifted: 0, change: 0, before: null, tapping: false };
  var bars = function () {
    var web = document.querySelector('#screen .v[data-class="KWWebView"]');
    var screen = document.getElementById('screen');
    if (!web || !screen) return null;
    var bottom = screen.getBoundingClientRect().bottom;
    for (var s = web.nextElementSibling; s; s = s.nextElementSibling) {
      if (!s.querySelector(':scope > .v[data-class="UIButton"]')) continue;
      var r = s.getBoundingClientRect();
      return r.top < bottom - 1 && s.checkVisibility();
    }
    return null;
  };
  window.__qb.bars = bars;
  // (The bars are looked at only while a tap is measured: each look lays the page out.)
  addEventListener('message', function (e) {
    if (e.data && e.data.kind === 'up') {
      __qb.lifted = performance.now();
      if (__qb.tapping) { __qb.tap = __qb.lifted; __qb.change = 0; }
    }
  }, true);
  // A pointer lifted over the page itself (the bars lie over the footer's link when shown,
  // and their own next-page button turns the page as well).
  addEventListener('pointerup', function () { __qb.lifted = performance.now(); }, true);
  new MutationObserver(function () {
    if (__qb.tapping && __qb.tap && !__qb.change && bars() !== __qb.before) __qb.change = performance.now();
  }).observe(document.documentElement, { subtree: true, childList: true, attributes: true,
                                         characterData: true });
}
"""


def open_logging_display(chromium, driver_path, address, home, size="520,900"):
    """Headless Chromium on the display's address, with its network events logged (the same
    browser as the browser tests open, plus the performance log)."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.remote.remote_connection import RemoteConnection

    RemoteConnection.set_timeout(COMMAND_SECONDS)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 f"--window-size={size}", f"--user-data-dir={home}/chromium"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.set_page_load_timeout(30)
    driver.get(address)
    return driver


def network_events(driver):
    """The browser's network events since the last call, as (method, params)."""
    events = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method", "").startswith("Network."):
            events.append((message["method"], message.get("params", {})))
    return events


def turn_traffic(events):
    """Bytes received, and seconds from the first event sent to the display's event address
    to the last byte received, in the logged events of one turn."""
    sent_at = None
    last = None
    total = 0
    for method, params in events:
        if method == "Network.requestWillBeSent":
            url = params.get("request", {}).get("url", "")
            if sent_at is None and "/api/event" in url:
                sent_at = params.get("timestamp")
        elif method == "Network.loadingFinished":
            total += int(params.get("encodedDataLength", 0))
            last = params.get("timestamp", last)
        elif method == "Network.dataReceived":
            last = params.get("timestamp", last)
        elif method == "Network.webSocketFrameReceived":
            total += len(params.get("response", {}).get("payloadData", ""))
            last = params.get("timestamp", last)
        elif method == "Network.eventSourceMessageReceived":
            total += len(params.get("data", ""))
            last = params.get("timestamp", last)
    settled = (last - sent_at) if sent_at is not None and last is not None else None
    return total, settled


# Run in the frame before a turn: a document that comes to take the place of the one shown
# has its header's text timed by the browser when it is first painted (element timing), kept
# in __qbShown (the browser's epoch ms). The pictures' timings are cleared, so that those
# read after the turn are the turn's.
FRAME_WATCH_SCRIPT = """
if (!window.__qbWatch) {
  window.__qbWatch = true;
  new MutationObserver(function () {
    var h = document.getElementById('titlewrap');
    if (!h) return;
    [h].concat(Array.from(h.querySelectorAll('*'))).forEach(function (e) {
      e.setAttribute('elementtiming', 'qb');
    });
  }).observe(document, { childList: true });
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      if (e.identifier === 'qb' && !window.__qbShown) {
        window.__qbShown = performance.timeOrigin + (e.renderTime || e.loadTime);
      }
    });
  }).observe({ type: 'element' });
}
window.__qbShown = 0;
performance.clearResourceTimings();
return performance.timeOrigin;
"""

# Read in the frame that shows the new page: when its document was asked for and came, and
# when its text was first painted (or, without paint timing, when its document was read), in
# the browser's epoch milliseconds; for a document that took the place of another in the
# frame, when its header was first painted.
FRAME_TIMES_SCRIPT = """
var n = performance.getEntriesByType('navigation')[0];
var p = performance.getEntriesByName('first-contentful-paint')[0];
var o = performance.timeOrigin;
return { start: o, request: n ? o + n.requestStart : null, response: n ? o + n.responseEnd : null,
         parsed: n ? o + n.domInteractive : null,
         read: n ? o + n.domContentLoadedEventEnd : null, painted: p ? o + p.startTime : null,
         placed: window.__qbShown || null };
"""


def turn_steps(events, up_at):
    """What happened between the click's lifting (`up_at`, the browser's epoch ms) and the
    new page in the frame, from the logged network events: (ms after the lifting, what)."""
    offset = None
    steps = []
    sent = {}
    for method, params in events:
        if offset is None and method == "Network.requestWillBeSent" and "wallTime" in params:
            offset = params["wallTime"] * 1000 - params["timestamp"] * 1000
    if offset is None:
        return steps

    def at(params):
        return params["timestamp"] * 1000 + offset - up_at

    for method, params in events:
        if method == "Network.requestWillBeSent":
            request = params.get("request", {})
            url = request.get("url", "")
            what = None
            if "/api/event" in url:
                try:
                    event = json.loads(request.get("postData", ""))
                except ValueError:
                    event = {}
                what = "event " + str(event.get("kind") or event.get("type", "?"))
            elif "/frame/" in url:
                what = "frame " + url.split("/frame/", 1)[1].split("?", 1)[0][:24] \
                    + (" " + url.rsplit("/", 1)[1].split("?", 1)[0] if "?" in url else "")
            if what:
                sent[params["requestId"]] = what
                steps.append((at(params), "asked: " + what))
        elif method == "Network.responseReceived" and params.get("requestId") in sent:
            steps.append((at(params), f"answered {params['response'].get('status')}: "
                           + sent[params["requestId"]]))
        elif method == "Network.eventSourceMessageReceived":
            data = params.get("data", "")
            steps.append((at(params), f"feed: {len(data)} bytes"
                          + (" with a new frame" if "iframe" in data else "")
                          + (f" {data}" if len(data) < 160 else "")))
    return sorted(s for s in steps if -50 < s[0] < 3000)


def cpu_seconds(pid):
    """User and system CPU time of the process so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Bench:
    def __init__(self, walk, program, log):
        self.w = walk
        self.program = program
        self.log = log
        self.page = 1
        self.taps = []
        self.turns = []
        self.turns_polled = []
        self.turn_cpu = []
        self.steps = False
        self.turn_bytes = []
        self.turn_settled = []
        self.idle = []

    def watch(self):
        self.w.script(WATCH_SCRIPT)

    def tap(self):
        self.watch()
        before = self.w.script("__qb.tap = 0; __qb.change = 0; __qb.tapping = true;"
                                      "return (__qb.before = __qb.bars());")
        times = None
        for attempt in range(2):
            self.w.tap_post_text("上周末")
            try:
                times = wait_until("the tap changed nothing on the screen", lambda: self.w.script(
                    "return __qb.change ? [__qb.tap, __qb.change] : null;"), timeout=5)
                break
            except AssertionError:
                # Said, and tapped once more: a tap can land in a frame that is being given
                # its next document (its message speaks for the document that goes).
                state = self.w.script(
                    "return {tap: __qb.tap, lifted: __qb.lifted, bars: __qb.bars(), before: __qb.before};")
                self.log(f"tap: lost ({state}); tapping again")
                if attempt:
                    raise
        ms = times[1] - times[0] - SINGLE_TAP_DELAY_MS
        self.taps.append(ms)
        self.log(f"tap: the bars {'went' if before else 'came'} {ms:.0f} ms after the app's delay")
        # The bars as they were, so that every round starts alike.
        self.w.tap_post_text("上周末")
        wait_until("the second tap changed nothing", lambda: self.w.script(
            "return __qb.bars();") == before, timeout=10)
        self.w.script("__qb.tapping = false;")

    def turn(self):
        target = f"第{self.page + 1}页 | 共{PAGES}页"
        self.watch()
        self.w.script("__qb.lifted = 0;")
        network_events(self.w.driver)  # what came before the turn
        cpu_before = cpu_seconds(self.program.process.pid)
        frame_before = self.w.frame_script(FRAME_WATCH_SCRIPT)
        start = time.time()
        self.w.tap_link("http://next")
        clicked = time.time()
        found = None
        while found is None:
            polled = time.time()
            # The new page's header and its posts (while it loads, the page shows the new
            # header over no posts).
            shown = self.w.frame_script(
                "var h = document.getElementById('titlewrap'), p = document.getElementById('postwrap');"
                "return h && p && p.querySelector('a[href^=\"http://author:\"]') ? h.textContent : '';") or ""
            if target in shown:
                found = polled
            elif polled - start > 30:
                raise AssertionError(f"the next page never showed {target!r}")
            else:
                time.sleep(POLL_SECONDS)
        # As seen from here, polling the header (within one poll): the click's own command takes
        # time of its own, so counted from its middle.
        polled_ms = (found - (start + clicked) / 2) * 1000
        self.page += 1
        time.sleep(2.0)  # the page settles: every update of the turn has come
        cpu_ms = (cpu_seconds(self.program.process.pid) - cpu_before) * 1000
        self.turn_cpu.append(cpu_ms)
        # Measured in the browser: from the frame's message of the lifted pointer (the click)
        # to the first paint of the new page in the frame.
        frame = self.w.frame_script(FRAME_TIMES_SCRIPT) or {}
        navigated = frame.get("start") != frame_before
        up_at = self.w.script(
            "return __qb.lifted ? performance.timeOrigin + __qb.lifted : null;")
        shown_at = (frame.get("painted") or frame.get("read")) if navigated else frame.get("placed")
        if up_at is None or shown_at is None:
            raise AssertionError(f"the turn's times were not seen in the browser: {up_at}, {frame}")
        ms = shown_at - up_at
        events = network_events(self.w.driver)
        total, settled = turn_traffic(events)
        # The frame is a process of its own, whose traffic the page's network log does not
        # show: the bytes of its pictures (and of its document, when it went to a new one),
        # read in it. (A document the page fetched for the frame is in the page's log.)
        document_bytes = ("(performance.getEntriesByType('navigation')[0] || {transferSize: 0}).transferSize"
                          if navigated else "0")
        total += self.w.frame_script(
            f"return {document_bytes} + performance.getEntriesByType('resource').reduce("
            "function (sum, r) { return sum + r.transferSize; }, 0);") or 0
        self.turns.append(ms)
        self.turns_polled.append(polled_ms)
        self.turn_bytes.append(total)
        if settled is not None:
            self.turn_settled.append(settled * 1000)
        self.log(f"turn to page {self.page}: text after {ms:.0f} ms (polled: {polled_ms:.0f}), "
                 f"{total} bytes, last at "
                 + (f"{settled * 1000:.0f} ms" if settled is not None else "(unseen)")
                 + f"; qimu's CPU for the turn: {cpu_ms:.0f} ms")
        if self.steps:
            self.log(f"    the click's lifting at {up_at:.1f} (the browser's epoch ms)")
            for when, what in turn_steps(events, up_at):
                self.log(f"    {when:7.1f} ms  {what}")
            for name in ("start", "request", "response", "parsed", "read", "painted") if navigated else ("placed",):
                if frame.get(name):
                    self.log(f"    {frame[name] - up_at:7.1f} ms  the shown frame: {name}")

    def back_to_first(self):
        while self.page > 1:
            self.w.swipe(150)
            self.page -= 1
            self.w.page_shows("right swipe", f"第{self.page}页 | 共{PAGES}页")

    def idle_cpu(self, seconds):
        pid = self.program.process.pid
        before = cpu_seconds(pid)
        time.sleep(seconds)
        share = (cpu_seconds(pid) - before) / seconds * 100
        self.idle.append(share)
        self.log(f"idle: {share:.3f} % CPU over {seconds:.0f} s")


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--thread", default=LONG_THREAD,
                        help="the thread to read (three pages; its first post says 上周末)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=30)
    parser.add_argument("--idle-rounds", type=int, default=3)
    parser.add_argument("--steps", action="store_true",
                        help="print each turn's steps between the click and the new page")
    args = parser.parse_args()
    chromium, driver_path = selenium_or_skip()

    started = time.time()
    home, env = temporary_home("qimu-display-bench-")
    program = Program([args.qimu, "--thread", args.thread], env)
    driver = None
    failed = False
    browser_hung = False

    def log(text):
        print(f"({time.time() - started:6.1f} s) {text}", flush=True)

    try:
        program.wait_for(f"qimu: the thread {args.thread} is open in the reader", timeout=60)
        address = program.wait_for("qimu: the application is at ", timeout=30).rsplit(" ", 1)[1]
        driver = open_logging_display(chromium, driver_path, address, home)
        w = ReaderScreen(driver, home)
        w.page_shows("opening", f"第1页 | 共{PAGES}页", timeout=30)
        wait_until("the reader has no tool bar", lambda: w.bar_shown() is not None)
        bench = Bench(w, program, log)
        bench.steps = args.steps
        for round_number in range(args.rounds):
            bench.tap()
            for _ in range(PAGES - 1):
                bench.turn()
            bench.back_to_first()
            if round_number < args.idle_rounds:
                time.sleep(2.0)  # the last turn's work is over
                bench.idle_cpu(args.idle_seconds)
        print(f"\nMedians of {args.rounds} rounds (idle: {min(args.rounds, args.idle_rounds)}), "
              f"{args.thread} on the sample site:", flush=True)
        print(f"  tap to the first change, less the app's {SINGLE_TAP_DELAY_MS} ms: "
              f"{median(bench.taps):.0f} ms (target: at most 50)")
        print(f"  next-page click to the page's text: {median(bench.turns):.0f} ms "
              f"(target: under 150; polled from here: {median(bench.turns_polled):.0f} ms)")
        print(f"  last byte of a turn after its click: {median(bench.turn_settled):.0f} ms")
        print(f"  bytes per turn: {median(bench.turn_bytes):.0f}")
        print(f"  qimu's CPU time per turn (click to settled): {median(bench.turn_cpu):.0f} ms")
        print(f"  idle CPU over {args.idle_seconds:.0f} s with the browser open: "
              f"{median(bench.idle):.3f} % (target: under 0.1)", flush=True)
    except Exception as error:
        failed = True
        browser_hung = hung(error)
        print(f"FAILED: {type(error).__name__}: {error}", flush=True)
    finally:
        if driver is not None:
            close_display(driver, browser_hung)
        program.stop()
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
