#!/usr/bin/env python3
"""The display's page as a person expects it, in headless Chromium at one window size:
- the screen fits the window with no scroll bars (without the phone's frame in a narrow
  window, in it in a wide one), a resize fits it again;
- a mouse drag over a post's text selects it, the application's edit menu shows over it, and
  its 拷贝 puts the text on the person's clipboard; what the person pastes reaches the
  application's pasteboard; a mouse drag over a label's text selects it without tapping;
- the browser's back button leaves the reader as the application's back does, forward
  brings nothing back;
- the brightness the reader's tool panel sets dims the screen;
- the tab frozen and resumed, or left and come back to, sends the application to the
  background and back (the log says so);
- when qimu stops the page says so at once, and a qimu restarted on the same home is found
  again by the open tab.
One qimu process at a time (`qimu --thread` on the bundled sample site), one browser session;
screenshots in the given folder. Exits 77 (skipped) when Chromium or its driver is missing."""
import argparse
import os
import sys
import time

from display_session import (Program, end_walk, open_display, report_failure, selenium_or_skip,
                             temporary_home, wait_until)
from screen_driver import ReaderScreen

THREAD = "http://bbs.example.com/10010001.html"

_FITS = """
var s = document.getElementById('screen').getBoundingClientRect();
var d = document.documentElement;
return {scrollW: d.scrollWidth, scrollH: d.scrollHeight, w: innerWidth, h: innerHeight,
        left: s.left, top: s.top, right: s.right, bottom: s.bottom,
        framed: document.body.classList.contains('framed')};
"""


def check_fits(screen, where):
    """The whole screen within the window, no scroll bars; edge to edge when narrow."""
    def fits():
        f = screen.script(_FITS)
        ok = (f["scrollW"] <= f["w"] and f["scrollH"] <= f["h"] and f["left"] >= -0.5 and
              f["top"] >= -0.5 and f["right"] <= f["w"] + 0.5 and f["bottom"] <= f["h"] + 0.5)
        if ok and not f["framed"]:
            # No frame: the screen at its own size reaches within 10 px of the window's sides,
            # or, made smaller, fills its width or its height.
            ok = f["left"] <= 10 and f["right"] >= f["w"] - 10 or \
                abs(f["bottom"] - f["top"] - f["h"]) < 1
        return f if ok else None
    return wait_until(f"the screen does not fit the window {where}", fits, timeout=5)


def resize_inner(driver, width, height):
    """Sizes the window so that the page gets `width` x `height` (the browser's own bars and
    its least window width aside)."""
    for _ in range(2):
        w, h, ow, oh = driver.execute_script("return [innerWidth, innerHeight, outerWidth, outerHeight];")
        if (w, h) == (width, height):
            return
        driver.set_window_size(ow + width - w, oh + height - h)


def tap_screen_at(screen, x, y):
    """A click at (x, y) in the phone's screen points."""
    element = screen.driver.find_element(screen.By.ID, "screen")
    width, height = screen.script("var r = arguments[0].getBoundingClientRect(); return [r.width, r.height];",
                                  element)
    scale = width / screen.script("return arguments[0].offsetWidth;", element)
    screen.ActionChains(screen.driver).move_to_element_with_offset(
        element, int(x * scale - width / 2), int(y * scale - height / 2)).click().perform()


def log_says(home, text, timeout=10):
    path = os.path.join(home, "Library", "Logs", "qimu.log")

    def said():
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return text in f.read()
        except OSError:
            return False
    wait_until(f"the log never said {text!r}", said, timeout)


