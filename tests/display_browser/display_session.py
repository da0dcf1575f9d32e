"""What the display's browser tests share: a program that serves its windows through the
display (its printed lines read as they come), and headless Chromium driven by Debian's
chromium-driver. A test that cannot run here exits 77 (skipped), saying why."""
import importlib.util
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
# The longest a single browser command may take: a command the driver never answers (it does
# happen, e.g. when a click lands in a frame that goes away under it) fails the test with
# BrowserHung in this time instead of holding it until the test runner gives up.
COMMAND_SECONDS = 30


class BrowserHung(AssertionError):
    pass


def skip(why):
    print(f"SKIPPED: the browser test did not run: {why}", flush=True)
    sys.exit(SKIP)


def selenium_or_skip():
    """Chromium, its driver and python3-selenium, or the test is skipped."""
    chromium = shutil.which("chromium") or shutil.which("chromium-headless-shell")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        skip("Chromium or chromedriver is not installed (scripts/install-deps installs them)")
    if importlib.util.find_spec("selenium") is None:
        skip("python3-selenium is not installed (scripts/install-deps installs it)")
    return chromium, driver_path


class Program:
    """A program run with its standard output read line by line as it comes."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, env=env)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def wait_for(self, prefix, timeout=20):
        """The first line (seen so far or to come) that begins with `prefix`."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for line in self.seen:
                if line.startswith(prefix):
                    return line
            try:
                line = self.lines.get(timeout=max(0.05, deadline - time.time()))
            except queue.Empty:
                break
            if line is None:
                raise AssertionError(f"the program ended before it printed {prefix!r}")
            self.seen.append(line)
        raise AssertionError(f"the program never printed {prefix!r}; it printed {self.seen}")

    def drain(self):
        """Everything printed so far."""
        while not self.lines.empty():
            line = self.lines.get()
            if line is not None:
                self.seen.append(line)
        return self.seen

    def stop(self):
        """Stops the program as Ctrl-C would; its exit status ("killed" when it would not end)."""
        self.process.terminate()
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "killed"


