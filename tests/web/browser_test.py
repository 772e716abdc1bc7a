#!/usr/bin/env python3
"""The game's page in headless Chromium: first frame, OK on the first-run consent screen (a finger:
the sound, held by the browser until then, comes on), through the splash into the menu (the canvas
holding the game's whole frame after frames copied in part) and level 1 (mouse), the cars tapped in the solver's order (touch), the complete screen, the progress still
there after a reload, a touch the browser cancels doing nothing, and lost graphics reported on the
page. In the same browser: a second tab kept out while the first plays and starting, with its
progress, once the first is closed; a load whose read of the browser's storage fails leaving the
saved progress as it was. Then, in a fresh browser, the page as in the EEA: the consent form
answered with its Consent button, kept after a reload; then Withdraw consent in the privacy settings, and
after the next reload the form and the first-run screen ask again. Then, at a phone's 390x844
with a notch and a home bar, the page as a phone keeps it (kept_offline, next_launch). The first
pass uploads its analytics rows ("?analytics-upload") through the page server's forwarder to a
recording endpoint on loopback: the level's events arrive there with the page's install and
platform, as the fixed insert the server builds (and the forwarder refuses what is not an upload).
Saves a screenshot of each step.

  python3 tests/web/browser_test.py --page build/web --levels-tool build/asan/app/levels/vexlot-levels \
      [--shots docs/screenshots] [--chromium /usr/bin/chromium] [--driver /usr/bin/chromedriver]

Exit status 0 when every step passed; otherwise the step that failed, the page's last console
lines and a screenshot of where it stopped (in --shots).
"""
import argparse
import http.client
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Browser, free_port  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
START_SCENE, MENU_SCENE, LEVEL_SCENE = 0, 1, 2
LEVEL_FILE = "assets/levels/level_000.json"
CARS = "Levels/level_000/Lot/Cars/"  # level 1's object is named after its file
CONSENT_OK = "Okbutton"  # the first-run consent screen's OK
SPLASH_WAIT = 60  # the splash hands over to the menu 12 s after it starts, an app-open ad may come first
AD_CLOSE = "ad close"  # a full-screen ad's close button
FORM_CONSENT = "consent form: Consent"  # the consent service's form (in the EEA): its Consent button
FORM_STORED = "consent: answer stored: consent (purposes 1111)"
SETTINGS = "VX_SettingBn"  # the menu's settings button
PRIVACY = "Open"  # the settings panel's Privacy button (PrivacySettings.Open)
WITHDRAW = "WithdrawConsent"  # the privacy panel's Withdraw consent
CONSENT_AD = "ConsentAd"
GAME_LOG = "/data/vexlot/vexlot.log"  # the data folder the page mounts (app/web/pre.js), the game's log in it
LEVEL_SELECTION = "Canvas/LevelSelection"  # where the menu opens once a level was won
LEVEL_SELECTION_BACK = "Canvas/LevelSelection/BackButton"
COMPLETE = "Canvas/LevelComplete"
COMPLETE_PANEL = "Canvas/LevelComplete/CompletePanel"
NEXT = "Canvas/LevelComplete/NextButton"
UNLOCKED = "Level1_Unlocked"
COINS = "TotalCash"
ELSEWHERE = "Vexlot is already open in another tab or window of this browser"  # a second tab's page says so
# Run in the page before its own scripts: the first open of the saved data's database fails.
FAIL_FIRST_READ = ("(function() { var f = window.indexedDB, open = f.open.bind(f), n = 0; f.open = function(name) {"
                   " if (name === '/data' && n++ === 0) throw new Error('the first open fails'); return open.apply(null, arguments); }; })();")
# Run in the page before its own scripts: the browser's storage is full until the page sets
# vexlotTestFull to false. Each write transaction is aborted with a quota error before it commits,
# as a browser does when the origin is over its quota (Chromium's own quota override does not
# reach a page's IndexedDB here).
FULL_QUOTA = ("(function() { var real = IDBDatabase.prototype.transaction; window.vexlotTestFull = true;"
              " IDBDatabase.prototype.transaction = function(names, mode) { var tx = real.apply(this, arguments);"
              " if (mode === 'readwrite' && window.vexlotTestFull) { Object.defineProperty(tx, 'error', {value:"
              " new DOMException('The quota has been exceeded.', 'QuotaExceededError')});"
              " queueMicrotask(function() { try { tx.abort(); } catch (e) {} }); } return tx; }; })();")
NO_WAKE_LOCK = "delete Navigator.prototype.wakeLock;"  # run in the page first: a browser without it
NO_WAKE_LINE = "this browser has no Screen Wake Lock"
NOT_SAVED = "progress is not being saved"  # the game's line when its stores' writes will not last
BAD_PART = "is not valid percent-encoding; ignored"  # the page's line for a stray % in its address
NOTICE, NOTICE_END = "store notice", "store notice end"  # the menu's band about saving: its corners
COINS_SHOWN = "Canvas/CoinBar"  # where the menu shows the coins
PREFS_FILE = "/data/vexlot/prefs.db"  # the progress store, as the page's storage keys it
STORAGE_CLOSED = "the browser closed its storage under the game"
DAMAGED_SAVE = "was damaged and could not be read"
PHONE = (390, 844)
SAFE_TOP, SAFE_BOTTOM = 47, 34  # a 390x844 phone's notch and home bar, in page pixels
NO_LEVEL = "?level=999"
TAB, ENTER = "\ue004", "\ue007"  # WebDriver's key values  # a level that does not exist: the game refuses to start


class StepFailed(Exception):
    pass


