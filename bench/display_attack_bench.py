#!/usr/bin/python3
"""What a local process (or a page of another origin) can do to the display, measured on one
or two `qimu` programs (a change and its baseline, run in turn, each on a fresh home):

  bodies   20 connections without the key each POST a 32 MiB body to a path ending in
           /api/file: qimu's peak memory before and after.
  crowd    2,050 idle connections and 50 sending their request's head a byte a second, none
           with the key: the person's open tab taps (its kept-alive connection), and a new tab
           loads the page (a new connection).
  handles  qimu started with a soft limit of 1,024 open files (and again with a hard one):
           1,100 idle connections (and 1,100 feeds with the key, which run it out of file
           handles); qimu's CPU over 3 s, and whether a new tab loads.
  media    a post with 40 videos of 15 MiB (from a site of this script's own on loopback) in
           headless Chromium: qimu's peak memory, and the time until every video of the post
           has its first frame's details or its error.

Not a test: run it by hand, e.g.
  /usr/bin/python3 bench/display_attack_bench.py --qimu build/release/app/qimu --baseline /tmp/qimu-before
(Debian's Python: the media check drives Chromium through python3-selenium.)"""
import argparse
import http.client
import http.server
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "..", "sample-site", "pages")
sys.path.insert(0, os.path.join(HERE, "..", "tests", "display_browser"))
sys.path.insert(0, HERE)
import display_load_bench as load  # noqa: E402

FILE_BYTES = 32 * 1024 * 1024
VIDEO_BYTES = 15 * 1024 * 1024
VIDEOS = 40


def raise_own_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


class Qimu:
    """A qimu program on a fresh home; `files` is (soft, hard) limits of open files."""

    def __init__(self, program, args=(), files=None):
        self.home = tempfile.TemporaryDirectory(prefix="qimu-attack-")
        env = dict(os.environ, QIMU_HOME=self.home.name, QIMU_ANALYTICS="off")

        def limit():
            if files:
                resource.setrlimit(resource.RLIMIT_NOFILE, files)
        self.process = subprocess.Popen([program, *args], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, preexec_fn=limit)
        for line in self.process.stdout:
            if line.startswith("qimu: the application is at "):
                self.address = line.rsplit(" ", 1)[1].strip()
                break
        else:
            raise SystemExit("qimu ended before it served the display")
        rest = self.address.split("//", 1)[1]
        self.port = int(rest.split("/", 1)[0].split(":")[1])
        self.path = "/" + rest.split("/", 1)[1]
        self.token = self.path.strip("/")
        threading.Thread(target=self.process.stdout.read, daemon=True).start()

    def status(self, name):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1]) / 1024  # MB
        return 0

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def host(self):
        return f"127.0.0.1:{self.port}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.home.cleanup()


def load_page(qimu, timeout=10):
    """Milliseconds a new tab takes to load the page; None when it does not."""
    started = time.perf_counter()
    try:
        with urllib.request.urlopen(qimu.address, timeout=timeout) as answer:
            answer.read()
            if answer.status != 200:
                return None
    except Exception:
        return None
    return (time.perf_counter() - started) * 1000