def open_display(chromium, driver_path, address, home, size="520,900"):
    """Headless Chromium showing the display's address."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.remote.remote_connection import RemoteConnection

    RemoteConnection.set_timeout(COMMAND_SECONDS)

    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    # The browser resolves no host name: the display is on 127.0.0.1, and a tab the
    # application opens elsewhere (the system browser's address) stays off the network.
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 f"--window-size={size}", f"--user-data-dir={home}/chromium",
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.set_page_load_timeout(30)
    driver.get(address)
    return driver


def hung(error):
    """Whether `error` is a browser command that got no answer in COMMAND_SECONDS."""
    import socket
    from urllib3.exceptions import MaxRetryError, TimeoutError as Urllib3Timeout
    return isinstance(error, (BrowserHung, socket.timeout, TimeoutError, Urllib3Timeout)) or (
        isinstance(error, MaxRetryError) and isinstance(error.reason, Urllib3Timeout))


def close_display(driver, browser_hung):
    """Ends the browser session; a hung driver is stopped without asking it."""
    if browser_hung:
        driver.service.stop()
    else:
        driver.quit()


def print_browser_log(driver):
    try:
        for entry in driver.get_log("browser"):
            print(f"browser: {entry}", flush=True)
    except Exception:
        pass


def wait_until(what, check, timeout=10, step=0.05):
    """Polls `check` until it answers something true, which is returned; fails saying `what`
    with the last answer when it never does."""
    deadline = time.time() + timeout
    answer = None
    while True:
        answer = check()
        if answer:
            return answer
        if time.time() > deadline:
            raise AssertionError(f"{what} (last seen: {answer!r})")
        time.sleep(step)


def temporary_home(prefix):
    """A fresh application home, and the environment that points the program at it."""
    home = tempfile.mkdtemp(prefix=prefix)
    return home, dict(os.environ, QIMU_HOME=home)


def report_failure(error, driver, screenshots, detail=None):
    """Says why a walk failed (and `detail`, when given) and, while the browser still answers,
    prints its console and saves the screen as failed.png. Answers whether the browser hung."""
    browser_hung = hung(error)
    if browser_hung:
        print(f"FAILED: the browser did not answer a command within {COMMAND_SECONDS} s "
              f"({type(error).__name__}: {error})", flush=True)
    else:
        print(f"FAILED: {error}", flush=True)
    if detail:
        print(detail, flush=True)
    if driver is not None and not browser_hung:
        print_browser_log(driver)
        try:
            driver.switch_to.default_content()
            driver.save_screenshot(os.path.join(screenshots, "failed.png"))
        except Exception:  # the screen at a failure is a help, not a check
            pass
    return browser_hung


def end_walk(driver, browser_hung, program, home, ok_codes=(0,)):
    """Closes the browser, stops the program and removes its home. False (said) when the
    program ended with a code not in `ok_codes`."""
    if driver is not None:
        close_display(driver, browser_hung)
    code = program.stop()
    shutil.rmtree(home, ignore_errors=True)
    if code not in ok_codes:
        print(f"FAILED: the program ended with {code}", flush=True)
        return False
    return True


def run_walk(walk, command, screenshots, home_prefix, env=None, ready_lines=(), ok_codes=(0,),
             what="walk"):
    """Runs a person's walk through the display: the program `command` in a fresh home (with
    `env` added), once it printed each of `ready_lines` and its address, headless Chromium on
    the display, then walk(driver, home, log). Any failure of the walk, a browser that stops
    answering or the program ending with a code not in `ok_codes` fails it; the screen at a
    failure is saved as failed.png. Returns the exit code (0 passed, 1 failed); exits 77 when
    Chromium or its driver is not installed."""
    chromium, driver_path = selenium_or_skip()
    started = time.time()
    home, environment = temporary_home(home_prefix)
    environment.update(env or {})
    os.makedirs(screenshots, exist_ok=True)
    program = Program(list(command), environment)
    driver = None
    failed = False
    browser_hung = False

    def log(text):
        print(f"ok ({time.time() - started:.1f} s): {text}", flush=True)

    try:
        for line in ready_lines:
            program.wait_for(line, timeout=60)
        address = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        driver = open_display(chromium, driver_path, address, home)
        walk(driver, home, log)
    except Exception as error:  # every failed step fails the walk
        failed = True
        browser_hung = report_failure(error, driver, screenshots)
    finally:
        failed = not end_walk(driver, browser_hung, program, home, ok_codes) or failed
    print(f"the {what} took {time.time() - started:.1f} s", flush=True)
    return 1 if failed else 0


def run_phone_walk_with_restart(before, after, qimu, screenshots, home_prefix, env=None,
                                size=(390, 844), what="walk"):
    """Runs a person's walk at a phone's page (`size` CSS pixels) that outlives a restart:
    `qimu` in a fresh home (with `env` added), headless Chromium on the display, before(driver
    and the time it started); then qimu is stopped and started again on the same home (the
    display keeps its address and the page reconnects by itself) and, once the page found it,
    after() runs in the same browser session. A failure says where in the walks' own files it happened and saves the
    screen as failed.png. Returns the exit code (0 passed, 1 failed); exits 77 when Chromium or
    its driver is not installed."""
    import traceback
    chromium, driver_path = selenium_or_skip()
    started = time.time()
    home, environment = temporary_home(home_prefix)
    environment.update(env or {})
    os.makedirs(screenshots, exist_ok=True)
    program = Program([qimu], environment)
    driver = None
    failed = False
    browser_hung = False
    try:
        address = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        driver = open_display(chromium, driver_path, address, home)
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": size[0], "height": size[1], "deviceScaleFactor": 1,
                                "mobile": False})
        driver.refresh()
        before(driver, started)
        code = program.stop()
        if code not in (0, -15):
            raise AssertionError(f"qimu ended with {code} when stopped")
        # The page says at once that qimu stopped (what it shows until then is qimu's last).
        wait_until("the page never said that qimu stopped", lambda: driver.execute_script(
            "return getComputedStyle(document.getElementById('gone')).display !== 'none';"),
            timeout=30)
        program = Program([qimu], environment)
        again = program.wait_for("qimu: the application is at ", timeout=60).rsplit(" ", 1)[1]
        if again != address:
            raise AssertionError(f"the restarted qimu serves {again}, not {address}")
        # The page finds the restarted qimu by itself.
        wait_until("the open tab did not find the restarted qimu", lambda: driver.execute_script(
            "return getComputedStyle(document.getElementById('gone')).display === 'none' && "
            "!!document.querySelector('.v[data-class=\"UITabBar\"]');"), timeout=60)
        after()
    except Exception as error:  # every failed step fails the walk
        failed = True
        here = os.path.dirname(os.path.abspath(__file__))
        where = [f for f in reversed(traceback.extract_tb(error.__traceback__))
                 if os.path.dirname(os.path.abspath(f.filename)) == here and f.filename != __file__]
        browser_hung = report_failure(
            error, driver, screenshots,
            "at " + " <- ".join(f"{os.path.basename(f.filename)} line {f.lineno} ({f.name})"
                                for f in where))
    finally:
        failed = not end_walk(driver, browser_hung, program, home, (0, -15)) or failed
    print(f"the {what} took {time.time() - started:.1f} s", flush=True)
    return 1 if failed else 0