def play_level_1(browser, page, order, shot=None):
    """Level 1 on screen: its cars tapped in the solver's order (touch), up to the complete screen;
    returns the coins then."""
    page.step = "level 1"
    page.wait("the level scene", lambda: page.scene() == LEVEL_SCENE, 20)
    page.wait("the cars", lambda: all(page.active(CARS + c) for c in order), 10)
    if shot:
        time.sleep(0.5)  # the lot settles on screen before the picture
        shot("web-4-level.png")
    for car in order:
        page.step = f"car {car}"
        browser.tap(*page.point(CARS + car), touch=True)
        page.wait(f"car {car} to leave the lot", lambda: not page.active(CARS + car), 20)
    page.step = "the complete screen"
    page.wait(page.step, lambda: page.active(COMPLETE), 20)
    page.wait("the complete panel", lambda: page.active(COMPLETE_PANEL), 10)
    if shot:
        time.sleep(0.5)  # its panel comes in
        shot("web-5-complete.png")
    return page.pref(COINS)


def solver_order(tool):
    """The level's cars in the order the solver taps them (the native level tool)."""
    out = subprocess.run([tool, "solve", "--model-only", os.path.join(ROOT, LEVEL_FILE)], capture_output=True,
                         text=True, timeout=60)
    m = re.search(r"^\s*taps: (.+)$", out.stdout, re.M)
    if out.returncode != 0 or not m:
        raise StepFailed(f"the level tool gave no order for {LEVEL_FILE}: {out.stdout}{out.stderr}")
    return m.group(1).split()


class Page:
    def __init__(self, browser):
        self.b = browser
        self.ads_closed = 0
        self.step = "the first frame"

    def call(self, name, ret, types, *args):
        return self.b.run("return Module.calledRun ? Module.ccall(arguments[0], arguments[1], arguments[2], arguments[3]) : null",
                          name, ret, list(types), list(args))

    def scene(self):
        v = self.call("vexlot_page_scene", "number", [])
        return -1 if v is None else v

    def active(self, path):
        return self.call("vexlot_page_active", "number", ["string"], path) == 1

    def canvas_at(self):
        """Where the canvas's top-left corner is in the page (inside the safe area)."""
        r = self.b.run("var r = document.getElementById('canvas').getBoundingClientRect(); return [r.left, r.top];")
        return r[0], r[1]

    def point(self, path):
        v = self.call("vexlot_page_point", "string", ["string"], path)
        if not v:
            raise StepFailed(f"the page cannot place {path}")
        x, y = (float(t) for t in v.split())
        left, top = self.canvas_at()
        return x + left, y + top

    def button(self, method):
        return self.call("vexlot_page_button", "string", ["string"], method) or ""

    def pref(self, key):
        return self.call("vexlot_page_pref", "number", ["string", "number"], key, 0)  # the game reads an unsaved number as 0

    def sound(self):
        """The state of the page's sound contexts ("running", "suspended"), comma-separated."""
        return self.b.run("return typeof AL === 'undefined' ? '' : Object.values(AL.contexts).filter(Boolean)"
                          ".map(function(c) { return c.audioCtx.state; }).join(',')")

    def lines(self):
        """What the page printed (its own notes, the game's terminal output)."""
        return self.b.run("return (window.Module && Module.lines) || []") or []

    def log(self):
        """The game's console lines, from its log in the data folder (in the browser's storage)."""
        return self.b.run("try { return Module.FS.readFile(arguments[0], {encoding: 'utf8'}).split('\\n'); }"
                          " catch (e) { return []; }", GAME_LOG) or []

    def picture(self):
        """The game's picture on the canvas, (left, top, right, bottom) in page units."""
        v = self.call("vexlot_page_picture", "string", [])
        if not v:
            raise StepFailed("the page cannot place the game's picture")
        return tuple(float(t) for t in v.split())

    def spot(self, name):
        v = self.call("vexlot_page_spot", "string", ["string"], name)
        if not v:
            return None
        left, top = self.canvas_at()
        x, y = (float(t) for t in v.split())
        return x + left, y + top

    def close_ad(self):
        """A full-screen ad on screen (the app-open ad after the splash, say) is closed with its X,
        once it offers one, as a player would."""
        where = self.spot(AD_CLOSE)
        if where:
            self.b.tap(*where)
            self.ads_closed += 1

    def first_frame(self):
        self.wait("the first frame", lambda: self.b.run("return (window.Module && Module.firstFrameAt) || 0"), 30)

    def saved(self):
        """Waits until what the game saved is in the browser's storage."""
        self.wait("saving to the browser's storage", lambda: self.b.run(
            "var p = Module.vexlotPersist; return !!p && p.syncs > 0 && !p.syncing && !p.dirty && !p.scheduled && !p.failures"), 10)

    def progress(self):
        return self.pref(UNLOCKED), self.pref(COINS)

    def reload(self):
        """Once what the game saved is in the browser's storage, the page is loaded again."""
        self.saved()
        self.b.refresh()
        self.first_frame()

    def menu_without_asking(self):
        """True once the menu is on screen; fails if a consent screen or form asks on the way."""
        if self.button(CONSENT_OK):
            raise StepFailed("the consent screen asks again after the reload")
        if self.spot(FORM_CONSENT):
            raise StepFailed("the consent form asks again after the reload")
        return self.scene() == MENU_SCENE

    def wait(self, what, pred, seconds):
        deadline = time.monotonic() + seconds
        while True:
            self.close_ad()
            v = pred()
            if v:
                return v
            if time.monotonic() > deadline:
                raise StepFailed(f"timed out waiting for {what}")
            time.sleep(0.05)


