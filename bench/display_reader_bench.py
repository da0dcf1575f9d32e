#!/usr/bin/env python3
"""The display measured as a person meets it: `qimu` against the bundled sample site, shown in
headless Chromium as a person has it installed (no feature changed: a web view's sandboxed
frame gets a process of its own). Every time is read in the browser's own clock, from the person's act (the
pointer lifted over the page, or the program started) to the first paint of the text it brings
(the browser's element timing, kept by a script the browser runs in every document it opens,
the display's page and the web views' frames alike). While an open or a turn is on its way the
bench looks at the page alone, never into the reader's frame (where the driver's scripts would
hold up the frame's own work). One run measures, in rounds side by side:

- open: a tap on the long thread's row in its board's topic list, to the first paint of the
  thread's posts in the reader (and of its title, which the reader's template shows before the
  reader asks for the page, 0.15 s after the template has loaded), and, once the screens rest,
  to the first paint of the posts in the frame that then shows them (a frame loaded again
  paints them anew); the documents the reader's frame says it shows for the open (its 'ready':
  two, the template and the posts, when the page comes before its loading page), and the
  open's way as the page sees it (the spare frame taken, each document given and shown, the
  documents and the screen's pictures fetched); each round says its open less the reader's
  wait before it asks for the page, its turn and their ratio;
- turn: a click on the footer's next-page link, to the first paint of the next page's posts;
- tap: a single tap on a post's text toggles the bars: the time to the first change of the
  bars on the page, less the app's own delays (the wait for a second tap, 0.35 s, and the
  reader's single-tap delay, 0.1 s);
- flick: a quick drag up the topic list and its glide to rest: the bytes the browser receives
  until the list rests;
- cold start: the program started afresh (a new home), to the first paint of the home tab's
  hot threads in a page opened on its address as soon as it prints it;
qimu's CPU per turn (and per 100 KB of the site's page turned) and the documents the reader's
frame says it shows for a turn (its 'ready'; one when the page comes before its loading page);
then, once: the CPU qimu takes while the browser shows the reader doing nothing, and qimu's
resident memory before and after 100 page turns.

The first round is the session's first open (the browser has none of the screen's pictures
yet) and is reported apart; the rounds after it go at the machine's own load and beside
`--heavy` busy processes in turn, each reported with the load average it ran at.

Each figure is printed as it is made, then as a median with its spread (least and most) and,
where it has the unit of one, as the median of its ratios to the turn of the same round. A
benchmark, not a test: it times what it sees and judges nothing. Exits 77 (skipped) without
Chromium or its driver. Run it by hand, on cores of its own:
`taskset -c 6,7 bench/display_reader_bench.py --qimu build/release/app/qimu`."""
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
from screen_driver import ReaderScreen, Screen  # noqa: E402

GROUP = "大杂烩"              # the board list's first group
BOARD = "大杂烩-全部帖子"     # its first board
THREAD = "周末去哪儿爬山"      # its long thread: three pages of SITE_PAGE_BYTES each
PAGES = 3
# Where a tap toggles the reader's bars: the text of the thread's first post.
POST_TEXT = "上周末"
HOME_TEXT = "溪鸣热帖"         # the home tab's hot threads, where qimu opens
# The app's own delay between a single tap's lifting and the toggle of the bars: the wait for
# a second tap (a double tap's longest interval), then the reader's single-tap delay.
SINGLE_TAP_DELAY_MS = 350 + 100
# A look for what a step waits for is a few WebDriver commands: looking without a pause would
# slow the very step it watches (its figure comes from the browser's own timeline).
POLL_SECONDS = 0.05
# The reader asks for a thread's page this long after its template (the thread's title over an
# empty page) has loaded: an open is measured less it as well.
READER_WAIT_MS = 150
# Each page of the long thread is this much of the site's HTML (sample-site/long_thread.h): a
# turn's CPU is given per 100 KB of it as well.
SITE_PAGE_BYTES = 100 * 1024
KB_100 = 100_000
# The list rests once the browser has heard nothing of the display for this long and shows no
# motion.
QUIET_SECONDS = 0.5

