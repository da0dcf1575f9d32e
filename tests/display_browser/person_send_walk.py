#!/usr/bin/env python3
"""A person forwards a thread by mail and jumps to a page with the drawn keyboard, in `qimu
--thread URL` against the bundled sample site, in headless Chromium at 390x844.

The reader's tool panel's 邮件转发 opens the mail composer: its bar (取消, 发送), the
recipients, the subject and the text of the forward, and at its foot the file a sent mail is
kept in. The recipient is typed on the drawn keyboard (letters, then "@" from its digits),
发送 closes the composer, the screen names Outbox/mail.jsonl, and the home's
Outbox/mail.jsonl holds the mail. Then the page button of the reader's bottom bar opens the
page menu; its field brings up the number pad, on which the page number is typed, and 确定
shows that page. One qimu process, one browser session; screenshots go to the given folder.
Exits 77 (skipped) when Chromium or its driver is not installed."""
import argparse
import json
import os
import sys

from display_session import run_walk, wait_until
from keyboard_check import key
from screen_driver import ReaderScreen

THREAD = "http://bbs.example.com/10010001.html"
RECIPIENT = "me@qq.cn"
WIDTH, HEIGHT = 390, 844


def tap_keys(screen, titles):
    """Taps the drawn keyboard's keys showing the titles, in order (each found on the layer on
    show when its turn comes)."""
    for title in titles:
        screen.tap_found(lambda: wait_until(f"the keyboard shows no key {title!r}",
                                            lambda: _key_or_none(screen, title), timeout=10),
                         f"the key {title!r}")


def _key_or_none(screen, title):
    try:
        return key(screen, title)
    except AssertionError:
        return None


def field_under(screen, label):
    """The text field on the row of the label (the topmost field below its top)."""
    row = screen.find("UILabel", text=label, exact=True, timeout=15)
    top = screen.top_of(row)
    fields = sorted((v for v in screen.views("UITextField") if v[2] >= top - 2),
                    key=lambda v: v[2])
    if not fields:
        raise AssertionError(f"no field on the row of {label!r}")
    return fields[0][0]


def walk(driver, home, log, shots):
    driver.set_window_size(WIDTH, HEIGHT)
    screen = ReaderScreen(driver, shots)
    wait_until("the reader never showed the thread", screen.pages, timeout=60)
    log("the thread is open in the reader")

    # ---- 邮件转发 from the tool panel ----
    screen.open_tool_panel()
    screen.tap_button("邮件转发")
    screen.find("UILabel", text="收件人:", exact=True, timeout=15)
    for label in ("抄送:", "主题:"):
        screen.find("UILabel", text=label, exact=True)
    screen.find_button("发送", exact=True)
    screen.find_button("取消", exact=True)
    subject = field_under(screen, "主题:")
    if screen.field_text(subject) != "好贴推荐":
        raise AssertionError(f"the subject reads {screen.field_text(subject)!r}")
    if "Outbox/mail.jsonl" not in screen.screen_text():
        raise AssertionError("the composer does not say where a sent mail is kept")
    screen.screenshot("1-composer")
    log("邮件转发 opens the mail composer: recipients, subject 好贴推荐, the text, 发送 and 取消, "
        "and the file a sent mail is kept in")

    to = screen.tap_found(lambda: field_under(screen, "收件人:"), "the recipients' field")
    wait_until("a tap into the recipients raised no keyboard", screen.keyboard_up, timeout=10)
    tap_keys(screen, ["m", "e", "123", "@", "ABC", "q", "q", ".", "c", "n"])
    wait_until(f"the keys did not type {RECIPIENT!r}",
               lambda: screen.field_text(to) == RECIPIENT, timeout=10)
    screen.screenshot("2-recipient")
    log(f"the recipient {RECIPIENT} is typed on the drawn keyboard, '@' from its digits")

    screen.tap_button("发送", exact=True)
    wait_until("the composer did not close", lambda: not screen.views(
        "UILabel", text="收件人:", exact=True), timeout=15)
    wait_until("the screen never said where the mail went",
               lambda: "Outbox/mail.jsonl" in screen.screen_text(), timeout=10)
    screen.screenshot("3-sent")
    outbox = os.path.join(home, "Outbox", "mail.jsonl")
    wait_until(f"{outbox} holds no mail", lambda: os.path.exists(outbox), timeout=10)
    with open(outbox, encoding="utf-8") as lines:
        mails = [json.loads(line) for line in lines if line.strip()]
    if len(mails) != 1 or mails[0].get("to") != [RECIPIENT] or \
            mails[0].get("subject") != "好贴推荐" or \
            "http://bbs.example.com/" not in mails[0].get("body", ""):
        raise AssertionError(f"the outbox's mail is not the forward: {mails}")
    log("发送 closes the composer, the screen names Outbox/mail.jsonl, and its line holds the "
        "forward to the recipient")

    # ---- A page number on the number pad ----
    # (The frame may be loading its document again after the composer went.)
    current, total = wait_until("the reader shows no page count", screen.pages, timeout=15)
    if total < 2:
        raise AssertionError(f"the thread has {total} page(s), not several")
    wait_until("the screen's note never went",
               lambda: "Outbox/mail.jsonl" not in screen.screen_text(), timeout=15)
    screen.tap_bar_button(3)
    screen.wait_resting(screen.find("MenuView", timeout=15), "the page menu never came to rest")
    field = screen.tap_view("UITextField", inside="MenuView")
    wait_until("a tap into the page field raised no keyboard", screen.keyboard_up, timeout=10)
    wait_until("the page field brought no number pad (digits without letters)",
               lambda: _key_or_none(screen, "0") and not _key_or_none(screen, "q"), timeout=10)
    tap_keys(screen, [str(total)])
    wait_until(f"the number pad did not type {total}",
               lambda: screen.field_text(field) == str(total), timeout=10)
    screen.screenshot("4-number-pad")
    log(f"the page menu's field brings up the number pad, and {total} is typed on it")
    screen.tap_button("确定", exact=True)
    wait_until(f"page {total} never showed",
               lambda: (screen.pages() or (0, 0))[0] == total, timeout=30)
    screen.screenshot("5-page")
    log(f"确定 shows page {total} of {total}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(driver, home, log, args.screenshots),
                    [args.qimu, "--thread", THREAD], args.screenshots, "qimu-send-walk-",
                    ready_lines=[f"qimu: the thread {THREAD} is open in the reader"])


if __name__ == "__main__":
    sys.exit(main())