# Run in the page between two frames: the canvas's pixels against the frame the game drew offscreen
# (the framebuffer of the game's own whose colour texture matches best), within the picture, and a
# bar's pixel against the frame's edge pixel of its row. [differing bytes, bar matches].
CANVAS_HOLDS_FRAME = """
var g = GLctx, c = Module.canvas, r = c.getBoundingClientRect(), p = arguments[0];
var sx = c.width / r.width, sy = c.height / r.height;
var x = Math.round(p[0] * sx), w = Math.round(p[2] * sx) - x;
var top = Math.round(p[1] * sy), h = Math.round(p[3] * sy) - top, y = c.height - top - h;
Module.pauseMainLoop();
var win = new Uint8Array(c.width * c.height * 4);
g.bindFramebuffer(g.READ_FRAMEBUFFER, null);
g.readPixels(0, 0, c.width, c.height, g.RGBA, g.UNSIGNED_BYTE, win);
var best = null;
GL.framebuffers.forEach(function(fb) {
  if (!fb) return;
  g.bindFramebuffer(g.READ_FRAMEBUFFER, fb);
  if (g.checkFramebufferStatus(g.READ_FRAMEBUFFER) !== g.FRAMEBUFFER_COMPLETE ||
      g.getFramebufferAttachmentParameter(g.READ_FRAMEBUFFER, g.COLOR_ATTACHMENT0, g.FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) !== g.TEXTURE) return;
  var px = new Uint8Array(w * h * 4);
  g.readPixels(0, 0, w, h, g.RGBA, g.UNSIGNED_BYTE, px);
  var d = 0;
  for (var row = 0; row < h; row++)
    for (var i = 0; i < w * 4; i++) if (px[row * w * 4 + i] !== win[((y + row) * c.width + x) * 4 + i]) d++;
  if (!best || d < best.d) best = {d: d, px: px};
});
g.bindFramebuffer(g.READ_FRAMEBUFFER, null);
Module.resumeMainLoop();
if (!best) return [-1, false];
var row = h >> 1, bar = true;
if (x > 0) for (var k = 0; k < 3; k++) bar = bar && win[((y + row) * c.width) * 4 + k] === best.px[row * w * 4 + k];
if (y > 0) for (var k = 0; k < 3; k++) bar = bar && win[(w >> 1) * 4 + x * 4 + k] === best.px[(w >> 1) * 4 + k];
return [best.d, bar];
"""


def canvas_holds_frame(browser, page):
    """After frames drawn in part (the menu's road cars), the canvas shows the game's whole frame."""
    time.sleep(1.5)
    differing, bar = browser.run(CANVAS_HOLDS_FRAME, list(page.picture()))
    if differing != 0 or not bar:
        raise StepFailed(f"the canvas differs from the game's frame in {differing} bytes (its bars "
                         f"{'match' if bar else 'differ'}) after the menu's frames")


def first_run(browser, page, url, shot, order):
    """The default geography: the first-run consent screen, the menu, level 1 won, the reload."""
    page.step = "the first frame"
    browser.open(url + "?analytics-upload")
    page.first_frame()
    shot("web-1-first-frame.png")

    page.step = "the consent screen"
    scene = page.wait("a scene", lambda: page.scene() >= 0 and page.scene() + 1, 30) - 1
    if scene != START_SCENE:
        raise StepFailed(f"the page started in scene {scene}, not the start scene")
    ok = page.wait("the consent screen's OK", lambda: page.button(CONSENT_OK), 15)
    time.sleep(0.3)
    shot("web-2-consent.png")
    # Nothing can sound before the first touch: the game opens its sound device at that touch,
    # and the browser lets it play once the finger lifts.
    if page.sound() not in ("", "suspended"):
        raise StepFailed(f"the page's sound is '{page.sound()}' before any touch (the browser should hold it)")
    browser.tap(*page.point(ok), touch=True)
    page.wait("the sound after the first touch", lambda: page.sound() == "running", 5)

    page.step = "the menu"
    page.wait("the menu after the splash", lambda: page.scene() == MENU_SCENE, SPLASH_WAIT)
    unlocked, coins = page.pref(UNLOCKED), page.pref(COINS)
    play = page.wait("the Play button", lambda: page.button("OnPlayBtn"), 15)
    shot("web-3-menu.png")
    canvas_holds_frame(browser, page)
    awake(browser, page)
    browser.tap(*page.point(play))

    won = play_level_1(browser, page, order, shot)
    if won <= coins:
        raise StepFailed(f"{COINS} is {won} on the complete screen, {coins} before the level")

    page.step = "Next, back to the menu"
    page.wait("the Next button", lambda: page.active(NEXT), 15)
    browser.tap(*page.point(NEXT))
    page.wait("the menu", lambda: page.scene() == MENU_SCENE, 20)
    after = page.pref(UNLOCKED)
    if after != unlocked + 1:
        raise StepFailed(f"{UNLOCKED} is {after} after the level, {unlocked} before it")

    page.step = "the reload"
    page.reload()
    page.wait("the menu after the reload (the splash only)", page.menu_without_asking, SPLASH_WAIT)
    kept = (page.pref(UNLOCKED), page.pref(COINS))
    if kept != (after, won):
        raise StepFailed(f"{UNLOCKED}, {COINS} are {kept} after the reload, {(after, won)} before it")
    time.sleep(0.5)
    shot("web-6-after-reload.png")

    page.step = "a cancelled touch"
    page.wait("the level selection's Back", lambda: page.active(LEVEL_SELECTION_BACK), 10)
    x, y = page.point(LEVEL_SELECTION_BACK)
    browser.touch_cancelled(x, y)
    time.sleep(0.3)
    if not page.active(LEVEL_SELECTION):
        raise StepFailed("a touch the browser cancelled on Back left the level selection as a tap would")
    browser.tap(x, y, touch=True)
    page.wait("the level selection to close after a tap on Back", lambda: not page.active(LEVEL_SELECTION), 5)

    return (f"cars {' '.join(order)}; {UNLOCKED} {unlocked} -> {after}, {COINS} {coins} -> {won}, "
            "both kept after the reload; a cancelled touch no tap")