# Run by the browser in every document before its own scripts, the display's page and the web
# views' frames alike: every element that comes into the document is timed by the browser when
# it is first painted (element timing); __qbPaints keeps [epoch ms, a post's text (in the
# reader's posts) or an element's own text].
PAINT_WATCH = r"""
(function () {
  if (window.__qbPaints) return;
  window.__qbPaints = [];
  var mark = function (el) {
    if (el.nodeType !== 1) return;
    el.setAttribute('elementtiming', 'qb');
    for (var c = el.firstElementChild; c; c = c.nextElementSibling) mark(c);
  };
  // When each document came into the frame in place of the one before (epoch ms).
  window.__qbDocuments = [];
  new MutationObserver(function (changes) {
    changes.forEach(function (c) {
      if (c.target === document && c.addedNodes.length) {
        window.__qbDocuments.push(performance.timeOrigin + performance.now());
      }
      c.addedNodes.forEach(mark);
    });
  }).observe(document, { childList: true, subtree: true });
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
      var el = e.element, text = '';
      if (el) {
        var post = el.closest('#postwrap');
        text = post ? 'post:' + el.textContent.slice(0, 60) : Array.prototype.filter.call(
          el.childNodes, function (n) { return n.nodeType === 3; }).map(function (n) {
            return n.data; }).join('').slice(0, 60);
      }
      window.__qbPaints.push([performance.timeOrigin + (e.renderTime || e.loadTime), text]);
    });
  }).observe({ type: 'element', buffered: true });
})();
"""

# Kept on the display's page: when the pointer was last lifted over it (or a frame's message
# of a lifted pointer came), while a tap is measured, when the bars first changed, and how many
# documents the reader's frame said it shows (its 'ready').
WATCH_SCRIPT = """
if (!window.__qb) {
  window.__qb = { tap: 0, lifted: 0, change: 0, before: null, tapping: false, readies: 0,
                  trail: null };
  var now = function () { return performance.timeOrigin + performance.now(); };
  var readerFrame = function () { return document.querySelector('.v[data-class="KWWebView"] iframe'); };
  // An open's way on the page (epoch ms): when the reader's frame came into its view, when
  // each document was given to it (its key) and when it said it shows each.
  var follow = function () {
    var t = __qb.trail, f = readerFrame();
    if (!t || !f) return;
    if (!t.framed) t.framed = now();
    if (f.dataset.key && t.keys.indexOf(f.dataset.key) < 0) { t.keys.push(f.dataset.key); t.given.push(now()); }
  };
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
  var lifted = function () {
    __qb.lifted = performance.timeOrigin + performance.now();
    if (__qb.tapping) { __qb.tap = __qb.lifted; __qb.change = 0; }
  };
  addEventListener('message', function (e) {
    if (!e.data) return;
    var reader = document.querySelector('.v[data-class="KWWebView"] iframe');
    if (e.data.kind === 'ready' && reader && e.source === reader.contentWindow) {
      __qb.readies++;
      if (__qb.trail) __qb.trail.shown.push(now());
    }
    if (e.data.kind === 'up') lifted();
    // What the frame made of the last drag across it: a swipe (of so many seconds) or a
    // selection.
    if (e.data.kind === 'swipe') __qb.drag = 'the frame told a swipe of ' + e.data.seconds + ' s';
    if (e.data.kind === 'selection' && e.data.text) __qb.drag = 'the frame told a selection, no swipe';
  }, true);
  addEventListener('pointerup', lifted, true);
  new MutationObserver(function () {
    follow();
    if (__qb.tapping && __qb.tap && !__qb.change && bars() !== __qb.before) {
      __qb.change = performance.timeOrigin + performance.now();
    }
  }).observe(document.documentElement, { subtree: true, childList: true, attributes: true,
                                         characterData: true });
}
"""

READER_FRAME = '.v[data-class="KWWebView"] iframe'


class FrameScripts:
    """A script run in every document of every frame the browser gives a process of its own
    before the document's own scripts (as Chromium as installed does a sandboxed frame, a web
    view's): the driver's script reaches only the page's process. Spoken to over the browser's
    own debugging connection, each such frame held at its start until the script is in."""

    def __init__(self, driver, source):
        import threading
        import urllib.request
        address = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen(f"http://{address}/json/version", timeout=COMMAND_SECONDS) as answer:
            url = json.load(answer)["webSocketDebuggerUrl"]
        self.source = source
        self.attached = threading.Event()
        self.failure = None
        threading.Thread(target=self._follow, args=(url,), daemon=True).start()
        if not self.attached.wait(COMMAND_SECONDS):
            raise AssertionError(f"the browser's debugging connection never attached to the page: {self.failure}")

    def _follow(self, url):
        import trio
        try:
            trio.run(self._session, url)
        except Exception as error:  # said by the next wait on a frame's paints
            self.failure = error

    async def _session(self, url):
        from trio_websocket import open_websocket_url
        async with open_websocket_url(url, max_message_size=1 << 26) as ws:
            sent = 0

            async def send(method, params, session=None):
                nonlocal sent
                sent += 1
                message = {"id": sent, "method": method, "params": params}
                if session:
                    message["sessionId"] = session
                await ws.send_message(json.dumps(message))

            attach = {"autoAttach": True, "waitForDebuggerOnStart": True, "flatten": True}
            await send("Target.setAutoAttach", dict(attach, waitForDebuggerOnStart=False))
            while True:
                message = json.loads(await ws.get_message())
                if message.get("method") != "Target.attachedToTarget":
                    continue
                params = message["params"]
                session, kind = params["sessionId"], params["targetInfo"]["type"]
                if kind == "iframe":
                    await send("Page.enable", {}, session)
                    await send("Page.addScriptToEvaluateOnNewDocument", {"source": self.source}, session)
                if kind in ("page", "iframe"):
                    await send("Target.setAutoAttach", attach, session)
                    self.attached.set()
                await send("Runtime.runIfWaitingForDebugger", {}, session)


