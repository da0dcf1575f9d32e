"""Screen-driving helpers of the display's browser tests, shared by the screen walks.

The display shows every view as an element `#screen .v` whose `data-class` is the view's class
name; a label's (or a button's) text is the element's own text. These helpers find views by
class and text, tap them as a person does (the pointer over the element's middle), turn the
wheel over them, type, wait for texts, and save screenshots. Every wait polls with
display_session.wait_until and fails saying what it waited for.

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


class Screen:
    def __init__(self, driver, shots=None):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        self.driver = driver
        self.shots = shots
        self.ActionChains = ActionChains
        self.ScrollOrigin = ScrollOrigin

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

    def alert_buttons(self):
        """The titles of the buttons of the alerts and action sheets on screen."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        try:
            self.driver.switch_to.default_content()
            return [b.text.strip() for b in self.driver.find_elements(By.CSS_SELECTOR, "button[data-alert]")
                    if b.is_displayed()]
        except WebDriverException:
            return []

    def tap_alert_button(self, title, timeout=10):
        """Taps the button titled `title` of the alert or action sheet on screen (found again
        when the display replaced it), waited for."""
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.common.by import By
        driver = self.driver

        def find_and_tap():
            try:
                driver.switch_to.default_content()
                for candidate in driver.find_elements(By.CSS_SELECTOR, "button[data-alert]"):
                    if candidate.text.strip() == title and candidate.is_displayed():
                        self.ActionChains(driver).move_to_element(candidate).click().perform()
                        return True
            except WebDriverException:
                pass
            return None
        wait_until(f"no alert button {title!r} on the screen", find_and_tap, timeout)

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