def graphics_lost(browser, page):
    """The browser takes the page's graphics back: the page says to reload, progress kept."""
    page.step = "the graphics lost"
    browser.run("document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()")
    page.wait("the page to say so", lambda: "Reload the page" in status(browser), 5)
    time.sleep(0.5)
    if "Reload the page" not in status(browser):
        raise StepFailed(f"the page's word on the lost graphics was replaced: {status(browser)}")
    return "lost graphics reported"


def cdp(browser, cmd, **params):
    """A command of Chromium's DevTools protocol on the current tab."""
    return browser.call("POST", browser.s("/goog/cdp/execute"), {"cmd": cmd, "params": params})


def wake_state(browser):
    return browser.run("return Module.vexlotWakeState") or {}


def awake(browser, page):
    """The game asks the screen never to sleep: the page holds a wake lock while it shows, lets it
    go when the tab is hidden, and takes it again when the tab comes back."""
    page.step = "the screen wake lock"
    page.wait("the wake lock", lambda: wake_state(browser).get("held"), 5)
    rect = browser.call("GET", browser.s("/window/rect"))
    browser.call("POST", browser.s("/window/minimize"), {})
    page.wait("the tab hidden", lambda: browser.run("return document.visibilityState") == "hidden", 5)
    page.wait("the wake lock let go", lambda: not wake_state(browser).get("held"), 5)
    browser.call("POST", browser.s("/window/rect"), {"width": rect["width"], "height": rect["height"]})
    page.wait("the tab shown", lambda: browser.run("return document.visibilityState") == "visible", 5)
    page.wait("the wake lock taken again", lambda: wake_state(browser).get("held") and wake_state(browser).get("takes") == 2, 5)


def second_tab(browser, page, url, shot):
    """A second tab of the page while the first plays: it says why on the page and does not start
    the game; once the first tab is closed it starts, with the progress the first one saved."""
    page.step = "a second tab"
    page.saved()
    kept = page.progress()
    first = browser.call("GET", browser.s("/window"))
    second = browser.call("POST", browser.s("/window/new"), {"type": "tab"})["handle"]
    browser.call("POST", browser.s("/window"), {"handle": second})
    browser.open(url)
    page.wait("the second tab to say the game is open in another one",
              lambda: ELSEWHERE in (browser.run("var b = document.getElementById('status'); return b ? b.textContent : ''") or ""), 15)
    if browser.run("return !!(window.Module && Module.calledRun)"):
        raise StepFailed("the second tab started the game while the first one plays")
    shot("web-8-second-tab.png")

    page.step = "the second tab, the first one closed"
    browser.call("POST", browser.s("/window"), {"handle": first})
    browser.call("DELETE", browser.s("/window"))
    browser.call("POST", browser.s("/window"), {"handle": second})
    page.first_frame()
    page.wait("the menu in the second tab", page.menu_without_asking, SPLASH_WAIT)
    if page.progress() != kept:
        raise StepFailed(f"{UNLOCKED}, {COINS} are {page.progress()} in the second tab, {kept} in the first")
    return f"a second tab kept out, then started with {UNLOCKED}, {COINS} {kept}"


def failed_read(browser, page):
    """A load whose read of the browser's storage fails plays on an empty folder, says progress is
    not being saved, and writes nothing back: the next load has the saved progress."""
    page.step = "a failed read of the browser's storage"
    page.saved()
    kept = page.progress()
    # On the same load, a browser without the Screen Wake Lock.
    script = browser.call("POST", browser.s("/goog/cdp/execute"), {
        "cmd": "Page.addScriptToEvaluateOnNewDocument", "params": {"source": FAIL_FIRST_READ + NO_WAKE_LOCK}})["identifier"]
    browser.refresh()
    page.first_frame()
    page.wait(f'"{NOT_SAVED}" on the page', lambda: any(NOT_SAVED in line for line in page.lines()), 10)
    ok = page.wait("the consent screen's OK (nothing was read)", lambda: page.button(CONSENT_OK), 15)
    browser.tap(*page.point(ok))  # the answer is written to the folder in memory
    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:  # a copy to the storage would start at once
        if browser.run("return Module.vexlotPersist.syncs + (Module.vexlotPersist.syncing ? 1 : 0)"):
            raise StepFailed("the page wrote to the browser's storage after failing to read it")
        time.sleep(0.1)
    said = sum(NO_WAKE_LINE in line for line in page.lines())
    if said != 1:
        raise StepFailed(f"the page said {said} times that the browser has no Screen Wake Lock, not once")

    page.step = "the load after the failed read"
    browser.call("POST", browser.s("/goog/cdp/execute"), {
        "cmd": "Page.removeScriptToEvaluateOnNewDocument", "params": {"identifier": script}})
    browser.refresh()
    page.first_frame()
    page.wait("the menu, nothing asked again", page.menu_without_asking, SPLASH_WAIT)
    if page.progress() != kept:
        raise StepFailed(f"{UNLOCKED}, {COINS} are {page.progress()} after the failed read, {kept} before it")
    return f"a failed read left {UNLOCKED}, {COINS} {kept} for the next load; no wake lock said once"


