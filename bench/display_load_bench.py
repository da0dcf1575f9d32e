#!/usr/bin/env python3
"""How the display answers while a crowd holds connections to it: `qimu` on the bundled sample
site, then 300 idle connections, 50 slow clients (a request sent a byte a second) and 20 event
feeds followed as a page does; meanwhile the display's page and a harmless event are asked for
again and again. Prints the medians and maxima of those answers with and without the crowd.
Not a test: run it by hand (`bench/display_load_bench.py --qimu build/release/app/qimu`)."""
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

IDLE, SLOW, FEEDS, ROUNDS = 300, 50, 20, 40


def start_qimu(qimu, home):
    env = dict(os.environ, QIMU_HOME=home, QIMU_ANALYTICS="off")
    program = subprocess.Popen([qimu], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    for line in program.stdout:
        if line.startswith("qimu: the application is at "):
            return program, line.rsplit(" ", 1)[1].strip()
    raise SystemExit("qimu ended before it served the display")


def timed(request):
    started = time.perf_counter()
    with urllib.request.urlopen(request, timeout=60) as answer:
        answer.read()
    return (time.perf_counter() - started) * 1000


def measure(address, port, token):
    page, event = [], []
    for _ in range(ROUNDS):
        page.append(timed(urllib.request.Request(address)))
        event.append(timed(urllib.request.Request(
            address + "api/event", method="POST",
            data=b'{"type":"move","finger":987654,"x":1,"y":1}',
            headers={"Content-Type": "application/json", "X-Qimu-Token": token,
                     "Origin": f"http://127.0.0.1:{port}"})))
    return page, event


def crowd(port, path, stop):
    sockets = []
    for _ in range(IDLE):
        sockets.append(socket.create_connection(("127.0.0.1", port)))
    request = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode()
    slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(SLOW)]
    feeds = []
    for _ in range(FEEDS):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(f"GET {path}api/feed HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                  "Accept: text/event-stream\r\n\r\n".encode())
        feeds.append(s)

    def trickle():
        sent = 0
        while not stop.is_set() and sent < len(request):
            for s in slow:
                try:
                    s.send(request[sent:sent + 1])
                except OSError:
                    pass
            sent += 1
            stop.wait(1)
    thread = threading.Thread(target=trickle, daemon=True)
    thread.start()
    return sockets + slow + feeds, thread


def summary(name, values):
    return f"{name}: median {statistics.median(values):.1f} ms, max {max(values):.1f} ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="qimu-load-") as home:
        program, address = start_qimu(args.qimu, home)
        try:
            rest = address.split("//", 1)[1]
            port = int(rest.split("/", 1)[0].split(":")[1])
            path = "/" + rest.split("/", 1)[1]
            token = path.strip("/").split("/")[0]
            quiet_page, quiet_event = measure(address, port, token)
            stop = threading.Event()
            held, thread = crowd(port, path, stop)
            time.sleep(2)  # the crowd settles in before the measurement
            busy_page, busy_event = measure(address, port, token)
            stop.set()
            thread.join()
            for s in held:
                s.close()
            print(f"display under a crowd ({IDLE} idle connections, {SLOW} slow clients, "
                  f"{FEEDS} feeds), {ROUNDS} rounds each:")
            print("  quiet  " + summary("page", quiet_page) + "; " + summary("event", quiet_event))
            print("  crowd  " + summary("page", busy_page) + "; " + summary("event", busy_event))
        finally:
            program.terminate()
            program.wait(timeout=30)


if __name__ == "__main__":
    sys.exit(main())
