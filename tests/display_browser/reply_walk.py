#!/usr/bin/env python3
"""A person replies to a thread through the display: `qimu --thread URL` against the bundled
sample site, in headless Chromium. In the thread that asks for a verification code, 回复帖子
in the tool panel first asks to log in; after the login the site's reply editor opens; the
person types Chinese text and a smiley from the keyboard bar's smiley panel, sends, types the
code the sample site's picture shows into the code panel, and sees "回复成功" and then the
reply at the end of the thread's (last) page once its 刷新 link reloads it; a second reply is
left waiting at the code panel, where qimu, stopped as Ctrl-C would, ends by itself. One qimu process,
one browser session; screenshots of each state go to the given folder. Exits 77 (skipped) when
Chromium or its driver is not installed."""
import argparse
import sys

from display_session import run_walk, wait_until
from screen_driver import ReaderScreen

THREAD = "http://bbs.example.com/10110007.html"
MEMBER = "hiker"
PASSWORD = "secret1"
CODE = "k7m2"
TEXT = "大家好，我是新来的"


def reply_from_tool_panel(s):
    s.expect_whole(s.open_tool_panel(), "the tool panel's 回复帖子")
    s.expect_whole(s.find_button("夜晚模式", exact=True), "the tool panel's 夜晚模式")
    s.tap_button("回复帖子")


def log_in(s):
    wait_until("no login question", lambda: "现在就登录" in s.alert_text())
    s.tap_alert("确认")
    fields = wait_until("the login screen has no fields",
                        lambda: (lambda f: f if len(f) >= 2 else None)(s.elements("UITextField")))
    s.type_into(fields[-2], MEMBER)
    s.type_into(fields[-1], PASSWORD)
    s.find_button("登录", exact=True)
    s.screenshot("2-login")
    s.tap_button("登录", exact=True)
    s.strip_says("登录成功", timeout=20)


def code_picture_shown(s, panel):
    """Whether the code panel's web view shows a picture (drawn, with a size)."""
    try:
        frames = panel.find_elements(s.By.CSS_SELECTOR, '.v[data-class="UIWebView"] iframe')
        if not frames:
            return False
        s.driver.switch_to.frame(frames[0])
        return s.driver.execute_script(
            "return Array.from(document.images).some(function (i) {"
            "  return i.complete && i.naturalWidth > 1; });")
    except s.WebDriverException:
        return False
    finally:
        s.driver.switch_to.default_content()


def reply(s, log):
    editor_text = wait_until("the reply editor did not open",
                             lambda: (s.elements("UITextView") or [None])[-1], 10)
    s.type_into(editor_text, TEXT)
    wait_until("the text never reached the editor", lambda: TEXT in s.field_text(editor_text))
    # The keyboard bar: pictures, phrases, smilies, keyboard.
    def bar_items():
        return s.find("KWKeyboardExView").find_elements(
            s.By.CSS_SELECTOR, ':scope > .v[data-class="UIButton"]')
    items = bar_items()
    if len(items) != 4:
        raise AssertionError(f"the keyboard bar has {len(items)} items, not 4")
    s.tap_found(lambda: bar_items()[2], "the keyboard bar's smilies")
    s.find("SmiliesView", timeout=10)
    s.tap_found(lambda: wait_until("the smiley panel shows no smiley", lambda: next(
        (b for b in s.elements("UIButton")
         if b.find_elements(s.By.XPATH, "ancestor::*[@data-class='SmilesPanel']")),
        None), 20), "the first smiley", 20)
    wait_until("the smiley never reached the text",
               lambda: (lambda t: t.startswith(TEXT) and len(t) > len(TEXT))(
                   s.field_text(editor_text)))
    s.screenshot("3-text-and-smiley")
    log("the site's reply editor took Chinese text and a smiley from the keyboard bar")

    send_for_code(s)
    panel, field = code_panel(s)
    s.screenshot("4-code-panel")
    s.type_into(field, CODE)
    s.tap_button("提交")
    s.strip_says("回复成功", timeout=30, shot="5-sent")
    wait_until("the code panel did not go", lambda: not s.shown("KWAscView"))
    wait_until("the editor did not close", lambda: not s.shown("UITextView"))
    log("the send asked for the code in the panel and the site took the reply")


def send_for_code(s):
    """Taps the editor's send button (the last of its navigation bar)."""
    s.tap_found(lambda: s.script(
        "var nav = document.querySelectorAll('#screen .v[data-class=\"NavigationView\"]');"
        "var bar = nav[nav.length - 1];"
        "var b = bar.querySelectorAll(':scope > .v[data-class=\"UIButton\"]');"
        "return b[b.length - 1];"), "the editor's send button")


def code_panel(s):
    """The code panel, once it shows the site's picture, and its field."""
    panel = s.find("KWAscView", timeout=20)
    field = wait_until("the code panel has no field",
                       lambda: (panel.find_elements(s.By.CSS_SELECTOR, '.v[data-class="UITextField"]') or [None])[0])
    wait_until("the code panel never showed its picture", lambda: code_picture_shown(s, panel), 20)
    return panel, field


def walk(s, log):
    s.wait_for_page_text("新来的朋友在这里打个招呼吧", timeout=30)
    s.screenshot("1-thread")
    reply_from_tool_panel(s)
    log_in(s)
    log("回复 asked to log in first, and the login screen logged the member in")
    wait_until("the reader is not back after the login", lambda: s.shown("KWWebView"))
    reply_from_tool_panel(s)
    reply(s, log)
    # The page's own 刷新 link reloads the thread (its only page is its last).
    s.tap_page_link("刷新")
    s.wait_for_page_text(TEXT, timeout=20)
    # The smiley went out as its code and shows as the site's picture of it.
    smiley = wait_until("the reply shows no smiley picture", lambda: s.page_images(
        "/public/images/face/", loaded=True), 20)
    log(f"the reply's smiley shows as a picture ({smiley[0]})")
    s.screenshot("6-reply-on-the-page")
    log("the reply shows at the end of the thread's last page")
    # A second reply, left at its code panel: qimu is stopped there, as Ctrl-C would, and
    # must end by itself (the walk's end requires it).
    reply_from_tool_panel(s)
    editor_text = wait_until("the reply editor did not open again",
                             lambda: (s.elements("UITextView") or [None])[-1], 10)
    s.type_into(editor_text, TEXT)
    wait_until("the text never reached the editor", lambda: TEXT in s.field_text(editor_text))
    send_for_code(s)
    code_panel(s)
    log("a second reply waits at the code panel: qimu is stopped there")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qimu", required=True)
    parser.add_argument("--screenshots", required=True)
    args = parser.parse_args()
    return run_walk(lambda driver, home, log: walk(ReaderScreen(driver, args.screenshots), log),
                    [args.qimu, "--thread", THREAD], args.screenshots, "qimu-reply-walk-",
                    ready_lines=[f"qimu: the thread {THREAD} is open in the reader"])


if __name__ == "__main__":
    sys.exit(main())