def consent_form(browser, page, url, shot):
    """In the EEA: the consent service's form comes up over the first-run screen and is answered
    with its Consent button; the answer is stored, the screen under the form has the pointer back,
    and after a reload the form does not ask again on the way to the menu."""
    page.step = "the consent form"
    browser.open(url + "?consent-geography=eea")
    page.first_frame()
    where = page.wait("the consent form's Consent button", lambda: page.spot(FORM_CONSENT), 30)
    time.sleep(0.3)
    shot("web-7-consent-form.png")
    browser.tap(*where)
    page.wait("the form to close", lambda: not page.spot(FORM_CONSENT), 10)
    page.wait(f'"{FORM_STORED}" in the game\'s log', lambda: any(FORM_STORED in line for line in page.log()), 10)

    page.step = "OK on the consent screen, under the form"
    ok = page.wait("the consent screen's OK", lambda: page.button(CONSENT_OK), 15)
    browser.tap(*page.point(ok))
    page.wait("the splash", lambda: not page.button(CONSENT_OK), 10)

    page.step = "the reload"
    page.reload()
    page.wait("the menu after the reload, the form answered", page.menu_without_asking, SPLASH_WAIT)

    page.step = "Withdraw consent in the privacy settings"
    for method in (SETTINGS, PRIVACY):
        button = page.wait(f"the button bound to {method}", lambda m=method: page.button(m), 10)
        browser.tap(*page.point(button))
    withdraw = page.wait("the privacy panel's Withdraw consent", lambda: page.button(WITHDRAW), 10)
    time.sleep(0.3)
    shot("web-14-privacy.png")
    browser.tap(*page.point(withdraw))
    page.wait('"ConsentAd" back to 0', lambda: page.pref(CONSENT_AD) == 0, 10)
    page.step = "the reload after withdrawing"
    page.reload()
    page.wait("the consent form asking again", lambda: page.spot(FORM_CONSENT), 30)
    page.wait("the first-run consent screen again", lambda: page.button(CONSENT_OK), 15)
    return f'"{FORM_STORED}", not asked again after the reload; withdrawn in the privacy settings, asked again after the next'


def notice_box(page):
    """The menu's notice band as (left, top, right, bottom) on the page, or None."""
    a, b = page.spot(NOTICE), page.spot(NOTICE_END)
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[0], b[0]), max(a[1], b[1])) if a and b else None


def status(browser):
    return browser.run("var b = document.getElementById('status'); return b ? b.textContent : ''") or ""


def covers(box, point, margin):
    """Whether the box comes within `margin` of the point (a button's centre: its half height)."""
    return box[0] - margin <= point[0] <= box[2] + margin and box[1] - margin <= point[1] <= box[3] + margin


def storage_state(browser):
    return browser.run("return Module.vexlotPersist") or {}


def next_to_menu(browser, page):
    page.step = "Next, back to the menu"
    page.wait("the Next button", lambda: page.active(NEXT), 15)
    time.sleep(0.6)  # the complete panel comes in
    browser.tap(*page.point(NEXT))
    page.wait("the menu", lambda: page.scene() == MENU_SCENE, 20)


