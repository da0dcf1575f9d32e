"""Screen-driving helpers of the display's browser tests, shared by the screen walks.

The display shows every view as an element `#screen .v` whose `data-class` is the view's class
name; a label's (or a button's) text is the element's own text. These helpers find views by
class and text, tap them as a person does (the pointer over the element's middle), turn the
wheel over them, type, answer alerts, read the message strip and web views' pages, wait for
texts, and save screenshots. Every wait polls with display_session.wait_until and fails saying
what it waited for.

    from screen_driver import Screen
    screen = Screen(driver, shots_folder)
    screen.tap_text("版块")
    screen.wait_for_text("大杂烩")
    screen.screenshot("board-list")
"""
import os

from display_session import wait_until

# The visible views of a class (any class when none) whose own text contains `text` (any text
# when none), within the views of class `inside` when given, topmost last; each as [element,
# its text, its top on the page].
_FIND_VIEWS = """
var cls = arguments[0], text = arguments[1], exact = arguments[2], inside = arguments[3];
var query = (inside ? '#screen .v[data-class="' + inside + '"] ' : '#screen ') +
            (cls ? '.v[data-class="' + cls + '"]' : '.v');
var out = [];
document.querySelectorAll(query).forEach(function (v) {
  var own = '';
  v.querySelectorAll(':scope > .c').forEach(function (c) { own += c.textContent; });
  if (text !== null && (exact ? own.trim() !== text : own.indexOf(text) < 0)) return;
  var r = v.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0 || !v.checkVisibility()) return;
  var screen = document.getElementById('screen').getBoundingClientRect();
  if (r.bottom <= screen.top || r.top >= screen.bottom) return;
  if (r.right <= screen.left || r.left >= screen.right) return;
  out.push([v, own, r.top]);
});
return out;
"""

# The visible buttons whose title (their own text or their title label's) holds `text`
# (equals it when exact), topmost last.
_FIND_BUTTONS = """
var text = arguments[0], exact = arguments[1];
var out = [];
var screen = document.getElementById('screen').getBoundingClientRect();
document.querySelectorAll('#screen .v[data-class="UIButton"]').forEach(function (b) {
  var title = '';
  b.querySelectorAll(':scope > .c, :scope > .v[data-class="UILabel"] > .c')
      .forEach(function (c) { title += c.textContent; });
  if (exact ? title.trim() !== text : title.indexOf(text) < 0) return;
  var r = b.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0 || !b.checkVisibility()) return;
  if (r.bottom <= screen.top || r.top >= screen.bottom) return;
  out.push(b);
});
return out;
"""


# The middle of the part of an element a person sees (inside the window and the boxes that
# clip it, and its own where the browser finds it there), as page coordinates; null if none.
_SEEN_POINT = """
var e = arguments[0], r = e.getBoundingClientRect();
var left = Math.max(r.left, 0), top = Math.max(r.top, 0);
var right = Math.min(r.right, innerWidth), bottom = Math.min(r.bottom, innerHeight);
for (var p = e.parentElement; p; p = p.parentElement) {
  if (getComputedStyle(p).overflow === 'visible') continue;
  var q = p.getBoundingClientRect();
  left = Math.max(left, q.left); top = Math.max(top, q.top);
  right = Math.min(right, q.right); bottom = Math.min(bottom, q.bottom);
}
var x = Math.round((left + right) / 2), mine = function (y) {
  var hit = document.elementFromPoint(x, y);
  return hit && (hit === e || e.contains(hit));
};
var lastMine = null, firstMine = null;
for (var y = Math.ceil(top) + 1; y < bottom; y += 4) {
  if (mine(y)) { if (firstMine === null) firstMine = y; lastMine = y; }
  else if (firstMine !== null) break;
}
return firstMine === null ? null : [x, Math.round((firstMine + lastMine) / 2)];
"""


