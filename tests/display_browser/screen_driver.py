"""Driving the application's screens in the display as a person does: find a view by its class
or its text, tap it, type into it, answer an alert, wait for a text on the screen or in a web
view's page, read the message strip, and take screenshots. Shared by the browser checks of the
screens; every wait fails with what it waited for."""
import os
import time

from display_session import wait_until

# The views a person can see: each view element and every element around it shown, with a
# size on the screen.
_VISIBLE = (
    "var visible = function (el) {"
    "  var r = el.getBoundingClientRect();"
    "  return r.width > 0 && r.height > 0 && el.checkVisibility();"
    "};")


class ScreenDriver:
    def __init__(self, driver, shots):
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        self.driver = driver
        self.shots = shots
        self.By = By
        self.ActionChains = ActionChains
        self.WebDriverException = WebDriverException

    # ---- The screen ----

    def script(self, script, *args):
        self.driver.switch_to.default_content()
        return self.driver.execute_script(script, *args)

    def views(self, view_class=None, text=None):
        """The visible views of the class (any class when None) whose own text contains
        `text` (any text when None), topmost last."""
        return self.script(
            _VISIBLE +
            "var cls = arguments[0], want = arguments[1];"
            "var sel = cls ? '#screen .v[data-class=\"' + cls + '\"]' : '#screen .v';"
            "var out = [];"
            "document.querySelectorAll(sel).forEach(function (el) {"
            "  if (!visible(el)) return;"
            "  if (want !== null) {"
            "    var c = el.querySelector(':scope > .c');"
            "    var own = c ? (c.innerText || '') : '';"
            "    var input = c && c.querySelector('input,textarea');"
            "    if (input) own += input.value;"
            "    if (own.indexOf(want) < 0) return;"
            "  }"
            "  out.push(el);"
            "});"
            "return out;", view_class, text)

    def find(self, view_class=None, text=None, timeout=10):
        """The topmost visible view of the class holding the text (waits for it)."""
        what = f"no {view_class or 'view'}" + (f" showing {text!r}" if text else "")
        return wait_until(what + " on the screen",
                          lambda: (self.views(view_class, text) or [None])[-1], timeout)

    def shown(self, view_class, text=None):
        return bool(self.views(view_class, text))

    def tap(self, element):
        self.driver.switch_to.default_content()
        self.ActionChains(self.driver).move_to_element(element).click().perform()

    def tap_view(self, view_class=None, text=None, timeout=10):
        self.tap(self.find(view_class, text, timeout))

    def type_into(self, element, text):
        """Types into the text field or text view of the element, as a person at the keyboard."""
        self.driver.switch_to.default_content()
        field = element.find_element(self.By.CSS_SELECTOR, "input,textarea")
        self.ActionChains(self.driver).move_to_element(field).click().perform()
        field.send_keys(text)

    def field_text(self, element):
        self.driver.switch_to.default_content()
        field = element.find_element(self.By.CSS_SELECTOR, "input,textarea")
        return field.get_attribute("value") or ""

    def screen_text(self):
        return self.script("return document.getElementById('screen').innerText;") or ""

    def wait_for_text(self, text, timeout=10):
        """Waits until the screen (outside web pages) shows the text."""
        wait_until(f"the screen never showed {text!r}", lambda: text in self.screen_text(),
                   timeout)

    # ---- Alerts and the message strip ----

    def alert_buttons(self):
        """The buttons of the alerts and sheets on screen: (title, element)."""
        buttons = self.script(
            "return Array.from(document.querySelectorAll('#screen [data-alert][data-button]'));") or []
        return [(b.text.strip(), b) for b in buttons]

    def tap_alert(self, title, timeout=10):
        """Taps the alert button of that title."""
        def button():
            for name, element in self.alert_buttons():
                if name == title:
                    return element
            return None
        self.tap(wait_until(f"no alert button {title!r} (buttons: "
                            f"{[name for name, _ in self.alert_buttons()]})", button, timeout))

    def alert_text(self):
        return self.script(
            "var a = document.querySelectorAll('#screen .v[data-class=\"UIAlertView\"],"
            " #screen .v[data-class=\"UIActionSheet\"]');"
            "return Array.from(a).map(function (e) { return e.innerText; }).join(' ');") or ""

    def strip_text(self):
        """The message strip's texts."""
        return self.script(
            "return Array.from(document.querySelectorAll("
            "  '#screen .v[data-class=\"AGMessageView\"] .v[data-class=\"UILabel\"]'))"
            ".filter(function (l) { return l.checkVisibility(); })"
            ".map(function (l) { return l.textContent; }).join(' ');") or ""

    def strip_says(self, text, timeout=10, shot=None):
        """Waits for the text in the message strip, then for the strip to go (it lies over the
        whole window while it shows)."""
        wait_until(f"the message strip never said {text!r}", lambda: text in self.strip_text(),
                   timeout)
        if shot:
            self.screenshot(shot)
        wait_until("the message strip never went", lambda: not self.strip_text(), timeout)

    # ---- Web views ----

    def page_text(self, topmost=False):
        """The text of a web view's page (the first or the topmost); "" while there is none."""
        try:
            self.driver.switch_to.default_content()
            frames = self.driver.find_elements(self.By.CSS_SELECTOR, '.v[data-class="KWWebView"] iframe')
            if not frames:
                return ""
            self.driver.switch_to.frame(frames[-1] if topmost else frames[0])
            return self.driver.execute_script("return document.body ? document.body.innerText : '';") or ""
        except self.WebDriverException:
            return ""
        finally:
            self.driver.switch_to.default_content()

    def wait_for_page_text(self, text, timeout=15):
        wait_until(f"the page never showed {text!r}", lambda: text in self.page_text(), timeout)

    # ---- Pictures of the screen ----

    def screenshot(self, name):
        self.driver.switch_to.default_content()
        path = os.path.join(self.shots, name + ".png")
        if not self.driver.save_screenshot(path):
            raise AssertionError(f"no screenshot {path}")
        return path

    def pause(self, seconds):
        """A short wait for an animation a person would wait for too."""
        time.sleep(seconds)
