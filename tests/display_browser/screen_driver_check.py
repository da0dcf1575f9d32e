#!/usr/bin/env python3
"""The screen driver's find-then-tap without a browser: a view the display replaced between the
look and the tap is found again and tapped once; the tap itself is never tried again, and a
view that is never found, or a tap that fails otherwise, fails the step. Exits 77 (skipped)
when python3-selenium is not installed."""
import sys

from display_session import skip

try:
    from selenium.common.exceptions import (ElementClickInterceptedException,
                                            StaleElementReferenceException)
except ImportError:
    skip("python3-selenium is not installed (scripts/install-deps installs it)")

from screen_driver import Screen


class RecordingScreen(Screen):
    """A screen whose taps are recorded; a tap on a replaced element fails as the browser
    fails it (before pressing anything), and `refuse` is raised as the browser's own
    failure of a tap that reached the page."""
    def __init__(self, replaced=(), refuse=None):
        super().__init__(driver=None)
        self.replaced = set(replaced)
        self.refuse = refuse
        self.tapped = []

    def tap(self, element):
        if element in self.replaced:
            raise StaleElementReferenceException("stale element reference")
        if self.refuse:
            raise self.refuse
        self.tapped.append(element)


def finder(answers):
    """A find() answering the given elements in turn, the last one from then on."""
    looks = []

    def find():
        looks.append(len(looks))
        return answers[min(len(looks) - 1, len(answers) - 1)]
    return find, looks


def check(name, condition):
    if not condition:
        raise AssertionError(name)
    print(f"ok: {name}")


def main():
    # Replaced twice between the look and the tap: the third look is tapped, once.
    screen = RecordingScreen(replaced={"old-1", "old-2"})
    find, looks = finder(["old-1", "old-2", "button"])
    check("the tap answers the element it tapped",
          screen.tap_found(find, "the button", timeout=5) == "button")
    check("a replaced view is looked for again, and tapped once",
          screen.tapped == ["button"] and len(looks) == 3)

    # Not replaced: one look, one tap.
    screen = RecordingScreen()
    find, looks = finder(["button"])
    screen.tap_found(find)
    check("a view in place is looked for and tapped once",
          screen.tapped == ["button"] and len(looks) == 1)

    # A tap the browser failed after it reached the page is not tried again.
    screen = RecordingScreen(refuse=ElementClickInterceptedException("covered"))
    find, looks = finder(["button"])
    try:
        screen.tap_found(find)
        check("a tap that failed on the page fails the step", False)
    except ElementClickInterceptedException:
        check("a tap that failed on the page fails the step, tried once", len(looks) == 1)

    # Replaced at every look: the step fails by its deadline, saying what it tapped.
    screen = RecordingScreen(replaced={"old"})
    find, _ = finder(["old"])
    try:
        screen.tap_found(find, "the weather button", timeout=0.3)
        check("a view replaced at every look fails the step", False)
    except AssertionError as error:
        check("a view replaced at every look fails the step, saying which",
              "the weather button" in str(error) and not screen.tapped)
    return 0


if __name__ == "__main__":
    sys.exit(main())
