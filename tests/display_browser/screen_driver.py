"""Driving a screen of the display in headless Chromium as a person does: find a view by its
class or its text, tap it, type into it, wait for a text, take a screenshot. Every view of the
display is a `div.v` whose `data-class` is the view's class; a label's text is the element's
text. Shared by the browser tests."""
import os

from display_session import wait_until


def _by():
    from selenium.webdriver.common.by import By
    return By


def _literal(text):
    """`text` as an XPath string literal."""
    if "'" not in text:
        return f"'{text}'"
    if '"' not in text:
        return f'"{text}"'
    parts = text.split("'")
    return "concat(" + ", \"'\", ".join(f"'{p}'" for p in parts) + ")"


def view_xpath(cls=None, text=None, inside=None):
    """XPath of the views of class `cls` (any class when None) whose text contains `text`
    (any text when None), within the views of class `inside` when given."""
    path = f'//div[@data-class={_literal(inside)}]' if inside else ""
    test = "[contains(concat(' ', @class, ' '), ' v ')]"
    if cls:
        test += f"[@data-class={_literal(cls)}]"
    if text is not None:
        test += f"[contains(., {_literal(text)})]"
    return f"{path}//div{test}"


def find_views(driver, cls=None, text=None, inside=None):
    return driver.find_elements(_by().XPATH, view_xpath(cls, text, inside))


def find_view(driver, cls=None, text=None, inside=None, timeout=10):
    """The innermost view of that class and text (waits until there is one)."""
    def found():
        views = find_views(driver, cls, text, inside)
        return views[-1] if views else None
    return wait_until(f"no view of class {cls!r} with text {text!r}", found, timeout)


def texts(driver, cls="UILabel", inside=None):
    """The texts of the views of that class, in page order (none while the display replaces
    them)."""
    from selenium.common.exceptions import StaleElementReferenceException
    try:
        return [v.text for v in find_views(driver, cls, None, inside)]
    except StaleElementReferenceException:
        return []


def tap(driver, element):
    """A click on the middle of the element, as a person taps."""
    from selenium.webdriver.common.action_chains import ActionChains
    ActionChains(driver).move_to_element(element).click().perform()


def _fresh(action, what, timeout=10):
    """Runs `action` until it gets through without meeting an element that the display
    replaced under it (the screen redraws while it is driven)."""
    from selenium.common.exceptions import StaleElementReferenceException
    failures = []

    def attempt():
        try:
            return (action(),)
        except StaleElementReferenceException as error:
            failures.append(error)
            return None
    return wait_until(f"{what}: the element kept being replaced", attempt, timeout)[0]


def tap_view(driver, cls=None, text=None, inside=None, timeout=10):
    def find_and_tap():
        element = find_view(driver, cls, text, inside, timeout)
        tap(driver, element)
        return element
    return _fresh(find_and_tap, f"tapping the {cls or 'view'} {text or ''}", timeout)


def tap_xpath(driver, xpath, timeout=10):
    """Taps the first element the XPath finds (waits until there is one)."""
    def find_and_tap():
        element = wait_until(f"nothing at {xpath}",
                             lambda: (driver.find_elements(_by().XPATH, xpath) or [None])[0],
                             timeout)
        tap(driver, element)
        return element
    return _fresh(find_and_tap, f"tapping {xpath}", timeout)


def type_into(driver, cls, text, submit=False, timeout=10):
    """Taps the text field (its input) of the view of class `cls` and types `text` (then
    return)."""
    from selenium.webdriver.common.keys import Keys

    def find_and_type():
        field = find_view(driver, cls, None, None, timeout).find_element(
            _by().CSS_SELECTOR, "input, textarea")
        tap(driver, field)
        field.send_keys(text)
        if submit:
            field.send_keys(Keys.ENTER)
        return field
    return _fresh(find_and_type, f"typing into the {cls}", timeout)


def wait_for_text(driver, text, cls="UILabel", inside=None, timeout=10):
    """Waits until a view of that class shows a text containing `text`; answers that text."""
    def shown():
        for t in texts(driver, cls, inside):
            if text in t:
                return t
        return None
    return wait_until(f"no {cls} showed {text!r}; they show {texts(driver, cls, inside)}",
                      shown, timeout)


def wait_for_match(driver, pattern, cls="UILabel", inside=None, timeout=10):
    """Waits until a view of that class shows a text matching the regular expression."""
    import re
    expression = re.compile(pattern)
    def shown():
        for t in texts(driver, cls, inside):
            if expression.search(t):
                return t
        return None
    return wait_until(f"no {cls} matched {pattern!r}; they show {texts(driver, cls, inside)}",
                      shown, timeout)


def screenshot(driver, path):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if not driver.save_screenshot(path):
        raise AssertionError(f"no screenshot was saved at {path}")
    print(f"screenshot: {path}", flush=True)
    return path

