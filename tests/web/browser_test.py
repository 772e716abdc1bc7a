#!/usr/bin/env python3
"""The game's page in headless Chromium: first frame, OK on the first-run consent screen (a finger:
the sound, held by the browser until then, comes on), through the splash into the menu and level 1
(mouse), the cars tapped in the solver's order (touch), the complete screen, the progress still
there after a reload, a touch the browser cancels doing nothing, and lost graphics reported on the
page. In the same browser: a second tab kept out while the first plays and starting, with its
progress, once the first is closed; a load whose read of the browser's storage fails leaving the
saved progress as it was. Then, in a fresh browser, the page as in the EEA: the consent form
answered with its Consent button, kept after a reload. The first pass uploads its analytics rows
("?analytics-upload") through the page server's forwarder to a recording endpoint on loopback: the
level's events arrive there with the page's install and platform, as the fixed insert the server
builds (and the forwarder refuses what is not an upload). Saves a screenshot of each step.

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
NOT_SAVED = "progress is not being saved"  # the game's line when its stores' writes will not last


class StepFailed(Exception):
    pass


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

    def point(self, path):
        v = self.call("vexlot_page_point", "string", ["string"], path)
        if not v:
            raise StepFailed(f"the page cannot place {path}")
        x, y = (float(t) for t in v.split())
        return x, y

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

    def spot(self, name):
        v = self.call("vexlot_page_spot", "string", ["string"], name)
        return tuple(float(t) for t in v.split()) if v else None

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
            "var p = Module.vexlotPersist; return !!p && p.syncs > 0 && !p.syncing && !p.dirty && !p.scheduled && p.errors === 0"), 10)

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
    if page.sound() != "suspended":
        raise StepFailed(f"the page's sound is '{page.sound()}' before any touch (the browser should hold it)")
    browser.tap(*page.point(ok), touch=True)
    page.wait("the sound after the first touch", lambda: page.sound() == "running", 5)

    page.step = "the menu"
    page.wait("the menu after the splash", lambda: page.scene() == MENU_SCENE, SPLASH_WAIT)
    unlocked, coins = page.pref(UNLOCKED), page.pref(COINS)
    play = page.wait("the Play button", lambda: page.button("OnPlayBtn"), 15)
    shot("web-3-menu.png")
    browser.tap(*page.point(play))

    page.step = "level 1"
    page.wait("the level scene", lambda: page.scene() == LEVEL_SCENE, 20)
    page.wait("the cars", lambda: all(page.active(CARS + c) for c in order), 10)
    time.sleep(0.5)  # the lot settles on screen before the picture
    shot("web-4-level.png")

    for car in order:
        page.step = f"car {car}"
        browser.tap(*page.point(CARS + car), touch=True)
        page.wait(f"car {car} to leave the lot", lambda: not page.active(CARS + car), 20)

    page.step = "the complete screen"
    page.wait(page.step, lambda: page.active(COMPLETE), 20)
    page.wait("the complete panel", lambda: page.active(COMPLETE_PANEL), 10)
    time.sleep(0.5)  # its panel comes in
    shot("web-5-complete.png")
    won = page.pref(COINS)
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

    page.step = "the graphics lost"
    browser.run("document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context').loseContext()")
    page.wait("the page to say so", lambda: "Reload the page" in browser.run("return document.getElementById('status').textContent"), 5)
    return (f"cars {' '.join(order)}; {UNLOCKED} {unlocked} -> {after}, {COINS} {coins} -> {won}, "
            "both kept after the reload; a cancelled touch no tap; lost graphics reported")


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
    script = browser.call("POST", browser.s("/goog/cdp/execute"), {
        "cmd": "Page.addScriptToEvaluateOnNewDocument", "params": {"source": FAIL_FIRST_READ}})["identifier"]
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

    page.step = "the load after the failed read"
    browser.call("POST", browser.s("/goog/cdp/execute"), {
        "cmd": "Page.removeScriptToEvaluateOnNewDocument", "params": {"identifier": script}})
    browser.refresh()
    page.first_frame()
    page.wait("the menu, nothing asked again", page.menu_without_asking, SPLASH_WAIT)
    if page.progress() != kept:
        raise StepFailed(f"{UNLOCKED}, {COINS} are {page.progress()} after the failed read, {kept} before it")
    return f"a failed read left {UNLOCKED}, {COINS} {kept} for the next load"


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
    return f'"{FORM_STORED}", not asked again after the reload'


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
                               "--port", str(port), "--host", "127.0.0.1",
                               "--analytics-endpoint", f"http://127.0.0.1:{recorder.server_port}/"], env=env, stdout=subprocess.DEVNULL)
    url = f"http://127.0.0.1:{port}/"

    def shot(name):
        browser.screenshot(os.path.join(args.shots, name))

    passes = [("first run", lambda: "; ".join([first_run(browser, page, url, shot, order),
                                               page.wait("the level's events at the endpoint, through the forwarder", page_rows_arrived, 30),
                                               second_tab(browser, page, url, shot), failed_read(browser, page)])),
              ("consent form", lambda: consent_form(browser, page, url, shot))]
    browser = page = None
    name, results = "", []
    try:
        name = "forwarder"
        wait_for_server(url)
        forwarder_refusals(url)
        for n, (name, play) in enumerate(passes):
            page = None
            # Each pass in a browser of its own, with a fresh profile: a first run again.
            with open(os.path.join(tmp, f"chromedriver-{n}.log"), "wb") as log:
                browser = Browser(args.chromium, args.driver, os.path.join(tmp, f"profile-{n}"), log=log)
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
        server.terminate()
        server.wait(10)
        recorder.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--levels-tool", required=True)
    ap.add_argument("--shots", default=os.path.join(ROOT, "docs", "screenshots"))
    ap.add_argument("--chromium", default=shutil.which("chromium") or "/usr/bin/chromium")
    ap.add_argument("--driver", default=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    sys.exit(run(ap.parse_args()))


if __name__ == "__main__":
    main()