def open_browser(chromium, driver_path, home, size="520,900"):
    """Headless Chromium as installed (the flags only make it run headless on this machine,
    with no network of its own) with its network events logged and PAINT_WATCH in every
    document, the web views' frames in their own processes too."""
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
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAINT_WATCH})
    driver.qimu_frame_scripts = FrameScripts(driver, PAINT_WATCH)
    return driver


def network_events(driver):
    """The browser's network events since the last call, as (method, params)."""
    events = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method", "").startswith("Network."):
            events.append((message["method"], message.get("params", {})))
    return events


def received_bytes(events):
    """Bytes received in the logged events: answers, and the feed's messages."""
    total = 0
    for method, params in events:
        if method == "Network.loadingFinished":
            total += int(params.get("encodedDataLength", 0))
        elif method == "Network.eventSourceMessageReceived":
            total += len(params.get("data", "").encode())
    return total


def cpu_seconds(pid):
    """User and system CPU time of the process so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class Reader:
    """The display's page and the reader's frame in it, driven from the page itself: every
    pointer goes to the page at a point (over the frame where the frame lies), so a frame whose
    document changes under a tap holds up no WebDriver command."""

    def __init__(self, driver):
        self.driver = driver
        self.s = Screen(driver)
        # (Its swipes are aimed from the page, as the reader's taps here.)
        self.walk = ReaderScreen(driver, None)

    def page(self, script, *args):
        self.driver.switch_to.default_content()
        return self.driver.execute_script(script, *args)

    def frame(self, script):
        """`script` run in the reader's frame; None while there is none."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        try:
            self.driver.switch_to.default_content()
            frames = self.driver.find_elements(By.CSS_SELECTOR, READER_FRAME)
            if not frames:
                return None
            self.driver.switch_to.frame(frames[0])
            return self.driver.execute_script(script)
        except WebDriverException:
            return None
        finally:
            self.driver.switch_to.default_content()

    def pages(self):
        """(page, pages) the reader shows with its posts, or None."""
        seen = self.frame(
            "var h = document.getElementById('titlewrap'), p = document.getElementById('postwrap');"
            "if (!h || !p || !p.querySelector('a[href^=\"http://author:\"]')) return null;"
            "var m = /第(\\d+)页 \\| 共(\\d+)页/.exec(h.textContent);"
            "return m ? [+m[1], +m[2]] : null;")
        return tuple(seen) if seen else None

    def frame_point(self, css, text=""):
        """The middle of the first element matching `css` (and holding `text`) in the reader's
        frame, in the frame's window coordinates, when it lies in view."""
        return self.frame(
            f"var e = Array.from(document.querySelectorAll({json.dumps(css)})).filter(function (e) {{"
            f"  return e.textContent.indexOf({json.dumps(text)}) >= 0; }})[0];"
            "if (!e) return null; var r = e.getBoundingClientRect();"
            "var x = r.left + Math.min(r.width / 2, 20), y = r.top + r.height / 2;"
            "return y > 0 && y < innerHeight ? [x, y] : null;")

    def click_frame_at(self, point):
        """A click at a point of the reader's frame, given to the page over it."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        self.driver.switch_to.default_content()
        frame = self.driver.find_element(By.CSS_SELECTOR, READER_FRAME)
        size = frame.size
        ActionChains(self.driver).move_to_element_with_offset(
            frame, int(point[0] - size["width"] / 2), int(point[1] - size["height"] / 2)).click().perform()

    def tap_in_frame(self, css, text=""):
        point = wait_until(f"nothing at {css} in view on the reader's page",
                           lambda: self.frame_point(css, text), timeout=20)
        self.click_frame_at(point)

    def swipe_right(self):
        """A right swipe across the reader's page where no link or picture lies, as the walks'
        swipe but drawn in two quick steps: a drag the loaded machine draws out past the
        frame's longest swipe (0.8 s) selects text instead."""
        from selenium.webdriver.common.action_chains import ActionChains
        size = self.frame("return [innerWidth, innerHeight];") or [0, 0]
        spot = wait_until("no place on the reader's page to swipe across", lambda: self.walk.clear_spot(
            [120], range(60, int(size[1]) - 110, 15), 150), timeout=10)
        frame, x, y = self.walk._frame_offset(*spot)
        chain = ActionChains(self.driver, duration=20)
        chain.move_to_element_with_offset(frame, x, y).click_and_hold()
        chain.move_by_offset(75, 0).move_by_offset(75, 0).release().perform()

    def paints(self, in_frame):
        script = "return window.__qbPaints || [];"
        return (self.frame(script) if in_frame else self.page(script)) or []

    def first_paint(self, in_frame, after, what):
        """The first paint after `after` (epoch ms) of text for which `what(text)` holds."""
        times = [t for t, text in self.paints(in_frame) if t > after and what(text)]
        return min(times) if times else None

    def frame_state(self):
        """[the key of the reader frame's newest document, whether the frame says it shows it,
        how many documents it was given], read on the page alone; None while there is no frame."""
        return self.page(f"var f = document.querySelector({json.dumps(READER_FRAME)});"
                         "return f ? [f.dataset.key, f.qimuShows === f.dataset.key,"
                         "            (f.qimuKeys || []).length] : null;")

    def shown_on_the_page(self, what, done, settle_seconds=2):
        """Waits, looking at the page alone, until `done(frame_state())` holds, or for
        `settle_seconds` once the frame shows a document. A script the driver runs in the
        reader's frame (its only way into it) takes the frame's main thread: looked at while an
        open or a turn is on its way, the frame would show it late for the bench's own work."""
        since = [None]

        def check():
            state = self.frame_state()
            if not state or not state[1]:
                return False
            since[0] = since[0] or time.time()
            return done(state) or time.time() - since[0] > settle_seconds
        wait_until(what, check, timeout=30)

    def shows_its_document(self):
        """Waits until the reader's frame says it shows the view's newest document and no
        message strip lies over the screen (while it shows, it takes every touch)."""
        wait_until("the message strip never went", lambda: not self.walk.strip_text(), timeout=20)
        wait_until("the reader's frame never showed its newest document", lambda: self.page(
            f"var f = document.querySelector({json.dumps(READER_FRAME)});"
            "return !!f && f.qimuShows === f.dataset.key;"), timeout=20)

    def posts_painted(self, after):
        """When the reader's posts were first painted after `after` (epoch ms)."""
        return self.first_paint(True, after, lambda text: text.startswith("post:"))