class Screen:
    def __init__(self, driver, shots=None):
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        from selenium.webdriver.common.by import By
        self.driver = driver
        self.shots = shots
        self.ActionChains = ActionChains
        self.ScrollOrigin = ScrollOrigin
        self.By = By
        self.WebDriverException = WebDriverException

    def script(self, script, *args):
        """Runs the script in the display's page (outside any web view's frame)."""
        self.driver.switch_to.default_content()
        return self.driver.execute_script(script, *args)

    def views(self, view_class=None, text=None, exact=False, inside=None):
        """The views on screen of the class holding the text (within the views of class
        `inside` when given), as [element, text, top]."""
        self.driver.switch_to.default_content()
        return self.driver.execute_script(_FIND_VIEWS, view_class, text, exact, inside) or []

    def find(self, view_class=None, text=None, exact=False, timeout=10, inside=None):
        """The topmost view on screen of the class holding the text, waited for."""
        found = wait_until(
            f"no view{' of class ' + view_class if view_class else ''}"
            f"{' showing ' + repr(text) if text is not None else ''}"
            f"{' in a ' + inside if inside else ''} on the screen",
            lambda: self.views(view_class, text, exact, inside), timeout)
        return found[-1][0]

    def elements(self, view_class=None, text=None, exact=False):
        """The elements of the views on screen of the class holding the text, topmost last."""
        return [view[0] for view in self.views(view_class, text, exact)]

    def find_button(self, title, exact=False, timeout=10):
        """The topmost button on screen whose title holds (or, exact, is) the text, waited
        for."""
        found = wait_until(f"no button titled {title!r} on the screen",
                           lambda: self.script(_FIND_BUTTONS, title, exact), timeout)
        return found[-1]

    def tap_button(self, title, exact=False, timeout=10):
        element = self.find_button(title, exact, timeout)
        self.tap(element)
        return element

    def shown(self, view_class=None, text=None):
        return bool(self.views(view_class, text))

    def texts(self, view_class="UILabel", inside=None):
        """The texts of the views of the class on screen, in tree order."""
        return [view[1] for view in self.views(view_class, inside=inside)]

    def wait_for_text(self, text, view_class=None, timeout=10, inside=None):
        return self.find(view_class, text, timeout=timeout, inside=inside)

    def wait_gone(self, text, view_class=None, timeout=10):
        wait_until(f"{text!r} never left the screen", lambda: not self.views(view_class, text),
                   timeout)

    def tap(self, element):
        self.driver.switch_to.default_content()
        self.ActionChains(self.driver).move_to_element(element).click().perform()

    def tap_text(self, text, view_class=None, exact=False, timeout=10, inside=None):
        """Taps the topmost view showing the text (found again when the display replaced it
        on the way)."""
        from selenium.common.exceptions import StaleElementReferenceException

        def find_and_tap():
            element = self.find(view_class, text, exact, timeout, inside)
            try:
                self.tap(element)
            except StaleElementReferenceException:
                return None
            return element
        return wait_until(f"the view showing {text!r} kept being replaced", find_and_tap,
                          timeout)

    def top_of(self, element):
        """The element's top on the page, in pixels."""
        return self.driver.execute_script("return arguments[0].getBoundingClientRect().top;",
                                          element)

    def wheel(self, element, dy):
        """Turns the wheel over the element by dy pixels (down for positive)."""
        self.driver.switch_to.default_content()
        self.ActionChains(self.driver).scroll_from_origin(
            self.ScrollOrigin.from_element(element), 0, dy).perform()

    def type_text(self, text):
        """Types into the focused field."""
        self.ActionChains(self.driver).send_keys(text).perform()

    def keyboard_box(self):
        """The application's keyboard as a share of the screen ([left, top, width, height]), or
        None while none is drawn."""
        return self.script(
            "var k = document.querySelector('#screen .v[data-class=\"UIKeyboard\"]');"
            "if (!k || !k.checkVisibility()) return null;"
            "var s = document.getElementById('screen').getBoundingClientRect();"
            "var r = k.getBoundingClientRect();"
            "var bg = getComputedStyle(k).backgroundColor;"
            "if (!bg || bg === 'transparent' || bg === 'rgba(0, 0, 0, 0)') return null;"
            "return [(r.left - s.left) / s.width, (r.top - s.top) / s.height, r.width / s.width,"
            "        r.height / s.height];")

    def keyboard_up(self):
        """Whether the application's keyboard stands at the bottom of the screen (it has come
        up: the field it types into is the application's first responder)."""
        box = self.keyboard_box()
        return bool(box) and abs(box[1] + box[3] - 1) < 0.01

    def search(self, bar, text, found, what, timeout=30):
        """Types `text` into the search bar's field until `found()` answers, and answers it.
        As a person does, it types once the keyboard has come up after the tap: a tap that
        came while the screen was still arriving gives the field no focus (the keys would go
        nowhere), so it taps again; a search that finds nothing is cleared and typed again."""
        import time
        from selenium.webdriver.common.keys import Keys
        self.driver.switch_to.default_content()
        field = bar.find_element(self.By.CSS_SELECTOR, "input")
        deadline = time.time() + timeout
        while True:
            self.tap_where_seen(field)
            try:
                wait_until("the keyboard did not come up", self.keyboard_up,
                           timeout=max(1, min(3, deadline - time.time())))
            except AssertionError:
                if time.time() >= deadline:
                    raise
                continue
            self.type_text(text)
            try:
                return wait_until(what, found, timeout=max(1, min(10, deadline - time.time())))
            except AssertionError:
                if time.time() >= deadline:
                    raise
                field.send_keys(Keys.CONTROL, "a")
                field.send_keys(Keys.BACKSPACE)

    def type_into(self, element, text):
        """Types into the text field or text view of the element, as a person at the keyboard:
        a click into it first, where the person sees it."""
        self.driver.switch_to.default_content()
        field = element.find_element(self.By.CSS_SELECTOR, "input,textarea")
        self.tap_where_seen(field)
        field.send_keys(text)

    def tap_where_seen(self, element):
        """Taps the element at the middle of its part a person sees: inside the window and
        the views that clip it, and not under another view (a text view taller than the
        screen runs under the keyboard; the middle of its box is not where one taps it)."""
        from selenium.webdriver.common.action_chains import ActionBuilder
        point = self.script(_SEEN_POINT, element)
        if not point:
            raise AssertionError("the view to tap is nowhere on screen")
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(point[0]), int(point[1]))
        actions.pointer_action.click()
        actions.perform()

    def field_text(self, element):
        """The text of the element's text field or text view."""
        self.driver.switch_to.default_content()
        field = element.find_element(self.By.CSS_SELECTOR, "input,textarea")
        return field.get_attribute("value") or ""

    def screen_text(self):
        """Everything the screen shows as text (outside web views' pages)."""
        return self.script("return document.getElementById('screen').innerText;") or ""

    # ---- Alerts and the message strip ----

    def alert_buttons(self):
        """The buttons of the alerts and sheets on screen: (title, element)."""
        buttons = self.script(
            "return Array.from(document.querySelectorAll('#screen [data-alert][data-button]'));"
        ) or []
        return [(b.text.strip(), b) for b in buttons]

    def tap_alert(self, title, timeout=10):
        """Taps the alert button of that title (found again when the display replaced it)."""
        def find_and_tap():
            try:
                for name, element in self.alert_buttons():
                    if name == title:
                        self.tap(element)
                        return True
            except self.WebDriverException:
                pass
            return None
        wait_until(f"no alert button {title!r} (buttons: "
                   f"{[name for name, _ in self.alert_buttons()]})", find_and_tap, timeout)

    def alert_text(self):
        """The texts of the alerts and sheets on screen."""
        return self.script(
            "var a = document.querySelectorAll('#screen .v[data-class=\"UIAlertView\"],"
            " #screen .v[data-class=\"UIAlertController\"],"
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

    def page_text(self, topmost=False, web_view="KWWebView"):
        """The text of a web view's page (the first or the topmost of the web views of that
        class); "" while there is none."""
        try:
            self.driver.switch_to.default_content()
            frames = self.driver.find_elements(self.By.CSS_SELECTOR,
                                               f'.v[data-class="{web_view}"] iframe')
            if not frames:
                return ""
            self.driver.switch_to.frame(frames[-1] if topmost else frames[0])
            return self.driver.execute_script(
                "return document.body ? document.body.innerText : '';") or ""
        except self.WebDriverException:
            return ""
        finally:
            self.driver.switch_to.default_content()

    def tap_page_link(self, text, timeout=10, web_view="KWWebView"):
        """Taps the link of that text on the page of the first web view of that class, as a
        person does."""
        def tap():
            try:
                self.driver.switch_to.default_content()
                frames = self.driver.find_elements(self.By.CSS_SELECTOR,
                                                   f'.v[data-class="{web_view}"] iframe')
                if not frames:
                    return None
                self.driver.switch_to.frame(frames[0])
                links = [a for a in self.driver.find_elements(self.By.TAG_NAME, "a")
                         if a.text.strip() == text and a.is_displayed()]
                if not links:
                    return None
                self.ActionChains(self.driver).move_to_element(links[0]).click().perform()
                return True
            except self.WebDriverException:
                return None
            finally:
                self.driver.switch_to.default_content()
        wait_until(f"no link {text!r} to tap on the page", tap, timeout)

    def page_images(self, part="", loaded=False):
        """The addresses of the first web view's pictures, as the page wrote them, holding
        `part` (those drawn only, when loaded)."""
        try:
            self.driver.switch_to.default_content()
            frames = self.driver.find_elements(self.By.CSS_SELECTOR,
                                               '.v[data-class="KWWebView"] iframe')
            if not frames:
                return []
            self.driver.switch_to.frame(frames[0])
            return self.driver.execute_script(
                "var part = arguments[0], loaded = arguments[1];"
                "var written = function (i) { return i.getAttribute('data-qimu-src') || i.src; };"
                "return Array.from(document.images).filter(function (i) {"
                "  return written(i).indexOf(part) >= 0 &&"
                "         (!loaded || (i.complete && i.naturalWidth > 0));"
                "}).map(written);", part, loaded) or []
        except self.WebDriverException:
            return []
        finally:
            self.driver.switch_to.default_content()

    def wait_for_page_text(self, text, timeout=15, web_view="KWWebView"):
        wait_until(f"the page never showed {text!r}",
                   lambda: text in self.page_text(web_view=web_view), timeout)

    def screenshot(self, name):
        """Saves the page as <shots>/<name>.png (nothing without a shots folder)."""
        if not self.shots:
            return None
        self.driver.switch_to.default_content()
        path = os.path.join(self.shots, name + ".png")
        if not self.driver.save_screenshot(path):
            raise AssertionError(f"no screenshot {path}")
        return path

    # ---- The web view's page (the reader's), in its frame ----
    _WEB_FRAME = '.v[data-class="KWWebView"] iframe'

    def frame_text(self):
        """The text of the web view's page, or None while there is none."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        driver = self.driver
        try:
            driver.switch_to.default_content()
            frames = driver.find_elements(By.CSS_SELECTOR, self._WEB_FRAME)
            if not frames:
                return None
            driver.switch_to.frame(frames[0])
            return driver.execute_script("return document.body ? document.body.innerText : null;")
        except WebDriverException:
            return None
        finally:
            driver.switch_to.default_content()

    def frame_eval(self, expression):
        """The value of a script expression on the web view's page, or None while there is no
        page."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        driver = self.driver
        try:
            driver.switch_to.default_content()
            frames = driver.find_elements(By.CSS_SELECTOR, self._WEB_FRAME)
            if not frames:
                return None
            driver.switch_to.frame(frames[0])
            return driver.execute_script("return " + expression + ";")
        except WebDriverException:
            return None
        finally:
            driver.switch_to.default_content()

    def tap_in_frame(self, css, timeout=10):
        """Taps the first element of the web view's page matching the CSS selector, waited for."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        driver = self.driver

        def tap():
            try:
                driver.switch_to.default_content()
                driver.switch_to.frame(driver.find_elements(By.CSS_SELECTOR, self._WEB_FRAME)[0])
                link = driver.find_element(By.CSS_SELECTOR, css)
                self.ActionChains(driver).move_to_element(link).click().perform()
                return True
            except (WebDriverException, IndexError):
                return None
            finally:
                driver.switch_to.default_content()
        wait_until(f"nothing at {css} to tap on the web view's page", tap, timeout)

