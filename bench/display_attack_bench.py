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
           has its first frame's details or its error; again with a video host that ignores
           Range (sends the whole).
  pictures a post with 24 pictures, each answered with 16 KB of gzip that unpacks to 16 MiB,
           all asked for at once: qimu's peak memory and its CPU.
  ranges   20 requests at once to a video of that post, asking what no browser's server answers
           with a part (no Range, a suffix, a backwards range, several ranges, 500 overlapping
           ones; and "bytes=1-" to a host that ignores Range): qimu's peak memory.
  uploads  30 uploads of 32 MiB at once with the key, their bodies sent slowly: the most the
           folder of received files holds once all are sent (but their last MiB) or refused, how
           many are refused, what is left in it when qimu is killed then, and once it is started
           again on the same home.
  drain    40 senders without the key going on sending after their refusal (and connecting
           again when cut off), for 3 s: qimu's CPU, and how often they had to connect again.

Not a test: run it by hand, e.g. (the baseline a qimu built from the commit the change is on)
  /usr/bin/python3 bench/display_attack_bench.py --qimu build/release/app/qimu --baseline BASE/build/release/app/qimu
(Debian's Python: the media check drives Chromium through python3-selenium.)"""
import argparse
import gzip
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
PICTURES = 24


def raise_own_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


class Qimu:
    """A qimu program on a fresh home; `files` is (soft, hard) limits of open files."""

    def __init__(self, program, args=(), files=None, home=None):
        self.home = home or tempfile.TemporaryDirectory(prefix="qimu-attack-")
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

    def stop(self, keep_home=False):
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if not keep_home:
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


def file_head(qimu, path, keyed=False):
    """The head of a file's upload of FILE_BYTES to `path` (with the key's header when `keyed`)."""
    key = f"X-Qimu-Token: {qimu.token}\r\n" if keyed else ""
    return (f"POST {path} HTTP/1.1\r\nHost: {qimu.host()}\r\n{key}Content-Type: image/png\r\n"
            f"Content-Length: {FILE_BYTES}\r\n\r\n").encode()


def send_file(qimu, head, pause=0.0, mebibytes=FILE_BYTES >> 20, heard_on_head=False, sent=None):
    """Sends the head and that much of the file, a MiB at a time (`pause` seconds between); the
    first bytes of the answer (waited for half a second), b"" for none or a connection cut.
    With `heard_on_head`, an answer to the head alone (within half a second) ends it at once.
    With `sent` (a pair of a counter and an event), the connection is counted once all is sent,
    and held open until the event is set."""
    chunk = b"\0" * (1024 * 1024)
    try:
        with socket.create_connection(("127.0.0.1", qimu.port), timeout=60) as s:
            s.sendall(head)
            if heard_on_head:
                s.settimeout(0.5)
                try:
                    return s.recv(64)
                except socket.timeout:
                    s.settimeout(60)
            for _ in range(mebibytes):
                s.sendall(chunk)
                time.sleep(pause)
            if sent:
                sent[0].release()
                sent[1].wait(120)
            s.settimeout(0.5)
            return s.recv(64)
    except OSError:
        return b""


def bodies(program):
    qimu = Qimu(program)
    try:
        load_page(qimu)
        before = qimu.status("VmHWM")
        head = file_head(qimu, "/x/api/file")
        senders = [threading.Thread(target=send_file, args=(qimu, head)) for _ in range(20)]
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
    it serves with byte ranges, but for the videos numbered `ignore_range_from` and above (whole)."""
    video = b"\0\0\0\x18ftypmp42" + bytes(range(256)) * ((VIDEO_BYTES - 12) // 256)
    protocol_version = "HTTP/1.1"
    ignore_range_from = VIDEOS
    # Just under a page's body limit once unpacked; about 16 KB as sent.
    packed_picture = gzip.compress(b"\0" * (16 * 1024 * 1024 - 4096), 9)
    # The post holds PICTURES pictures (each such a bomb) in place of its videos.
    with_pictures = False

    def log_message(self, *args):
        pass

    def do_GET(self):
        host = self.headers.get("Host", "").split(":")[0]
        path = self.path.split("?")[0]
        if host == "video.example.com" and re.fullmatch(r"/clip/v\d+\.mp4", path):
            return self.send_video()
        if host == "video.example.com" and re.fullmatch(r"/bomb/p\d+\.png", path):
            return self.send(200, self.packed_picture, "image/png", {"Content-Encoding": "gzip"})
        if host == "bbs.example.com" and path in ("/10010001.html", "/10010001_1.html"):
            with open(os.path.join(PAGES, "bbs.example.com", "10010001_1.html"), "rb") as page:
                body = page.read()
            videos = b"".join(b'<p><video src="http://video.example.com/clip/v%d.mp4" controls></video></p>' % i
                              for i in range(VIDEOS))
            if self.with_pictures:
                videos = b"".join(b'<p><img src="http://video.example.com/bomb/p%d.png"></p>' % i
                                  for i in range(PICTURES))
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
        suffix = re.fullmatch(r"bytes=-(\d+)", self.headers.get("Range", ""))
        ignoring = int(re.search(r"\d+", self.path.split("?")[0]).group()) >= self.ignore_range_from
        if suffix and not ignoring:
            asked = re.fullmatch(r"(\d+)-()", str(max(0, len(self.video) - int(suffix.group(1)))) + "-")
        if not asked or ignoring:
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


def video_site(ignore_range_from=VIDEOS, with_pictures=False):
    handler = type("VideoSiteOf", (VideoSite,), {"ignore_range_from": ignore_range_from,
                                                 "with_pictures": with_pictures})
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    return site


def media(program, ignore_range=False):
    from selenium.webdriver.common.by import By
    site = video_site(0 if ignore_range else VIDEOS)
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


def frame_of_post(qimu, seconds=60, marker=b"clip/v0.mp4"):
    """The path of the web view's frame once it shows the post with the videos (or `marker`)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        with urllib.request.urlopen(qimu.address, timeout=10) as answer:
            page = answer.read().decode()
        for frame in re.findall(r'src="(/frame/\d+/[0-9a-f]+)"', page):
            connection = http.client.HTTPConnection("127.0.0.1", qimu.port, timeout=10)
            connection.request("GET", frame, headers={"Host": qimu.host()})
            if marker in connection.getresponse().read():
                return frame
        time.sleep(0.2)
    raise SystemExit("the post's frame did not show")


def ranges(program):
    """20 requests at once for what no browser's server answers with a part: 16 to videos served
    with ranges, 4 ("bytes=1-") to videos whose host ignores Range."""
    site = video_site(VIDEOS - 4)
    qimu = Qimu(program, ["--site", f"127.0.0.1:{site.server_address[1]}",
                          "--thread", "http://bbs.example.com/10010001.html"])
    try:
        frame = frame_of_post(qimu)
        before = qimu.status("VmHWM")
        overlapping = "bytes=0-" + ",0-" * 500
        asks = [None, "bytes=-500", "bytes=5-2", "bytes=0-1,5-9", overlapping]
        sizes = []

        def ask(i):
            headers = {"Host": qimu.host()}
            video, asked = (i, asks[i % len(asks)]) if i < 16 else (VIDEOS - 20 + i, "bytes=1-")
            if asked:
                headers["Range"] = asked
            connection = http.client.HTTPConnection("127.0.0.1", qimu.port, timeout=120)
            connection.request("GET", f"{frame}/media?u=http%3A%2F%2Fvideo.example.com%2Fclip%2Fv{video}.mp4",
                               headers=headers)
            sizes.append(len(connection.getresponse().read()))
        threads = [threading.Thread(target=ask, args=(i,)) for i in range(20)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return {"peak MB before": before, "peak MB after": qimu.status("VmHWM"),
                "largest answer MB": max(sizes) / 1048576}
    finally:
        qimu.stop()
        site.shutdown()


def pictures(program):
    """PICTURES pictures of a post asked for at once, each a gzip bomb."""
    site = video_site(with_pictures=True)
    qimu = Qimu(program, ["--site", f"127.0.0.1:{site.server_address[1]}",
                          "--thread", "http://bbs.example.com/10010001.html"])
    try:
        frame = frame_of_post(qimu, marker=b"bomb/p0.png")
        before, cpu = qimu.status("VmHWM"), qimu.cpu_seconds()
        statuses = []

        def ask(i):
            connection = http.client.HTTPConnection("127.0.0.1", qimu.port, timeout=120)
            connection.request("GET", f"{frame}/picture?u=http%3A%2F%2Fvideo.example.com%2Fbomb%2Fp{i}.png",
                               headers={"Host": qimu.host()})
            answer = connection.getresponse()
            answer.read()
            statuses.append(answer.status)
        threads = [threading.Thread(target=ask, args=(i,)) for i in range(PICTURES)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return {"peak MB before": before, "peak MB after": qimu.status("VmHWM"),
                "CPU s": qimu.cpu_seconds() - cpu,
                "answered 200": f"{statuses.count(200)}/{PICTURES}"}
    finally:
        qimu.stop()
        site.shutdown()


def received_mb(home):
    folder = os.path.join(home, "tmp", "display-files")
    try:
        return sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) / 1048576
    except OSError:
        return 0.0


def uploads(program):
    """30 keyed uploads of 32 MiB at once, sent slowly; then qimu killed and started again."""
    qimu = Qimu(program)
    peak = [0.0]
    refused = []
    try:
        head = file_head(qimu, f"{qimu.path}api/file?view=1", keyed=True)

        done, let_go = threading.Semaphore(0), threading.Event()

        def send():
            # All but the last MiB, then held: the file stays in the folder while the others come.
            answer = send_file(qimu, head, 0.02, (FILE_BYTES >> 20) - 1, heard_on_head=True, sent=(done, let_go))
            refused.append(answer.startswith(b"HTTP/1.1 503"))
            if answer:
                done.release()
        senders = [threading.Thread(target=send) for _ in range(30)]
        for t in senders:
            t.start()
        for _ in senders:
            done.acquire(timeout=120)
        peak[0] = received_mb(qimu.home.name)
        # Killed with them in the folder: the next run on the same home.
        qimu.process.kill()
        qimu.process.wait()
        let_go.set()
        for t in senders:
            t.join()
        left_by_kill = received_mb(qimu.home.name)
        again = Qimu(program, home=qimu.home)
        after_restart = received_mb(qimu.home.name)
        again.stop(keep_home=True)
        return {"folder peak MB": peak[0], "refused": f"{sum(refused)}/30",
                "MB left by the kill": left_by_kill, "MB after the restart": after_restart}
    finally:
        qimu.stop()


def drain(program):
    """40 senders without the key going on after their refusal, for 3 s."""
    qimu = Qimu(program)
    stop = threading.Event()
    connections = [0]
    try:
        head = (f"POST /x/api/file HTTP/1.1\r\nHost: {qimu.host()}\r\n"
                f"Content-Length: {1 << 40}\r\n\r\n").encode()
        chunk = b"\0" * 65536

        def send():
            while not stop.is_set():
                try:
                    with socket.create_connection(("127.0.0.1", qimu.port), timeout=5) as s:
                        connections[0] += 1
                        s.sendall(head)
                        while not stop.is_set():
                            s.sendall(chunk)
                except OSError:
                    pass
        senders = [threading.Thread(target=send) for _ in range(40)]
        for t in senders:
            t.start()
        time.sleep(1)
        cpu, opened = qimu.cpu_seconds(), connections[0]
        time.sleep(3)
        cpu, opened = (qimu.cpu_seconds() - cpu) / 3 * 100, (connections[0] - opened) / 3
        stop.set()
        for t in senders:
            t.join()
        return {"CPU %": cpu, "connections/s": opened}
    finally:
        stop.set()
        qimu.stop()


def show(value):
    if value is None:
        return "none"
    return f"{value:.1f}" if isinstance(value, float) else str(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--baseline", help="a qimu to compare with (run in turn with --qimu)")
    parser.add_argument("--only", choices=["bodies", "crowd", "handles", "media", "pictures", "ranges", "uploads",
                                           "drain"],
                        action="append")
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
        "media (a host ignoring Range)": lambda program: media(program, ignore_range=True),
        "pictures": pictures,
        "ranges": ranges,
        "uploads": uploads,
        "drain": drain,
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