def median(values):
    return statistics.median(values) if values else float("nan")


class Bench:
    def __init__(self, reader, program, log):
        self.r = reader
        self.program = program
        self.log = log
        self.figures = {name: [] for name in ("open", "open title", "open kept", "open documents",
                                              "open way", "turn", "tap", "turn bytes", "flick bytes",
                                              "cold start", "turn CPU", "turn CPU per 100 KB",
                                              "turn documents")}

    def watch(self):
        self.r.page(WATCH_SCRIPT)

    def lifted(self):
        return self.r.page("return __qb.lifted;")

    def to_board(self):
        s = self.r.s
        s.wait_for_text(HOME_TEXT, timeout=60)
        s.tap_text("版块", exact=True, inside="UITabBar", timeout=30)
        s.wait_for_text(GROUP, timeout=30)
        if not s.views(text=BOARD, exact=True):
            s.tap_text(GROUP, exact=True)
        s.tap_text(BOARD, exact=True, timeout=30)
        s.find("UILabel", text=THREAD, timeout=30)

    def list_rests(self):
        """Waits until the browser hears nothing more of the display for QUIET_SECONDS and no
        animation runs on the page; answers the network events until then."""
        events = []
        quiet_since = time.time()
        while True:
            fresh = network_events(self.r.driver)
            events += fresh
            moving = self.r.page("return document.getAnimations().some(function (a) {"
                                 " return a.playState === 'running'; });")
            if fresh or moving:
                quiet_since = time.time()
            elif time.time() - quiet_since > QUIET_SECONDS:
                return events
            time.sleep(POLL_SECONDS)

    def open_thread(self):
        s = self.r.s
        row = s.find("UILabel", text=THREAD, timeout=30)
        self.list_rests()
        self.watch()
        self.r.page("__qb.readies = 0; __qb.trail = { framed: 0, keys: [], given: [], shown: [] };"
                    "performance.clearResourceTimings();")
        s.tap(row)
        # (Its template first, then its posts: the second document.)
        self.r.shown_on_the_page("the thread never opened", lambda state: state[2] >= 2)
        wait_until("the thread never opened", lambda: self.r.pages() == (1, PAGES), timeout=30)
        up = self.lifted()
        shown = wait_until("the thread's posts were never painted", lambda: self.r.posts_painted(up),
                           timeout=10)
        ms = shown - up
        # The reader's template (the thread's title over an empty page) comes first.
        titled = self.r.first_paint(True, up, lambda text: THREAD in text and not text.startswith("post:"))
        # Once the screens rest, the posts as the frame that stays painted them: a frame loaded
        # again (a new window) painted them anew.
        self.list_rests()
        kept = self.r.posts_painted(up)
        if kept is not None:
            self.figures["open kept"].append(kept - up)
        self.figures["open"].append(ms)
        self.figures["open title"].append(titled - up if titled is not None else float("nan"))
        documents = self.r.page("return __qb.readies;")
        self.figures["open documents"].append(documents)
        way = self.open_way(up, shown)
        self.figures["open way"].append(way)
        self.log(f"open: the thread's posts painted {ms:.0f} ms after the tap"
                 + (f" (its title {titled - up:.0f} ms)" if titled is not None else " (its title not painted apart)")
                 + (f", in the frame that stays {kept - up:.0f} ms" if kept is not None else "")
                 + f"; {documents} document(s) in the reader's frame; load {os.getloadavg()[0]:.1f}")
        self.log("  its way: " + ", ".join(f"{name} {at:.0f}" for name, at in way.items()))

    def open_way(self, up, painted):
        """Where an open's time goes, in ms after the tap, as the page saw it: the reader's frame
        in its view (the spare frame taken), each document given to it and said shown, the
        frame's documents fetched (the first comes with the feed), the screen's pictures the
        page fetched meanwhile (the reader's bars), and the posts painted."""
        t = self.r.page("return __qb.trail;") or {}
        fetched = self.r.page(
            "var up = arguments[0];"
            "return performance.getEntriesByType('resource').filter(function (r) {"
            "  return performance.timeOrigin + r.startTime >= up; }).map(function (r) {"
            "  return [r.name, performance.timeOrigin + r.startTime, performance.timeOrigin + r.responseEnd,"
            "          r.transferSize]; });", up) or []
        way = {}
        if t.get("framed"):
            way["frame in its view"] = t["framed"] - up
        for n, at in enumerate(t.get("given", [])):
            way[f"document {n + 1} given"] = at - up
            if n < len(t.get("shown", [])):
                way[f"document {n + 1} shown"] = t["shown"][n] - up
        documents = [f for f in fetched if "/frame/" in f[0] and "/frame/spare/" not in f[0]]
        for n, f in enumerate(documents):
            way[f"document fetch {n + 1}"] = f[2] - f[1]
        # (A picture the browser keeps is taken from its cache: nothing comes over the network.)
        pictures = [f for f in fetched if "/img/" in f[0] and f[3] > 0]
        way["screen pictures fetched"] = len(pictures)
        if pictures:
            way["screen pictures in"] = max(f[2] for f in pictures) - up
            way["screen pictures KB"] = sum(f[3] for f in pictures) / 1024
        # When each document came into the reader's frame, by the frame's own clock (the page
        # hears its 'ready' only once its own work lets it).
        came = [at for at in (self.r.frame("return window.__qbDocuments || [];") or []) if at >= up]
        for n, at in enumerate(came):
            way[f"document {n + 1} in the frame"] = at - up
        title = self.r.first_paint(True, up, lambda text: THREAD in text and not text.startswith("post:"))
        if title is not None:
            way["title painted"] = title - up
        way["posts painted"] = painted - up
        return way

    def turn(self, page):
        network_events(self.r.driver)
        cpu_before = cpu_seconds(self.program.process.pid)
        self.r.shows_its_document()
        self.watch()
        self.r.page("__qb.readies = 0;")
        shown = self.r.frame_state()[0]
        self.r.walk.tap_link("http://next")
        up_seen = time.time()
        # (The next page's posts, or its loading page when they are late.)
        self.r.shown_on_the_page(f"the reader never showed page {page + 1}", lambda state: state[0] != shown)
        wait_until(f"the reader never showed page {page + 1}",
                   lambda: (self.r.pages() or (0,))[0] == page + 1, timeout=30)
        up = self.lifted()
        shown = wait_until("the next page's posts were never painted", lambda: self.r.posts_painted(up),
                           timeout=10)
        ms = shown - up
        events = self.list_rests()
        cpu_ms = (cpu_seconds(self.program.process.pid) - cpu_before) * 1000
        # The frame's own traffic (its pictures) is not in the page's log: read in it.
        frame_bytes = self.r.frame("return performance.getEntriesByType('resource').reduce("
                                   "function (sum, r) { return sum + r.transferSize; }, 0);") or 0
        self.r.frame("performance.clearResourceTimings();")
        total = received_bytes(events) + frame_bytes
        self.figures["turn"].append(ms)
        self.figures["turn bytes"].append(total)
        self.figures["turn CPU"].append(cpu_ms)
        self.figures["turn CPU per 100 KB"].append(cpu_ms * KB_100 / SITE_PAGE_BYTES)
        documents = self.r.page("return __qb.readies;")
        self.figures["turn documents"].append(documents)
        self.log(f"turn to page {page + 1}: its posts painted {ms:.0f} ms after the click "
                 f"(seen from here {1000 * (time.time() - up_seen):.0f} ms later), {total} bytes, "
                 f"qimu's CPU {cpu_ms:.0f} ms, {documents} document(s) in the reader's frame")

    def tap(self):
        self.watch()
        before = self.r.page("__qb.tap = 0; __qb.change = 0; __qb.tapping = true;"
                             "return (__qb.before = __qb.bars());")
        self.r.walk.tap_post_text(POST_TEXT)
        times = wait_until("the tap changed nothing on the screen", lambda: self.r.page(
            "return __qb.change ? [__qb.tap, __qb.change] : null;"), timeout=10)
        ms = times[1] - times[0] - SINGLE_TAP_DELAY_MS
        self.figures["tap"].append(ms)
        self.log(f"tap: the bars {'went' if before else 'came'} {ms:.0f} ms after the app's delay")
        # The bars as they were, so that every round goes alike.
        self.r.page("__qb.tapping = false;")
        self.r.walk.tap_post_text(POST_TEXT)
        wait_until("the second tap changed nothing", lambda: self.r.page(
            "return __qb.bars();") == before, timeout=10)

    def close_thread(self):
        for attempt in range(2):
            self.r.shows_its_document()
            self.r.walk.tap_link("http://back")
            try:
                wait_until("the reader did not close", lambda: not self.r.s.views("KWWebView"), timeout=10)
                return
            except AssertionError:
                # Said, and tapped once more: a tap on a document the frame is just giving up
                # for the view's next one is dropped.
                self.log("close: the back link's tap was lost; tapping again")
                if attempt:
                    raise

    def flick(self):
        """A quick drag up the list from its middle, and the glide after it."""
        from selenium.webdriver.common.action_chains import ActionChains
        table = self.r.s.find("UITableView")
        self.list_rests()
        top = self.r.page("var t = arguments[0].querySelector('.v[data-class$=\"Cell\"]');"
                          "return t ? t.getBoundingClientRect().top : null;", table)
        chain = ActionChains(self.r.driver, duration=20)
        chain.move_to_element(table).click_and_hold()
        for _ in range(6):
            chain.move_by_offset(0, -40)
        chain.release().perform()
        events = self.list_rests()
        total = received_bytes(events)
        moved = self.r.page("var t = arguments[0].querySelector('.v[data-class$=\"Cell\"]');"
                            "return t ? t.getBoundingClientRect().top : null;", table)
        self.figures["flick bytes"].append(total)
        self.log(f"flick: {total} bytes until the list rested"
                 + (f" (its first row moved {top - moved:.0f} px)" if top is not None and moved is not None else ""))
        # Back to the top for the next round: the status bar's tap is the platform's; a drag
        # down is as good.
        chain = ActionChains(self.r.driver, duration=20)
        chain.move_to_element(table).click_and_hold()
        for _ in range(6):
            chain.move_by_offset(0, 40)
        chain.release().perform()
        self.list_rests()

    def idle_cpu(self, seconds):
        pid = self.program.process.pid
        before = cpu_seconds(pid)
        time.sleep(seconds)
        share = (cpu_seconds(pid) - before) / seconds * 100
        self.log(f"idle: {share:.3f} % CPU over {seconds:.0f} s")
        return share

    def back_to_first(self):
        """Right swipes across the reader's page back to its first page: a swipe that turns no
        page back fails the run, with what the frame made of it (the walk acts once)."""
        while True:
            now = wait_until("the reader shows no page", self.r.pages, timeout=30)
            if now[0] == 1:
                return
            self.r.shows_its_document()
            self.watch()
            self.r.page("__qb.drag = 'the frame told nothing of the drag';")
            self.r.swipe_right()
            try:
                wait_until("", lambda: (self.r.pages() or (0,))[0] == now[0] - 1, timeout=10)
            except AssertionError:
                raise AssertionError(f"a right swipe on page {now[0]} turned no page back: "
                                     f"{self.r.page('return __qb.drag;')}; the reader shows {self.r.pages()}")