def bodies(program):
    qimu = Qimu(program)
    try:
        load_page(qimu)
        before = qimu.status("VmHWM")
        head = (f"POST /x/api/file HTTP/1.1\r\nHost: {qimu.host()}\r\nContent-Type: image/png\r\n"
                f"Content-Length: {FILE_BYTES}\r\n\r\n").encode()
        chunk = b"\0" * (1024 * 1024)

        def send():
            try:
                with socket.create_connection(("127.0.0.1", qimu.port), timeout=60) as s:
                    s.sendall(head)
                    for _ in range(FILE_BYTES // len(chunk)):
                        s.sendall(chunk)
                    s.recv(4096)
            except OSError:
                pass
        senders = [threading.Thread(target=send) for _ in range(20)]
        started = time.perf_counter()
        for t in senders:
            t.start()
        for t in senders:
            t.join()
        return {"peak MB before": before, "peak MB after": qimu.status("VmHWM"),
                "seconds": time.perf_counter() - started}
    finally:
        qimu.stop()


def tap(connection, qimu):
    body = b'{"type":"move","finger":987654,"x":1,"y":1}'
    started = time.perf_counter()
    connection.request("POST", qimu.path + "api/event", body=body, headers={
        "Content-Type": "application/json", "X-Qimu-Token": qimu.token,
        "Origin": f"http://{qimu.host()}"})
    answer = connection.getresponse()
    answer.read()
    return (time.perf_counter() - started) * 1000 if answer.status == 202 else None


def crowd(program):
    qimu = Qimu(program)
    held = []
    stop = threading.Event()
    trickling = threading.Thread(target=lambda: None)
    trickling.start()
    try:
        feed = socket.create_connection(("127.0.0.1", qimu.port))
        feed.sendall(f"GET {qimu.path}api/feed HTTP/1.1\r\nHost: {qimu.host()}\r\n\r\n".encode())
        held.append(feed)
        tab = http.client.HTTPConnection("127.0.0.1", qimu.port, timeout=10)
        tap(tab, qimu)
        # The load bench's crowd, this many: idle, and sending a head a byte a second.
        load.IDLE, load.SLOW, load.FEEDS = 2050, 50, 0
        crowded, trickling = load.crowd(qimu.port, qimu.path, stop)
        held.extend(crowded)
        time.sleep(1)  # the crowd is met before the person taps
        taps = []
        for _ in range(20):
            try:
                taps.append(tap(tab, qimu))
            except Exception:
                taps.append(None)
        answered = [t for t in taps if t is not None]
        new_tab = load_page(qimu)
        return {"taps answered": f"{len(answered)}/{len(taps)}",
                "tap median ms": statistics.median(answered) if answered else None,
                "tap max ms": max(answered) if answered else None,
                "new tab ms": new_tab}
    finally:
        stop.set()
        trickling.join()
        for s in held:
            s.close()
        qimu.stop()


def handles(program, files, keyed=False):
    """1,100 idle connections (or, `keyed`, 1,100 feeds with the key, which nothing closes: the
    process runs out of handles)."""
    qimu = Qimu(program, files=files)
    held = []
    try:
        for _ in range(1100):
            try:
                s = socket.create_connection(("127.0.0.1", qimu.port), timeout=5)
                if keyed:
                    s.sendall(f"GET {qimu.path}api/feed HTTP/1.1\r\nHost: {qimu.host()}\r\n\r\n".encode())
                held.append(s)
            except OSError:
                break
        time.sleep(1)
        cpu = qimu.cpu_seconds()
        time.sleep(3)
        cpu = (qimu.cpu_seconds() - cpu) / 3 * 100
        return {"CPU %": cpu, "new tab ms": load_page(qimu)}
    finally:
        for s in held:
            s.close()
        qimu.stop()


class VideoSite(http.server.BaseHTTPRequestHandler):
    """The sample site's pages, its first thread's first post holding 40 videos of 15 MiB, which
    it serves with byte ranges."""
    video = b"\0\0\0\x18ftypmp42" + bytes(range(256)) * ((VIDEO_BYTES - 12) // 256)
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        host = self.headers.get("Host", "").split(":")[0]
        path = self.path.split("?")[0]
        if host == "video.example.com" and re.fullmatch(r"/clip/v\d+\.mp4", path):
            return self.send_video()
        if host == "bbs.example.com" and path in ("/10010001.html", "/10010001_1.html"):
            with open(os.path.join(PAGES, "bbs.example.com", "10010001_1.html"), "rb") as page:
                body = page.read()
            videos = b"".join(b'<p><video src="http://video.example.com/clip/v%d.mp4" controls></video></p>' % i
                              for i in range(VIDEOS))
            body = body.replace(b'<p><video src="http://video.example.com/clip/lake.mp4" controls></video></p>', videos)
            return self.send(200, body, "text/html; charset=GBK")
        file = os.path.normpath(os.path.join(PAGES, host, path.lstrip("/") or "index.html"))
        if not file.startswith(os.path.normpath(PAGES)) or not os.path.isfile(file):
            return self.send(404, b"no such page", "text/plain")
        with open(file, "rb") as page:
            body = page.read()
        kind = ("text/html; charset=GBK" if host == "bbs.example.com" and file.endswith(".html")
                else "text/html; charset=UTF-8" if file.endswith(".html") else "application/octet-stream")
        self.send(200, body, kind)

    def send_video(self):
        asked = re.fullmatch(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if not asked:
            return self.send(200, self.video, "video/mp4")
        first = int(asked.group(1))
        last = min(int(asked.group(2)) if asked.group(2) else len(self.video) - 1, len(self.video) - 1)
        if first >= len(self.video):
            return self.send(416, b"", "video/mp4", {"Content-Range": f"bytes */{len(self.video)}"})
        self.send(206, self.video[first:last + 1], "video/mp4",
                  {"Content-Range": f"bytes {first}-{last}/{len(self.video)}"})

    def send(self, status, body, kind, headers=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Accept-Ranges", "bytes")
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass


def chromium_on(address, home):
    """Headless Chromium opening `address`, not waiting for the page to load (that is timed)."""
    from display_session import selenium_or_skip
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    chromium, driver_path = selenium_or_skip()
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    options.page_load_strategy = "none"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=520,900", f"--user-data-dir={home}/chromium"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.get(address)
    return driver


def media(program):
    from selenium.webdriver.common.by import By
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), VideoSite)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    qimu = Qimu(program, ["--site", f"127.0.0.1:{site.server_address[1]}",
                          "--thread", "http://bbs.example.com/10010001.html"])
    driver = None
    try:
        before = qimu.status("VmHWM")
        started = time.perf_counter()
        driver = chromium_on(qimu.address, qimu.home.name)
        settled = 0
        deadline = time.time() + 300
        while time.time() < deadline:
            driver.switch_to.default_content()
            frames = driver.find_elements(By.CSS_SELECTOR, "iframe")
            if frames:
                try:
                    driver.switch_to.frame(frames[0])
                    settled = driver.execute_script(
                        "return Array.prototype.filter.call(document.querySelectorAll('video'), function (v) {"
                        "  return /clip\\/v\\d+\\.mp4/.test(v.getAttribute('data-qimu-src') || '') &&"
                        "    (v.readyState >= 1 || v.error); }).length;")
                except Exception:
                    settled = 0
            if settled >= VIDEOS:
                break
            time.sleep(0.2)
        return {"videos settled": f"{settled}/{VIDEOS}", "seconds": time.perf_counter() - started,
                "peak MB before": before, "peak MB after": qimu.status("VmHWM")}
    finally:
        if driver:
            driver.quit()
        qimu.stop()
        site.shutdown()


def show(value):
    if value is None:
        return "none"
    return f"{value:.1f}" if isinstance(value, float) else str(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--baseline", help="a qimu to compare with (run in turn with --qimu)")
    parser.add_argument("--only", choices=["bodies", "crowd", "handles", "media"], action="append")
    args = parser.parse_args()
    raise_own_file_limit()
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    checks = {
        "bodies": bodies,
        "crowd": crowd,
        "handles (soft limit 1024)": lambda program: handles(program, (1024, hard)),
        "handles (soft and hard limit 1024)": lambda program: handles(program, (1024, 1024)),
        "handles (hard limit 1024, keyed feeds)": lambda program: handles(program, (1024, 1024), keyed=True),
        "media": media,
    }
    programs = [("qimu", args.qimu)] + ([("baseline", args.baseline)] if args.baseline else [])
    for name, check in checks.items():
        if args.only and name.split(" ")[0] not in args.only:
            continue
        for label, program in programs:
            figures = check(program)
            print(f"{name:36} {label:9} " + ", ".join(f"{k} {show(v)}" for k, v in figures.items()), flush=True)


if __name__ == "__main__":
    sys.exit(main())