def kept_offline(browser, page, url, order, shot, damaged):
    """The page as a phone keeps it: installable (the manifest and the service worker as Chromium
    sees them), a stray % in its address ignored, level 1 played again with the network cut (served
    by the service worker) while the storage's quota is a few bytes (the save fails, the menu says
    so without covering Back or the coins, the save is tried again and goes through once there is
    room), the storage deleted under the menu and written back, a game that refused to start
    letting another tab have the one-game lock, a canvas far past the drawing-buffer limit, a
    damaged progress file put aside with a word to the player; then a damaged data file and a
    missing game script served elsewhere, each ending in plain words and a retry."""
    damaged_url, damaged_dir, good_dir = damaged  # the build elsewhere, its data file cut short; its folder; the build's
    origin = url.rstrip("/")
    page.step = "a stray % in the address, on a phone with a notch and a home bar"
    # A phone's screen (a desktop window has a minimum width), with its safe area.
    cdp(browser, "Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1], deviceScaleFactor=1, mobile=True)
    cdp(browser, "Emulation.setSafeAreaInsetsOverride", insets={"top": SAFE_TOP, "bottom": SAFE_BOTTOM})
    browser.open(url + "?level=1&ref=100%&a=%FF")
    page.first_frame()
    area = browser.run("var r = document.getElementById('canvas').getBoundingClientRect(); return [r.top, r.bottom, innerHeight];")
    if area[0] != SAFE_TOP or area[2] - area[1] != SAFE_BOTTOM:
        raise StepFailed(f"the game's canvas (top, bottom, page height {area}) is not inside the safe area")
    page.wait("the cars", lambda: all(page.active(CARS + c) for c in order), 20)
    time.sleep(0.5)
    shot("web-12-safe-areas.png")
    if sum(BAD_PART in line for line in page.lines()) != 2:
        raise StepFailed(f"the page's lines do not say both bad address parts were ignored: {page.lines()[:6]}")
    won = play_level_1(browser, page, order)
    next_to_menu(browser, page)
    kept = page.progress()

    page.step = "installable"
    page.wait("the service worker", lambda: browser.run(
        "return navigator.serviceWorker.getRegistration().then(function(r) { return !!(r && r.active && r.active.state === 'activated'); })"), 30)
    manifest = cdp(browser, "Page.getAppManifest")
    if manifest.get("errors") or '"standalone"' not in manifest.get("data", ""):
        raise StepFailed(f"the manifest as Chromium reads it: {manifest}")
    errors = cdp(browser, "Page.getInstallabilityErrors").get("installabilityErrors")
    if errors:
        raise StepFailed(f"Chromium would not offer to install the page: {errors}")

    page.step = "offline, with no room to store anything"
    cdp(browser, "Network.enable")
    cdp(browser, "Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    full = cdp(browser, "Page.addScriptToEvaluateOnNewDocument", source=FULL_QUOTA)["identifier"]
    browser.open(url + "?level=1")
    page.first_frame()
    if not browser.run("return !!navigator.serviceWorker.controller && navigator.onLine === false"):
        raise StepFailed("the page offline is not served by its service worker, or thinks it is online")
    if play_level_1(browser, page, order) <= won:
        raise StepFailed("level 1 won offline paid no coins")
    won = page.pref(COINS)
    next_to_menu(browser, page)
    page.wait("a failed save tried again", lambda: storage_state(browser).get("failures", 0) >= 2, 20)
    box = page.wait("the notice on the menu", lambda: notice_box(page), 10)
    shot("web-9-not-saved.png")
    for name, path in (("Back", LEVEL_SELECTION_BACK), ("the coins", COINS_SHOWN)):
        if not page.active(path):
            raise StepFailed(f"{name} ({path}) is not on the menu with the notice")
        if covers(box, page.point(path), 0.03 * browser.run("return innerHeight")):
            raise StepFailed(f"the notice {box} covers {name} at {page.point(path)}")
    problem = storage_state(browser).get("problem", "")
    if "Error" in problem or "room" not in problem:
        raise StepFailed(f"the notice's reason is not in plain words: '{problem}'")
    cdp(browser, "Page.removeScriptToEvaluateOnNewDocument", identifier=full)
    browser.run("window.vexlotTestFull = false")
    page.wait("the save to go through with room again", lambda: storage_state(browser).get("failures") == 0, 20)
    page.wait("the notice gone", lambda: not notice_box(page), 5)
    cdp(browser, "Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    kept = (page.pref(UNLOCKED), won)

    page.step = "the storage deleted under the menu"
    cdp(browser, "Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    page.wait("the page to notice", lambda: any(STORAGE_CLOSED in line for line in page.lines()), 10)
    page.saved()
    browser.open(url + "?level=1")
    page.first_frame()
    page.wait("the level after the reload", lambda: page.scene() == LEVEL_SCENE, 20)
    if page.progress() != kept:
        raise StepFailed(f"{UNLOCKED}, {COINS} are {page.progress()} after the storage was deleted, {kept} before")

    page.step = "a game that refused to start"
    browser.open(url + NO_LEVEL)
    page.wait("the page to say so", lambda: "could not start" in status(browser), 30)
    first = browser.call("GET", browser.s("/window"))
    second = browser.call("POST", browser.s("/window/new"), {"type": "tab"})["handle"]
    browser.call("POST", browser.s("/window"), {"handle": second})
    browser.open(url + "?level=1")
    page.first_frame()  # not kept out by the tab where nothing runs

    page.step = "a canvas past the drawing-buffer limit"
    cdp(browser, "Emulation.setDeviceMetricsOverride", width=1440, height=3000, deviceScaleFactor=4, mobile=True)
    time.sleep(1.5)
    size = browser.run("var c = document.getElementById('canvas'), g = c.getContext('webgl2');"
                       " return [c.width, c.height, g.getParameter(g.MAX_TEXTURE_SIZE)];")
    if max(size[0], size[1]) > size[2] or "stopped" in status(browser):
        raise StepFailed(f"the canvas at 1440x3000, pixel ratio 4: {size}, the page says: {status(browser)}")
    if page.scene() != LEVEL_SCENE:
        raise StepFailed("the game stopped with the canvas past the drawing-buffer limit")
    browser.call("DELETE", browser.s("/window"))
    browser.call("POST", browser.s("/window"), {"handle": first})

    page.step = "a damaged progress file"
    # Written in the browser's storage while no game runs in any tab (this one refused to start).
    browser.run("var done = arguments[arguments.length - 1];"
                " var r = indexedDB.open('/data'); r.onsuccess = function() { var t = r.result.transaction(['FILE_DATA'], 'readwrite');"
                " var s = t.objectStore('FILE_DATA'); var g = s.get(arguments[0]); g.onsuccess = function() { var e = g.result;"
                " e.contents = new TextEncoder().encode('this is not a database, it was damaged on the way'); e.timestamp = new Date(); s.put(e, arguments[0]); };"
                " t.oncomplete = function() { r.result.close(); }; };".replace("arguments[0]", "'" + PREFS_FILE + "'"))
    time.sleep(0.5)
    browser.open(url)
    page.first_frame()
    page.wait("the page's line about it", lambda: any(DAMAGED_SAVE in line for line in page.lines()), 10)

    # The progress is gone, so the first-run screen asks again: answered with the keyboard.
    ok = page.wait("the consent screen's OK", lambda: page.button(CONSENT_OK), 15)
    page.step = "the consent screen's OK with Tab and Enter"
    browser.run("document.getElementById('canvas').focus()")
    focus = lambda: page.call("vexlot_page_focus", "string", []) or ""
    for _ in range(8):
        before = focus()
        browser.keys([TAB])
        now = page.wait("the focus to move (the next frame)", lambda: focus() != before and focus(), 5)
        if now == ok:
            break
    else:
        raise StepFailed(f"Tab never reached {ok}")
    shot("web-13-keyboard.png")
    browser.keys([ENTER])
    page.wait("the consent screen to go", lambda: not page.button(CONSENT_OK), 10)
    page.wait("the menu after the splash", lambda: page.scene() == MENU_SCENE, SPLASH_WAIT)
    page.wait("the notice on the menu", lambda: notice_box(page), 10)
    shot("web-10-damaged-save.png")

    page.step = "a damaged data file"
    browser.open(damaged_url)
    page.wait("the page to refuse it", lambda: "damaged or incomplete" in status(browser), 30)
    if browser.run("return !!(window.Module && Module.calledRun)"):
        raise StepFailed("the game started with a damaged data file")
    shot("web-11-damaged-file.png")
    page.step = "the service worker offered the damaged data file"
    worker = browser.run_async(
        "var done = arguments[0]; navigator.serviceWorker.register('sw.js').then(function(r) {"
        " var w = r.installing || r.waiting || r.active; if (!w || w.state === 'activated') return done(w ? w.state : 'none');"
        " w.addEventListener('statechange', function() { if (w.state === 'redundant' || w.state === 'activated') done(w.state); });"
        " }, function(e) { done('not registered: ' + e); });")
    caches = browser.run_async("var done = arguments[0]; caches.keys().then(function(k) { done(k.join(',')); });")
    if worker != "redundant" or "vexlot-" in caches:
        raise StepFailed(f"the service worker took a damaged build: it is {worker}, the caches are '{caches}'")

    page.step = "a missing game script"
    shutil.copy(os.path.join(good_dir, "vexlot.data"), os.path.join(damaged_dir, "vexlot.data"))
    os.remove(os.path.join(damaged_dir, "vexlot.js"))
    browser.open(damaged_url)
    page.wait("the page to say so", lambda: "could not be loaded" in status(browser), 30)
    if not browser.run("return !!document.querySelector('#status button')"):
        raise StepFailed("the page offers no retry for a missing game script")
    return (f"a stray % ignored; installable; level 1 offline with no storage room, the notice clear of Back and the coins, "
            f"saved once there was room; the storage deleted and written back ({UNLOCKED}, {COINS} {kept}); a refused game freed the lock; "
            f"the canvas capped at {size[0]}x{size[1]}; a damaged progress file told; a damaged data file refused by the loader and "
            "the service worker; a missing script reported")


def server_answers(port):
    """The page's server: its content policy (no framing) on every answer, errors too, Vary on what
    it may compress, no version in its name, and an idle connection closed (after 2 s here)."""
    import http.client
    import socket
    seen = []
    for path, headers, status in (("/", {"Accept-Encoding": "gzip"}, 200), ("/vexlot.wasm", {}, 200), ("/no-such-file", {}, 404),
                                  ("/../etc/passwd", {}, 404)):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        c.request("GET", path, headers=headers)
        r = c.getresponse()
        r.read()
        c.close()
        policy = r.getheader("Content-Security-Policy") or ""
        if r.status != status or "frame-ancestors 'none'" not in policy or r.getheader("X-Frame-Options") != "DENY":
            raise StepFailed(f"{path}: {r.status}, content policy '{policy}'")
        if r.getheader("Vary") != "Accept-Encoding" and status == 200:
            raise StepFailed(f"{path}: no Vary: Accept-Encoding on a file it may compress")
        if re.search(r"Python|\d", r.getheader("Server") or ""):
            raise StepFailed(f"{path}: the server names its version: {r.getheader('Server')}")
        seen.append(f"{path} {r.status}")
    idle = socket.create_connection(("127.0.0.1", port), timeout=10)
    start = time.monotonic()
    try:
        if idle.recv(1) != b"" or time.monotonic() - start > 8:
            raise StepFailed("the server did not close an idle connection")
    except socket.timeout:
        raise StepFailed("the server kept an idle connection open for 10 s")
    finally:
        idle.close()
    return "the server's headers on " + ", ".join(seen) + f"; an idle connection closed after {time.monotonic() - start:.1f} s"


def next_launch(browser, page, url, folder):
    """A new build on the server while the game is open: the page goes on with the build it has,
    even after a reload (the new one waits, fetched and checked), and takes the new one at the
    next launch, once no tab of the old one is open."""
    page.step = "a new build while the game is open"
    title = lambda: browser.run("return document.title")
    browser.open(url + "?level=1")
    page.first_frame()
    page.wait("the service worker", lambda: browser.run(
        "return navigator.serviceWorker.getRegistration().then(function(r) { return !!(r && r.active && r.active.state === 'activated'); })"), 30)
    old = title()
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(html.replace("<title>", "<title>New build: "))
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "web_page.py"), "--out", folder, "--page",
                    os.path.join(ROOT, "app", "web"), "--scene", os.path.join(ROOT, "assets", "scenes", "start.json")],
                   check=True, stdout=subprocess.DEVNULL)
    browser.refresh()
    page.first_frame()
    page.wait("the new build fetched and waiting", lambda: browser.run(
        "return navigator.serviceWorker.getRegistration().then(function(r) { return !!(r && r.waiting); })"), 30)
    if title() != old:
        raise StepFailed(f"a reload took the new build in the middle of a session: '{title()}'")
    browser.open("about:blank")  # the last tab of the old build closes
    time.sleep(1)
    browser.open(url + "?level=1")
    page.first_frame()
    if not title().startswith("New build: "):
        raise StepFailed(f"the next launch still has the old build: '{title()}'")
    return "a new build waited for the next launch"


class Recorder(http.server.BaseHTTPRequestHandler):
    """Stands in for ClickHouse behind the forwarder: keeps each POST's query and rows, answers 200."""
    posts = []

    def log_message(self, fmt, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query).get("query", [""])[0]
        Recorder.posts.append((query, [json.loads(line) for line in body.decode().splitlines() if line]))
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()


def wait_for_server(url):
    deadline = time.monotonic() + 20
    while True:
        try:
            urllib.request.urlopen(url, timeout=2).read()
            return
        except OSError:
            if time.monotonic() > deadline:
                raise StepFailed("the page server did not come up")
            time.sleep(0.1)


def forwarder_refusals(url):
    """What the page server refuses on its upload path, before anything reaches the endpoint."""
    parts = urllib.parse.urlsplit(url)

    def status(path, method, length, headers):
        # Headers only: a refusal must come before the server reads the body (an oversized one is
        # never sent).
        conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=10)
        try:
            conn.putrequest(method, "/" + path)
            for k, v in headers.items():
                conn.putheader(k, v)
            if method == "POST":
                conn.putheader("Content-Length", str(length))
            conn.endheaders()
            return conn.getresponse().status
        finally:
            conn.close()
    cases = [("GET", "analytics/events", {}, 0, 405), ("POST", "analytics/users", {}, 2, 404),
             ("POST", "analytics/events?query=DROP%20TABLE%20x", {"Origin": "http://elsewhere.example"}, 2, 403),
             ("POST", "analytics/events", {}, 5 << 20, 413)]
    for method, path, headers, length, want in cases:
        got = status(path, method, length, headers)
        if got != want:
            raise StepFailed(f"the forwarder answered {got}, not {want}, to {method} /{path}")
    if Recorder.posts:
        raise StepFailed("a refused request reached the endpoint")