def cold_start(qimu, driver, log):
    """qimu started in a fresh home, to the first paint of the home tab's hot threads on a
    page opened at its address as soon as it prints it (ms)."""
    home, env = temporary_home("qimu-display-bench-cold-")
    started = time.time() * 1000
    program = Program([qimu], env)
    try:
        address = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        driver.get(address)
        shown = wait_until(f"the home tab never showed {HOME_TEXT}", lambda: Reader(driver).first_paint(
            False, started, lambda text: HOME_TEXT in text), timeout=60)
    finally:
        program.stop()
        shutil.rmtree(home, ignore_errors=True)
    log(f"cold start: {HOME_TEXT} painted {shown - started:.0f} ms after qimu started")
    return shown - started


def spread(values, unit=""):
    values = [v for v in values if v == v]
    if not values:
        return "(none)"
    return f"{median(values):.0f}{unit} ({min(values):.0f}-{max(values):.0f})"


class Busy:
    """`count` processes that keep a core each busy until stopped: a heavy load beside qimu
    and the browser."""

    def __init__(self, count):
        import subprocess
        self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                          for _ in range(count)]

    def stop(self):
        for process in self.processes:
            process.terminate()
        for process in self.processes:
            process.wait()
        self.processes = []


def print_opens(load, rounds, heavy):
    """The opens of the rounds at one load: to the posts, less the reader's wait, to the
    title, whether the title was painted before the posts, and each as a ratio to the round's
    turn."""
    if not rounds:
        return
    what = {"first": "the session's first open",
            "light": "later opens at the machine's own load",
            "heavy": f"later opens beside {heavy} busy processes"}[load]
    loads = [r["load average"] for r in rounds]
    print(f"  {what} (load {min(loads):.1f}-{max(loads):.1f}, {len(rounds)} round(s)):")

    def ratio(key, less=0):
        values = [(r[key] - less) / r["turn"] for r in rounds if r[key] == r[key]]
        return f"{median(values):.2f}x a turn" if values else "(none)"
    print(f"    tap to its posts painted: {spread([r['open'] for r in rounds], ' ms')}, {ratio('open')}; "
          f"less the reader's {READER_WAIT_MS} ms wait "
          f"{spread([r['open'] - READER_WAIT_MS for r in rounds], ' ms')}, {ratio('open', READER_WAIT_MS)}")
    titled = [r for r in rounds if r["open title"] == r["open title"]]
    before = sum(1 for r in titled if r["open title"] < r["open"])
    print(f"    to the thread's title (the reader's template) painted: "
          f"{spread([r['open title'] for r in rounds], ' ms')}, {ratio('open title')}; painted before "
          f"the posts in {before} of {len(rounds)} round(s)")
    print(f"    to the posts painted in the frame that stays: {spread([r['open kept'] for r in rounds], ' ms')}, "
          f"{ratio('open kept')}")


