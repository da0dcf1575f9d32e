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
import re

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

# What is cut of the texts a view shows (a label's, a button's title label's): each text whose
# glyphs reach beyond the box that clips them (a browser's own "…" is such a cut), as
# "<text> (<its width> in <the box's>)"; none when every text shows whole.
_CUT_TEXTS = """
var out = [];
arguments[0].querySelectorAll(':scope > .c .lbl > span, :scope > .v[data-class="UILabel"] > .c .lbl > span')
    .forEach(function (span) {
  var range = document.createRange();
  range.selectNodeContents(span);
  var text = range.getBoundingClientRect(), box = span.closest('.c').getBoundingClientRect();
  if (text.left < box.left - 0.5 || text.right > box.right + 0.5) {
    out.push(span.textContent + ' (' + text.width.toFixed(2) + ' in ' + box.width.toFixed(2) + ')');
  }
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
        return self.tap_found(lambda: self.find_button(title, exact, timeout),
                              f"the button titled {title!r}", timeout)

    def expect_whole(self, element, what):
        """Fails unless every text the view shows is whole in the browser (no glyph beyond
        the box that clips it, so no "…" of the browser's own)."""
        cut = self.script(_CUT_TEXTS, element)
        if cut:
            raise AssertionError(f"{what} shows its text cut: {'; '.join(cut)}")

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

    def tap_found(self, find, what="the view to tap", timeout=10):
        """Taps, once, the element `find()` answers, and answers it. The display replaces a
        view's element when it redraws the view, so the one found may be gone by the time the
        pointer moves to it: the browser then refuses the action before it presses anything,
        and `find()` is asked again. Every walk's find-then-tap goes through here:
        `screen.tap_found(lambda: screen.find("WeatherTitleView"))`."""
        from selenium.common.exceptions import StaleElementReferenceException

        def find_and_tap():
            element = find()
            try:
                self.tap(element)
            except StaleElementReferenceException:
                return None
            return element
        return wait_until(f"{what} kept being replaced before the tap", find_and_tap, timeout)

    def tap_view(self, view_class=None, text=None, exact=False, timeout=10, inside=None):
        """Taps the topmost view on screen of the class holding the text (see tap_found)."""
        return self.tap_found(lambda: self.find(view_class, text, exact, timeout, inside),
                              f"the view{' of class ' + view_class if view_class else ''}"
                              f"{' showing ' + repr(text) if text is not None else ''}",
                              timeout)

    def tap_text(self, text, view_class=None, exact=False, timeout=10, inside=None):
        """Taps the topmost view showing the text (see tap_found)."""
        return self.tap_view(view_class, text, exact, timeout, inside)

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
        """Types `text` into the search bar's field and answers `found()` once it answers. As a
        person does, it taps the field once its screen has come to rest (a tap while the screen
        still slides in gives the field no focus), and types once the keyboard is up."""
        self.driver.switch_to.default_content()
        field = bar.find_element(self.By.CSS_SELECTOR, "input")
        self.wait_resting(bar, "the search bar's screen never came to rest")
        self.tap_where_seen(field)
        self.type_when_keyboard_up(text)
        return wait_until(what, found, timeout=timeout)

    def type_when_keyboard_up(self, text, timeout=10):
        """Types into the focused field once the application's keyboard has come up for it."""
        wait_until("the keyboard did not come up", self.keyboard_up, timeout=timeout)
        self.type_text(text)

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

    # ---- Web views: the frame that shows a web view's page ----
    _WEB_FRAME = '.v[data-class="KWWebView"] iframe'

    def in_frame(self, action, topmost=False, web_view="KWWebView"):
        """`action()` run inside the frame of the first web view of that class (the topmost's,
        when asked); None while there is no frame or it is being replaced."""
        try:
            self.driver.switch_to.default_content()
            frames = self.driver.find_elements(self.By.CSS_SELECTOR,
                                               f'.v[data-class="{web_view}"] iframe')
            if not frames:
                return None
            self.driver.switch_to.frame(frames[-1] if topmost else frames[0])
            return action()
        except self.WebDriverException:
            return None
        finally:
            self.driver.switch_to.default_content()

    def frame_script(self, script, topmost=False, web_view="KWWebView"):
        """The answer of a script run in the web view's page; None while there is no page."""
        return self.in_frame(lambda: self.driver.execute_script(script), topmost, web_view)

    def frame_eval(self, expression):
        """The value of a script expression on the web view's page, or None while there is no
        page."""
        return self.frame_script("return " + expression + ";")

    def frame_text(self, topmost=False, web_view="KWWebView"):
        """The text of the web view's page, or None while there is none."""
        return self.frame_script("return document.body ? document.body.innerText : null;",
                                 topmost, web_view)

    def page_text(self, topmost=False, web_view="KWWebView"):
        """The text of a web view's page (the first or the topmost of the web views of that
        class); "" while there is none."""
        return self.frame_text(topmost, web_view) or ""

    def frame_settled(self):
        """Whether the web view's frame says it shows the document the display sent it last
        (its script's 'ready' carried the key the frame element was given)."""
        self.driver.switch_to.default_content()
        return bool(self.driver.execute_script(
            "var f = document.querySelector(arguments[0]);"
            "return !!f && !!f.dataset.key && f.qimuShows === f.dataset.key;", self._WEB_FRAME))

    def tap_in_frame(self, css=None, timeout=10, xpath=None, text=None, web_view="KWWebView"):
        """Taps the first element of the web view's page matching the CSS selector (or the
        XPath; with `text`, the first shown link of that text), waited for."""
        def tap():
            if text is not None:
                found = [a for a in self.driver.find_elements(self.By.TAG_NAME, "a")
                         if a.text.strip() == text and a.is_displayed()]
                if not found:
                    return None
                element = found[0]
            elif xpath is not None:
                element = self.driver.find_element(self.By.XPATH, xpath)
            else:
                element = self.driver.find_element(self.By.CSS_SELECTOR, css)
            # In the middle of the frame's window: the driver would bring it only to the
            # bottom edge, under the bar the application lays over the page's foot.
            self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", element)
            self.ActionChains(self.driver).move_to_element(element).click().perform()
            return True
        where = repr(text) if text is not None else (xpath or css)
        wait_until(f"nothing at {where} to tap on the web view's page",
                   lambda: self.in_frame(tap, web_view=web_view), timeout)

    def tap_page_link(self, text, timeout=10, web_view="KWWebView"):
        """Taps the link of that text on the page of the first web view of that class, as a
        person does."""
        self.tap_in_frame(text=text, timeout=timeout, web_view=web_view)

    def page_images(self, part="", loaded=False):
        """The addresses of the first web view's pictures, as the page wrote them, holding
        `part` (those drawn only, when loaded)."""
        return self.in_frame(lambda: self.driver.execute_script(
            "var part = arguments[0], loaded = arguments[1];"
            "var written = function (i) { return i.getAttribute('data-qimu-src') || i.src; };"
            "return Array.from(document.images).filter(function (i) {"
            "  return written(i).indexOf(part) >= 0 &&"
            "         (!loaded || (i.complete && i.naturalWidth > 0));"
            "}).map(written);", part, loaded)) or []

    def wait_for_page_text(self, text, timeout=15, web_view="KWWebView"):
        wait_until(f"the page never showed {text!r}",
                   lambda: text in self.page_text(web_view=web_view), timeout)

    def _frame_offset(self, x, y):
        """The frame element and the offset from its middle of a point of its window."""
        self.driver.switch_to.default_content()
        frame = self.driver.find_element(self.By.CSS_SELECTOR, self._WEB_FRAME)
        size = frame.size
        return frame, int(x - size["width"] / 2), int(y - size["height"] / 2)

    def tap_at(self, x, y):
        """A tap at a point of the web view's frame (in its window's coordinates), aimed from
        the frame element around it, which lies wholly on the screen."""
        frame, dx, dy = self._frame_offset(x, y)
        self.ActionChains(self.driver).move_to_element_with_offset(frame, dx, dy).click().perform()

    def drag_in_frame(self, x, y, dx):
        """A quick drag by dx from a point of the web view's frame (in its window's
        coordinates), aimed from the frame element as `tap_at` is."""
        frame, ox, oy = self._frame_offset(x, y)
        chain = self.ActionChains(self.driver, duration=60)
        chain.move_to_element_with_offset(frame, ox, oy).click_and_hold()
        for _ in range(5):
            chain.move_by_offset(dx // 5, 0)
        chain.release().perform()

    def page_top(self):
        return self.frame_script("return scrollY;")

    # Whether nothing a tap or a swipe would meet lies at a point of the frame (in the
    # frame's window coordinates): no link, no picture or player, no click handler.
    _CLEAR_SPOT = """
var clearAt = function (x, y) {
  var e = document.elementFromPoint(x, y);
  return !!e && !e.closest('a[href], img, video, audio, iframe, [onclick]');
};
var xs = %s, ys = %s, reach = %d;
for (var y of ys) for (var x of xs) {
  if (x < 0 || x >= innerWidth || y < 0 || y >= innerHeight) continue;
  var end = x + reach, ok = end >= 0 && end < innerWidth;
  for (var d = 0; ok && Math.abs(d) <= Math.abs(reach); d += (reach < 0 ? -10 : 10)) {
    ok = clearAt(x + d, y);
    if (reach === 0) break;
  }
  if (ok) return [x, y];
}
return null;
"""

    def clear_spot(self, xs, ys, reach=0):
        """The first point (x, y) of the candidates, in the frame's window coordinates, where
        nothing but text or the page lies, along `reach` points to the right (or left, when
        negative) of it too; None when every candidate meets something."""
        return self.frame_script(self._CLEAR_SPOT % (list(xs), list(ys), reach))

    def swipe(self, dx):
        """A quick horizontal movement across the page where no link or picture lies (a
        right swipe starts right of the strip at the left edge, which is the screen's own
        swipe back)."""
        size = self.frame_script("return [innerWidth, innerHeight];")
        if not size or not size[0] or not size[1]:
            raise AssertionError("the web view's page has no size to swipe on")
        width, height = size
        start_x = 120 if dx > 0 else width - 40
        spot = wait_until("no place on the page to swipe across without a link or a picture",
                          lambda: self.clear_spot([start_x], range(60, int(height) - 110, 15), dx))
        self.drag_in_frame(spot[0], spot[1], dx)

    def screenshot(self, name):
        """Saves the page as <shots>/<name>.png (nothing without a shots folder)."""
        if not self.shots:
            return None
        self.driver.switch_to.default_content()
        path = os.path.join(self.shots, name + ".png")
        if not self.driver.save_screenshot(path):
            raise AssertionError(f"no screenshot {path}")
        return path

    # ---- Waiting for the screen to rest ----

    def wait_resting(self, element, what="the view never came to rest", timeout=20):
        """Waits until the element stays where it is over six looks in a row (a list still
        gliding from the wheel, or a screen still sliding in, only stops at a tap). `element`
        may be a function that finds it: it is then found anew at each look, since the display
        replaces a view's element when it redraws the view."""
        from selenium.common.exceptions import StaleElementReferenceException
        tops = []

        def resting():
            try:
                tops.append(self.top_of(element() if callable(element) else element))
            except StaleElementReferenceException:
                if not callable(element):
                    raise
                return False
            return len(tops) > 5 and len(set(tops[-6:])) == 1
        wait_until(what, resting, timeout=timeout, step=0.15)
        return tops[-1]


    def wait_still(self, what="the screen never came to rest", timeout=20):
        """Waits until the display's feed brings no change over six looks in a row: nothing on
        the screen moves, fades or is drawn anew (a tap then meets what the person sees)."""
        versions = []

        def still():
            versions.append(self.script("return document.getElementById('screen').dataset.version;"))
            return len(versions) > 5 and len(set(versions[-6:])) == 1
        wait_until(what, still, timeout=timeout, step=0.15)


class ReaderScreen(Screen):
    """The thread reader's page in its web view's frame: its header and posts, its links,
    the taps and swipes that turn its pages, and the reader's bars around it."""

    def header(self):
        return self.frame_script(
            "var h = document.getElementById('titlewrap'); return h ? h.innerText : null;") or ""

    def authors(self):
        return self.frame_script(
            "return Array.from(document.querySelectorAll('#postwrap .lk a[href^=\"http://author:\"]'))"
            ".map(function (a) { return a.textContent.trim(); });") or []

    def page_shows(self, what, text, authors=None, timeout=10):
        """Waits until the header holds `text` (and the posts are by `authors`, in order, or
        `authors` answers yes for the posts' authors), in the document the frame says it
        shows (not one it is about to be given)."""
        def shown():
            if not self.frame_settled():
                return None
            header = self.header()
            if text not in header:
                return None
            if authors is not None:
                seen = self.authors()
                if not (authors(seen) if callable(authors) else seen == authors):
                    return None
            return header
        wait_until(f"{what}: the page never showed {text!r}"
                   + (" with the posts' authors as expected" if authors else "")
                   + f"; it shows {self.header()!r} by {self.authors()}", shown, timeout)

    def pages(self):
        """The page the reader shows and the thread's count of pages, (current, total), as the
        page's footer says them, or None while it says none. The footer is written once a page
        has been read; the header already names the page being loaded, and before the first
        page is read it counts no more pages than that one."""
        if not self.frame_settled():
            return None
        footer = self.frame_script(
            "var f = document.getElementById('footerwrap'); return f ? f.innerText : null;")
        found = re.search(r"第(\d+)页 \| 共(\d+)页", footer or "")
        return (int(found.group(1)), int(found.group(2))) if found else None

    def at_top(self, what):
        """A page the reader turned to opens at its top, in the frame and in the web view's
        scroller the application reads, once the frame shows its document."""
        wait_until(f"{what}: the page did not open at its top (the frame is at {self.page_top()})",
                   lambda: self.frame_settled() and self.page_top() == 0, timeout=3)

    # What the reader's frame shows from a turn on: on the display's page, the documents the
    # frame says it shows (its 'ready'), and how long the reader's loading cover ("下载第N页...")
    # showed after the person's act (the pointer lifted or the swipe the frame told of last):
    # the reader shows it from the act to the turned page's writing; in the frame's window,
    # which stays as the view's documents come into it in place, each document as it comes:
    # the page its header names and its count of posts.
    _WATCH_READIES = """
window.qimuTurnReadies = [];
window.qimuTurnAct = false;
window.qimuTurnCover = [null, null];
if (!window.qimuReadyWatch) {
  window.qimuReadyWatch = true;
  addEventListener('message', function (e) {
    var f = document.querySelector(%r), d = e.data;
    if (!f || e.source !== f.contentWindow || !d || d.qimu !== 1) return;
    if (d.kind === 'up' || d.kind === 'swipe') { qimuTurnAct = true; qimuTurnCover = [null, null]; }
    if (d.kind === 'ready') qimuTurnReadies.push(d.key);
  });
  new MutationObserver(function () {
    if (!qimuTurnAct || qimuTurnCover[1] !== null) return;
    var labels = document.querySelectorAll('#screen .v[data-class="UILabel"]'), shown = false;
    for (var i = 0; i < labels.length && !shown; i++) shown = /^下载第\\d+页/.test(labels[i].textContent);
    if (shown && qimuTurnCover[0] === null) qimuTurnCover[0] = performance.now();
    if (!shown && qimuTurnCover[0] !== null) qimuTurnCover[1] = performance.now();
  }).observe(document.getElementById('screen'), { childList: true, subtree: true, characterData: true });
}
"""
    _WATCH_SHOWN = """
window.qimuTurnShown = [];
if (!window.qimuShownWatch) {
  window.qimuShownWatch = true;
  // After the frame's own script has put the document it was sent in place.
  addEventListener('message', function (e) {
    if (!e.data || e.data.qimu !== 1 || e.data.kind !== 'show') return;
    var h = document.getElementById('titlewrap'), page = /第\\d+页/.exec(h ? h.textContent : '');
    qimuTurnShown.push([page ? page[0] : '', document.querySelectorAll('#postwrap .postcontent').length]);
  });
}
"""
    # The reader writes a turn's loading page only when the page has not come this long after
    # it showed its loading cover (its kLoadingPageDelay). The page sees the cover come and go
    # each as late as the display's feed brings it, by up to about FEED_JITTER_MS more for one
    # than for the other on a loaded machine.
    LOADING_PAGE_DELAY_MS = 150
    FEED_JITTER_MS = 50

    def watch_turn(self):
        """Starts a record of the documents the reader's frame shows (see turn_documents), once
        it says it shows the view's newest."""
        wait_until("the reader's frame never said it shows the newest document", self.frame_settled)
        self.script(self._WATCH_READIES % self._WEB_FRAME)
        if self.frame_script(self._WATCH_SHOWN + "return true;") is not True:
            raise AssertionError("the reader's frame could not be watched")

    def turn_documents(self, what):
        """The documents the reader's frame showed since watch_turn, in order, once it says it
        shows the view's newest, each as [the page its header names, its count of posts]; and
        how long the page showed the reader's loading cover meanwhile (ms, None when it saw it
        neither come nor go)."""
        wait_until(f"{what}: the frame never said it shows the newest document", self.frame_settled)
        readies, cover = self.script("return [window.qimuTurnReadies, window.qimuTurnCover];")
        shown = self.frame_script("return window.qimuTurnShown || null;")
        if shown is None:
            raise AssertionError(f"{what}: the frame was sent to its document by navigation "
                                 f"(it said it shows {len(readies)} documents)")
        if len(shown) != len(readies):
            raise AssertionError(f"{what}: the frame said it shows {len(readies)} documents, and "
                                 f"was given {len(shown)}: {shown}")
        return shown, (None if None in cover else round(cover[1] - cover[0]))

    def one_document(self, what, page, posts):
        """The turn just waited for showed the frame one document, page `page` with that many
        posts: a page that comes within the loading page's delay takes the place of the one
        before with nothing between them. A loading page shown first is the reader's only when
        its loading cover showed about that delay or longer (the page was late). Answers what
        turn_documents does."""
        shown, cover = self.turn_documents(what)
        late = cover is not None and cover >= self.LOADING_PAGE_DELAY_MS - self.FEED_JITTER_MS
        if shown == [[f"第{page}页", posts]] or (late and shown == [[f"第{page}页", 0], [f"第{page}页", posts]]):
            return shown, cover
        raise AssertionError(f"{what}: the frame showed {len(shown)} document(s) for the turn, not only "
                             f"page {page} with {posts} posts (nor its loading page first, after the "
                             f"loading cover's {self.LOADING_PAGE_DELAY_MS} ms): {shown}, the cover "
                             f"shown {cover} ms")

    def tap_link(self, href):
        self.tap_in_frame(f'a[href="{href}"]')

    def tap_post_text(self, text):
        self.tap_in_frame(xpath=f'//*[@id="postwrap"]//p[contains(., "{text}")]')

    def on_picture(self, source, gesture):
        """A double tap ("double tap") or a long press ("hold") on the page's picture."""
        def act():
            picture = self.driver.find_element(self.By.CSS_SELECTOR,
                                               f'img[data-qimu-src="{source}"]')
            chain = self.ActionChains(self.driver)
            if gesture == "double tap":
                chain.double_click(picture)
            else:
                chain.click_and_hold(picture).pause(1.2).release()
            chain.perform()
            return True
        wait_until(f"no picture {source} on the page", lambda: self.in_frame(act))

    # The reader's bottom bar (the first view after the web view that holds buttons): its top,
    # whether it is in view, and its buttons; null while there is none.
    _BOTTOM_BAR = """
var web = document.querySelector('#screen .v[data-class="KWWebView"]');
var screen = document.getElementById('screen').getBoundingClientRect();
for (var s = web && web.nextElementSibling; s; s = s.nextElementSibling) {
  var buttons = s.querySelectorAll(':scope > .v[data-class="UIButton"]');
  if (!buttons.length) continue;
  var r = s.getBoundingClientRect();
  return [r.top, r.top < screen.bottom - 1 && s.checkVisibility(), Array.from(buttons)];
}
return null;
"""

    def bars_at_rest(self, shown=None, what="the reader's bars never came to rest", timeout=25):
        """Waits until the reader's bottom bar stays where it is over four looks in a row (its
        slide takes a quarter of a second), in view when `shown` is true, out of it when false,
        either when None; answers whether it is in view."""
        looks = []

        def resting():
            bar = self.script(self._BOTTOM_BAR)
            looks.append(bar[:2] if bar else None)
            last = looks[-4:]
            return len(last) == 4 and last[0] is not None and all(look == last[0] for look in last) \
                and (shown is None or last[0][1] == shown)
        wait_until(what, resting, timeout=timeout, step=0.1)
        return looks[-1][1]

    def tap_page(self):
        """A single tap on the page where no link, picture or handler lies, away from the
        bands at its top and bottom that scroll it (it shows or hides the reader's bars)."""
        size = wait_until("the web view's page has no size", lambda: self.frame_script(
            "return innerWidth && innerHeight ? [innerWidth, innerHeight] : null;"))
        width, height = size
        spot = wait_until("no place on the page to tap without a link or a picture",
                          lambda: self.clear_spot([width // 2, width // 3, 2 * width // 3],
                                                  range(150, int(height) - 180, 20)))
        self.tap_at(spot[0], spot[1])

    def wait_panel_gone(self):
        """Waits until the reader's tool panel and page menu are gone: one sliding away still
        holds the page's and the bar's touches until it has left."""
        wait_until("the reader's panel never went", lambda: not self.script(
            "return !!document.querySelector('#screen .v[data-class=\"ThreadToolBar\"],"
            " #screen .v[data-class=\"MenuView\"]');"), timeout=10)

    def tap_bar_button(self, index=-1):
        """Taps the button of the reader's bottom bar at `index` (the last by default) as a
        person does. The bars hide by themselves a while after they come, so they are brought
        afresh (when in view, a tap on the page hides them first) and the button is tapped
        once the bar rests in view."""
        self.wait_panel_gone()
        if self.bars_at_rest():
            self.tap_page()
            self.bars_at_rest(False, "a tap on the page did not hide the reader's bars")
        self.tap_page()
        self.bars_at_rest(True, "a tap on the page did not bring the reader's bars")
        self.tap_found(lambda: self.script(self._BOTTOM_BAR)[2][index], "the bottom bar's button")

    def open_tool_panel(self):
        """Opens the reader's tool panel (the bottom bar's last button) and waits until it
        rests in view."""
        self.tap_bar_button(-1)
        self.wait_resting(self.find("ThreadToolBar", timeout=15),
                          "the tool panel never came to rest")
        return self.find_button("回复帖子")

    def bar_shown(self):
        """Whether the reader's tool bar (the row of buttons beside the page) is in view."""
        return self.script(
            "var web = document.querySelector('#screen .v[data-class=\"KWWebView\"]');"
            "var screen = document.getElementById('screen').getBoundingClientRect();"
            "for (var s = web && web.nextElementSibling; s; s = s.nextElementSibling) {"
            "  if (!s.querySelector(':scope > .v[data-class=\"UIButton\"]')) continue;"
            "  var r = s.getBoundingClientRect();"
            "  return r.top < screen.bottom - 1 && s.checkVisibility();"
            "}"
            "return null;")