def page_rows_arrived():
    """The first pass's level events, forwarded as the server's own insert with the page's origin."""
    rows = [r for query, batch in Recorder.posts if query.startswith("INSERT INTO vexlot.events ") for r in batch]
    if not {"_Startlevel_0", "_Completelevel_0"} <= {r["name"] for r in rows}:
        return None  # not yet
    if any(r["platform"] != "page" or len(r["install_id"]) != 32 for r in rows):
        raise StepFailed("a forwarded row lacks the page's platform or an install id")
    if len({r["install_id"] for r in rows}) != 1:
        raise StepFailed("the first pass's rows carry more than one install id")
    return f"{len(rows)} events forwarded"


def run(args):
    order = solver_order(args.levels_tool)
    os.makedirs(args.shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="vexlot-browser-")
    port = free_port()
    env = dict(os.environ, VEXLOT_SERVE_QUIET="1")
    recorder = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    threading.Thread(target=recorder.serve_forever, daemon=True).start()
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), "--root", args.page,
                               "--port", str(port), "--host", "127.0.0.1", "--idle-seconds", "2",
                               "--analytics-endpoint", f"http://127.0.0.1:{recorder.server_port}/"], env=env, stdout=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"

    # The same build served elsewhere, with its data file cut short.
    damaged = os.path.join(tmp, "damaged")
    shutil.copytree(args.page, damaged)
    with open(os.path.join(damaged, "vexlot.data"), "r+b") as f:
        f.truncate(os.path.getsize(os.path.join(damaged, "vexlot.data")) // 2)
    damaged_port = free_port()
    damaged_server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), "--root", damaged,
                                       "--port", str(damaged_port), "--host", "127.0.0.1"], env=env, stdout=subprocess.DEVNULL)
    damaged_url = f"http://127.0.0.1:{damaged_port}/"
    # And a copy whose build changes while the game is open.
    updated = os.path.join(tmp, "updated")
    shutil.copytree(args.page, updated)
    updated_port = free_port()
    updated_server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), "--root", updated,
                                       "--port", str(updated_port), "--host", "127.0.0.1"], env=env, stdout=subprocess.DEVNULL)

    def shot(name):
        browser.screenshot(os.path.join(args.shots, name))

    passes = [("first run", lambda: "; ".join([first_run(browser, page, url, shot, order),
                                               page.wait("the level's events at the endpoint, through the forwarder", page_rows_arrived, 30),
                                               second_tab(browser, page, url, shot),
                                               failed_read(browser, page), graphics_lost(browser, page)]), {}),
              ("consent form", lambda: consent_form(browser, page, url, shot), {}),
              ("kept on a phone", lambda: "; ".join([server_answers(port),
                                                     kept_offline(browser, page, url, order, shot, (damaged_url, damaged, args.page)),
                                                     next_launch(browser, page, f"http://127.0.0.1:{updated_port}/", updated)]),
               {"width": 500, "height": 900})]
    if args.only:
        passes = [p for p in passes if p[0] == args.only]
    browser = page = None
    name, results = "", []
    try:
        name = "forwarder"
        wait_for_server(url)
        forwarder_refusals(url)
        for n, (name, play, size) in enumerate(passes):
            page = None
            # Each pass in a browser of its own, with a fresh profile: a first run again.
            with open(os.path.join(tmp, f"chromedriver-{n}.log"), "wb") as log:
                browser = Browser(args.chromium, args.driver, os.path.join(tmp, f"profile-{n}"), log=log, **size)
            page = Page(browser)
            results.append(f"{name}: {play()}; {page.ads_closed} full-screen ads closed")
            browser.close()
            browser = None
        print("browser test: passed (" + "; ".join(results) + ")")
        return 0
    except Exception as e:  # noqa: BLE001 - any failure ends the test with what is known
        step = page.step if page else "starting the browser"
        print(f"browser test: FAILED in the {name} pass at {step}: {e}", file=sys.stderr)
        for query, batch in Recorder.posts[-10:]:
            print(f"  forwarded: {query[:60]}... {len(batch)} rows", file=sys.stderr)
        if page:
            try:
                print("  the page says: " + status(browser), file=sys.stderr)
                for line in page.lines()[-30:]:
                    print("  page: " + line, file=sys.stderr)
                for line in page.log()[-30:]:
                    print("  game: " + line, file=sys.stderr)
                browser.screenshot(os.path.join(args.shots, "web-failed.png"))
            except Exception:  # noqa: BLE001
                pass
        return 1
    finally:
        if browser:
            browser.close()
        for s in (server, damaged_server, updated_server):
            s.terminate()
            s.wait(10)
        recorder.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--levels-tool", required=True)
    ap.add_argument("--shots", default=os.path.join(ROOT, "docs", "screenshots"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    ap.add_argument("--only", help="run this pass only ('first run', 'consent form', 'kept on a phone')")
    sys.exit(run(ap.parse_args()))


if __name__ == "__main__":
    main()