def print_first_open_way(rounds):
    """Where the session's first open spends its time, beside the later opens at the machine's
    own load (medians), in ms after the tap."""
    first = [r["open way"] for r in rounds if r["load"] == "first"]
    later = [r["open way"] for r in rounds if r["load"] == "light"]
    if not first:
        return
    names = list(first[0]) + [n for way in later for n in way if n not in first[0]]
    names = list(dict.fromkeys(names))
    print("  where the first open's time goes (after the tap; later opens at the machine's own load "
          "beside it):")
    for name in names:
        mine = first[0].get(name)
        others = [way[name] for way in later if name in way]
        print(f"    {name}: {'-' if mine is None else f'{mine:.0f}'}"
              + (f" (later {spread(others)})" if others else ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--rounds", type=int, default=9,
                        help="rounds of open, tap, turns: the first (the session's first open) "
                             "apart, then light and heavy load in turn")
    parser.add_argument("--heavy", type=int, default=os.cpu_count(),
                        help="busy processes run beside the heavy rounds (0: no heavy rounds)")
    parser.add_argument("--cold-starts", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=20)
    parser.add_argument("--memory-turns", type=int, default=100)
    args = parser.parse_args()
    chromium, driver_path = selenium_or_skip()

    started = time.time()
    home, env = temporary_home("qimu-display-bench-")
    driver = None
    program = None
    failed = False
    browser_hung = False

    def log(text):
        print(f"({time.time() - started:6.1f} s) {text}", flush=True)

    try:
        driver = open_browser(chromium, driver_path, home)
        colds = [cold_start(args.qimu, driver, log) for _ in range(args.cold_starts)]
        program = Program([args.qimu], env)
        address = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        driver.get(address)
        reader = Reader(driver)
        bench = Bench(reader, program, log)
        bench.figures["cold start"] = colds
        bench.to_board()
        rounds = []
        for n in range(args.rounds):
            # The first round is the session's first open; then light and heavy load in turn.
            load = "first" if n == 0 else "heavy" if n % 2 and args.heavy > 0 else "light"
            busy = Busy(args.heavy if load == "heavy" else 0)
            try:
                first = len(bench.figures["turn"])
                bench.open_thread()
                bench.tap()
                for page in range(1, PAGES):
                    bench.turn(page)
                turn = median(bench.figures["turn"][first:])
                turn_bytes = median(bench.figures["turn bytes"][first:])
                load_average = os.getloadavg()[0]
            finally:
                busy.stop()
            bench.back_to_first()
            bench.close_thread()
            bench.flick()
            opened = bench.figures["open"][-1]
            titled = bench.figures["open title"][-1]
            log(f"round {len(rounds) + 1} ({load} load, {load_average:.1f}): open {opened:.0f} ms, less the "
                f"reader's {READER_WAIT_MS} ms wait {opened - READER_WAIT_MS:.0f} ms, title {titled:.0f} ms, "
                f"turn {turn:.0f} ms; open less the wait {(opened - READER_WAIT_MS) / turn:.2f}x the turn")
            rounds.append({"load": load, "load average": load_average, "turn": turn, "open": opened,
                           "open title": titled,
                           "open kept": (bench.figures["open kept"] or [float("nan")])[-1],
                           "open documents": bench.figures["open documents"][-1],
                           "open way": bench.figures["open way"][-1],
                           "tap": bench.figures["tap"][-1],
                           "flick": bench.figures["flick bytes"][-1] / turn_bytes})
        # Idle with the reader open, then memory over many turns.
        bench.open_thread()
        bench.list_rests()
        idle = bench.idle_cpu(args.idle_seconds)
        pid = program.process.pid
        rss_before = resident_mb(pid)
        page = 1
        for _ in range(args.memory_turns):
            if page < PAGES:
                reader.shows_its_document()
                reader.walk.tap_link("http://next")
                wait_until(f"the reader never showed page {page + 1}",
                           lambda: (reader.pages() or (0,))[0] == page + 1, timeout=30)
                page += 1
            else:
                bench.back_to_first()
                page = 1
        bench.list_rests()
        rss_after = resident_mb(pid)
        log(f"memory: {rss_before:.1f} MB before {args.memory_turns} turns, {rss_after:.1f} MB after")

        turn = median(bench.figures["turn"])
        turn_cpu = median(bench.figures["turn CPU"])
        f = bench.figures
        print(f"\nMedians (least-most) of {args.rounds} rounds on the sample site; the ratios are "
              "medians of each round's figure over its own page turn:", flush=True)
        print(f"  page turn (next-page click to the next page's posts painted): {spread(f['turn'], ' ms')}")
        for load in ("first", "light", "heavy"):
            print_opens(load, [r for r in rounds if r["load"] == load], args.heavy)
        print_first_open_way(rounds)
        twos = sum(1 for r in rounds if r["open documents"] == 2)
        print(f"  documents the reader's frame shows per open: "
              f"{spread([r['open documents'] for r in rounds])}; two (its template, then its posts) in "
              f"{twos} of {len(rounds)} opens")
        print(f"  tap to the bars' change, less the app's {SINGLE_TAP_DELAY_MS} ms: {spread(f['tap'], ' ms')}, "
              f"{median([r['tap'] / r['turn'] for r in rounds]):.2f}x a turn")
        print(f"  cold start to {HOME_TEXT} painted: {spread(f['cold start'], ' ms')}, "
              f"{median(f['cold start']) / turn:.2f}x a turn (medians)")
        ones = sum(1 for d in f["turn documents"] if d == 1)
        print(f"  documents the reader's frame shows per turn: {spread(f['turn documents'])}; one in "
              f"{ones} of {len(f['turn documents'])} turns")
        print(f"  bytes per turn: {spread(f['turn bytes'])}; per list flick: {spread(f['flick bytes'])}, "
              f"{median([r['flick'] for r in rounds]):.2f}x a turn's")
        print(f"  qimu's CPU per turn: {spread(f['turn CPU'], ' ms')}, per 100 KB of the site's page turned: "
              f"{spread(f['turn CPU per 100 KB'], ' ms')}; idle with the reader shown: "
              f"{idle:.3f} % of a core over {args.idle_seconds:.0f} s ({idle * 10:.2f} ms a second, "
              f"{idle * 10 / turn_cpu:.4f}x a turn's CPU)")
        print(f"  qimu's resident memory over {args.memory_turns} turns: {rss_before:.1f} -> "
              f"{rss_after:.1f} MB", flush=True)
    except Exception as error:
        failed = True
        browser_hung = hung(error)
        print(f"FAILED: {type(error).__name__}: {error}", flush=True)
    finally:
        if driver is not None:
            close_display(driver, browser_hung)
        if program is not None:
            program.stop()
        shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
