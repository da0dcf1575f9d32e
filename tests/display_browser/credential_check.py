#!/usr/bin/env python3
"""The display's credential stays with the display, in headless Chromium: two sessions run
side by side in one browser; another site on 127.0.0.1 that the browser visits meanwhile
receives no credential of either (no cookie, no referrer) and cannot lock a session out by
setting cookies of its own; a restarted program serves the same address and the open tab
finds it again. Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import http.server
import shutil
import sys
import threading

from display_session import (Program, open_display, print_browser_log, selenium_or_skip,
                             temporary_home, wait_until)


class OtherSite(http.server.ThreadingHTTPServer):
    """Another local web site: records every request; /clobber sets cookies named like the
    display's, for every path the display uses."""

    def __init__(self):
        self.requests = []
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site.requests.append((self.path, dict(self.headers)))
                self.send_response(200)
                if self.path == "/clobber":
                    for path in ("/", "/api"):
                        self.send_header("Set-Cookie", f"qimu_display=clobbered; Path={path}")
                self.send_header("Content-Type", "text/html")
                self.end_headers()
                self.wfile.write(b"<html><body>another site</body></html>")

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def address(self, path):
        return f"http://127.0.0.1:{self.server_address[1]}{path}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", required=True)
    args = parser.parse_args()

    chromium, driver_path = selenium_or_skip()
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By

    other = OtherSite()
    homes = [temporary_home("qimu-display-credential-") for _ in range(2)]
    programs = [Program([args.screen], env) for _, env in homes]
    driver = None
    failed = False
    try:
        addresses = [p.wait_for("qimu: the application is at ").rsplit(" ", 1)[1] for p in programs]
        tokens = [a.rstrip("/").rsplit("/", 1)[1] for a in addresses]
        driver = open_display(chromium, driver_path, addresses[0], homes[0][0])
        tabs = [driver.current_window_handle]
        driver.switch_to.new_window("tab")
        driver.get(addresses[1])
        tabs.append(driver.current_window_handle)

        def tap_button(tab, program, count):
            driver.switch_to.window(tab)
            wait_until("the page shows the screen", lambda: driver.execute_script(
                "return !!document.querySelector('.v[data-class=\"UIButton\"]')"))
            button = driver.find_element(By.CSS_SELECTOR, '.v[data-class="UIButton"]')
            ActionChains(driver).move_to_element(button).click().perform()
            program.wait_for(f"saw tap {count}")

        # Two sessions side by side.
        tap_button(tabs[1], programs[1], 1)
        tap_button(tabs[0], programs[0], 1)
        print("ok: two sessions run side by side in one browser", flush=True)

        # Another site on 127.0.0.1 hears nothing of them, and its cookies change nothing.
        driver.switch_to.window(tabs[1])
        driver.get(other.address("/clobber"))
        driver.get(other.address("/look"))
        wait_until("the other site saw the visits", lambda: len(other.requests) >= 2)
        for path, headers in other.requests:
            seen = path + " " + " ".join(f"{k}: {v}" for k, v in headers.items())
            for token in tokens:
                if token in seen:
                    raise AssertionError(f"another site received a display's token: {seen}")
        print(f"ok: another site on 127.0.0.1 received no credential ({len(other.requests)} requests)",
              flush=True)
        driver.get(addresses[1])
        tap_button(tabs[1], programs[1], 2)
        driver.switch_to.window(tabs[0])
        driver.refresh()
        tap_button(tabs[0], programs[0], 2)
        print("ok: the other site's cookies lock no session out", flush=True)

        # A restart keeps the address; the open tab finds the new run by itself (its page
        # loads again: the mark set on this one goes).
        driver.execute_script("window.qimuBeforeRestart = true;")
        if programs[0].stop() != 0:
            raise AssertionError("the first program did not stop cleanly")
        programs[0] = Program([args.screen], homes[0][1])
        again = programs[0].wait_for("qimu: the application is at ").rsplit(" ", 1)[1]
        if again != addresses[0]:
            raise AssertionError(f"the restarted display moved from {addresses[0]} to {again}")
        driver.switch_to.window(tabs[0])
        wait_until("the open tab loaded the new run's page", lambda: driver.execute_script(
            "return !window.qimuBeforeRestart && !!document.getElementById('screen')"), timeout=20)
        tap_button(tabs[0], programs[0], 1)
        print("ok: a restarted display keeps its address and the open tab reconnects", flush=True)
    except Exception as error:  # every failed step fails the test
        failed = True
        print(f"FAILED: {error}", flush=True)
        if driver is not None:
            print_browser_log(driver)
    finally:
        if driver is not None:
            driver.quit()
        for program in programs:
            if program.stop() != 0:
                failed = True
                print("FAILED: a screen program did not end cleanly", flush=True)
        other.shutdown()
        for home, _ in homes:
            shutil.rmtree(home, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