def drag_in_frame(screen, css, dx, dy, seconds):
    """A mouse drag from the middle of the first element at `css` in the web view's page."""
    driver = screen.driver
    from selenium.webdriver.common.by import By
    driver.switch_to.default_content()
    driver.switch_to.frame(driver.find_elements(By.CSS_SELECTOR, screen._WEB_FRAME)[0])
    try:
        element = driver.find_element(By.CSS_SELECTOR, css)
        chain = screen.ActionChains(driver, duration=int(seconds * 1000 / 5))
        chain.move_to_element(element).click_and_hold()
        for _ in range(5):
            chain.move_by_offset(dx // 5, dy // 5)
        chain.release().perform()
    finally:
        driver.switch_to.default_content()


def walk(driver, screen, program_start, home, size, log):
    width, height = size
    frame_text = lambda: screen.frame_text() or ""
    wait_until("the reader never showed the thread", lambda: "10010001" in frame_text()
               or len(frame_text()) > 50, timeout=40)
    fitted = check_fits(screen, f"at {width}x{height}")
    assert fitted["framed"] == (width >= 1000), f"the phone's frame at {width}: {fitted}"
    screen.screenshot("1-fits")
    log(f"the screen fits {width}x{height} with no scroll bars ({'framed' if fitted['framed'] else 'no frame'})")

    # A resize fits it again.
    other = (1000, 600) if width < 600 else (360, 640)
    resize_inner(driver, *other)
    inner = screen.script("return [innerWidth, innerHeight];")
    check_fits(screen, f"after a resize to {inner}")
    resize_inner(driver, width, height)
    check_fits(screen, "after the resize back")
    log("a resize fits the screen again")

    # Copy: the clipboard may be read and written by the page.
    origin = screen.script("return location.origin;")
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    depth = lambda: screen.script("return document.getElementById('screen').dataset.depth;")
    assert depth() == "1", f"the reader is one screen in: depth {depth()}"

    # A slow mouse drag over the first post's text selects it; the edit menu shows over it.
    drag_in_frame(screen, ".post, p, td, div", 120, 24, 1.0)
    selected = wait_until("the drag selected nothing in the post", lambda: screen.frame_eval(
        "String(getSelection())"), timeout=5)
    menu = wait_until("the edit menu did not show", lambda: screen.script(
        "var b = document.querySelectorAll('.menu button'); return b.length ? "
        "Array.prototype.map.call(b, function (x) { return x.textContent; }) : null;"))
    screen.screenshot("2-selection-menu")
    log(f"a mouse drag selects {selected[:20]!r} in the post and the edit menu shows {menu}")
    assert "拷贝" in menu, f"no 拷贝 in the menu {menu}"
    screen.tap_found(lambda: screen.script(
        "return Array.prototype.filter.call(document.querySelectorAll("
        "'.menu button'), function (b) { return b.textContent === '拷贝'; })[0];"),
        "the menu's 拷贝")
    read_clipboard = ("var done = arguments[arguments.length - 1];"
                      "navigator.clipboard.readText().then(done, function (e) { done('!' + e); });")
    bare = lambda text: "".join(text.split())

    def clipboard_holds_selection():
        text = driver.execute_async_script(read_clipboard)
        return text if text and not text.startswith("!") and bare(text) and \
            bare(text) in bare(selected) else None
    copied = wait_until("拷贝 did not reach the clipboard", clipboard_holds_selection, timeout=10)
    log(f"拷贝 puts {copied[:20]!r} on the person's clipboard")

    # What the person pastes reaches the application's pasteboard.
    driver.execute_async_script("var done = arguments[arguments.length - 1];"
                                "navigator.clipboard.writeText('从浏览器粘贴').then(done, done);")
    from selenium.webdriver.common.keys import Keys
    # (The keys go to the page itself, not to the post's frame the drag was in.)
    screen.script("if (document.activeElement) document.activeElement.blur(); window.focus();")
    screen.ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    wait_until("the paste did not reach the application's pasteboard", lambda: screen.script(
        "return document.getElementById('screen').dataset.pastetext;") == "从浏览器粘贴", timeout=10)
    log("a paste on the page reaches the application's pasteboard")

    # The brightness slider of the reader's tool panel (the bottom bar's last button) dims
    # the screen.
    def tool_panel():
        return screen.script(
            "var p = document.querySelector('.v[data-class=\"ThreadToolBar\"]');"
            "return p && p.querySelector('.v[data-class=\"UIScrollView\"]');")

    screen.open_tool_panel()
    strip = wait_until("the tool panel shows no strip of options", tool_panel)
    screen.screenshot("3-tool-panel")

    def slider_shown():
        # The strip is turned sideways with the wheel until the slider is in it.
        found = screen.script(
            "var s = document.querySelector('.v[data-class=\"ThreadToolBar\"] .v[data-class=\"UISlider\"]');"
            "var strip = arguments[0].getBoundingClientRect(), r = s && s.getBoundingClientRect();"
            "return r && r.left >= strip.left - 1 && r.right <= strip.right + 1 ? s : null;", strip)
        if not found:
            screen.ActionChains(driver).scroll_from_origin(
                screen.ScrollOrigin.from_element(strip), 300, 0).perform()
        return found
    slider = wait_until("the brightness slider never came into the panel", slider_shown,
                        timeout=15, step=0.2)
    slider_width = screen.script("return arguments[0].getBoundingClientRect().width;", slider)
    chain = screen.ActionChains(driver, duration=50).move_to_element(slider).click_and_hold()
    for _ in range(4):
        chain.move_by_offset(-int(slider_width / 8), 0)
    chain.move_by_offset(-int(slider_width / 4), 0).release().perform()
    dimmed = wait_until("the screen did not dim", lambda: (lambda o: o if o > 0.3 else None)(float(
        screen.script("return getComputedStyle(document.getElementById('dim')).opacity;"))), timeout=10)
    screen.screenshot("4-dimmed")
    brightness = screen.script("return document.getElementById('screen').dataset.brightness;")
    log(f"the tool panel's brightness slider dims the screen (brightness {brightness}, "
        f"overlay {dimmed})")
    # A touch outside closes the panel.
    tap_screen_at(screen, 187, 200)
    wait_until("the tool panel did not close", lambda: not screen.views("ThreadToolBar"), timeout=10)

    # The browser's back button leaves the reader; forward brings nothing back.
    driver.back()
    wait_until("back did not leave the reader", lambda: depth() == "0", timeout=15)
    screen.wait_for_text("版块", timeout=15)
    tab_bar = screen.find("UITabBar", timeout=10)
    bottom = screen.script("return arguments[0].getBoundingClientRect().bottom;", tab_bar)
    assert bottom <= screen.script("return innerHeight;") + 0.5, "the tab bar is below the fold"
    wait_until("the reader never left the screen", lambda: not screen.views("KWWebView"), timeout=10)
    # Forward is undone by the page: the browser goes forward, and back again.
    screen.script("window.qimuPops = 0;"
                  "addEventListener('popstate', function () { window.qimuPops++; });")
    driver.forward()
    wait_until("the page did not undo the browser's forward",
               lambda: screen.script("return window.qimuPops >= 2 && history.state.at === 0;"),
               timeout=5)
    wait_until("forward changed the application", lambda: depth() == "0", timeout=5)
    assert not screen.views("KWWebView"), "forward brought the reader back"
    screen.screenshot("5-back-home")
    log("the browser's back button leaves the reader; forward brings nothing back; the tab bar shows")

    # A mouse drag over a label's text selects it, and taps nothing.
    label = screen.find("UILabel", "家常红烧肉怎么做才不腻", timeout=15)
    label_width = screen.script("return arguments[0].getBoundingClientRect().width;", label)
    screen.ActionChains(driver, duration=100).move_to_element_with_offset(
        label, int(-label_width / 2 + 4), 0).click_and_hold().move_by_offset(10, 0) \
        .move_by_offset(30, 0).release().perform()
    wait_until("the drag over a label selected nothing", lambda: screen.script(
        "return String(getSelection());"), timeout=5)
    assert depth() == "0"
    log("a mouse drag over a label's text selects it")

    # The tab frozen and resumed; left and come back to.
    driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"})
    log_says(home, "the application enters the background")
    driver.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})
    # Resumed, the tab is still hidden until the person comes back to it.
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.close()
    driver.switch_to.window(first)
    log_says(home, "the application enters the foreground")
    address = driver.current_url
    driver.get("about:blank")
    log_says(home, "the last shown page was closed")
    driver.get(address)
    screen.wait_for_text("版块", timeout=15)
    log("the tab frozen, resumed, closed and opened again drive the application's life cycle")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--size", required=True, help="WIDTHxHEIGHT of the window")
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    shots = os.path.join(args.screenshots, args.size)
    os.makedirs(shots, exist_ok=True)

    chromium, driver_path = selenium_or_skip()
    started = time.time()
    home, env = temporary_home("qimu-person-page-")
    command = [args.qimu, "--thread", THREAD]
    program = Program(command, env)
    driver = None
    failed = False
    browser_hung = False

    def log(text):
        print(f"ok ({time.time() - started:.1f} s): {text}", flush=True)

    try:
        address = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        # The window's outer size: the page's own room is what the check measures.
        driver = open_display(chromium, driver_path, address, home, size=f"{width},{height}")
        resize_inner(driver, width, height)
        screen = ReaderScreen(driver, shots)
        walk(driver, screen, started, home, (driver.execute_script("return innerWidth;"),
                                            driver.execute_script("return innerHeight;")), log)

        # qimu stops: the page says so at once; restarted on the same home, it is found again.
        program.stop()
        banner = wait_until("the page did not say that qimu stopped", lambda: screen.script(
            "var g = document.getElementById('gone');"
            "return g.offsetParent !== null || getComputedStyle(g).display !== 'none' ? g.textContent : null;"),
            timeout=10)
        assert "qimu 已停止" in banner and "qimu has stopped" in banner, banner
        screen.screenshot("6-stopped")
        log(f"the page says at once: {banner!r}")
        program = Program([args.qimu], env)
        again = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        assert again == address, f"the restart moved the address: {address} -> {again}"
        wait_until("the open tab did not find the restarted qimu", lambda: screen.script(
            "return getComputedStyle(document.getElementById('gone')).display === 'none' && "
            "!!document.querySelector('.v[data-class=\"UITabBar\"]');"), timeout=30)
        screen.wait_for_text("版块", timeout=15)
        screen.screenshot("7-reconnected")
        log("qimu restarted on the same home: the open tab reconnects by itself")
    except Exception as error:  # every failed step fails the check
        failed = True
        browser_hung = report_failure(error, driver, shots)
    finally:
        failed = not end_walk(driver, browser_hung, program, home) or failed
    print(f"the check at {args.size} took {time.time() - started:.1f} s", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
