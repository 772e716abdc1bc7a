"""A small WebDriver client (the W3C HTTP protocol chromedriver speaks), standard library only."""
import base64
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(RuntimeError):
    pass


class Browser:
    """Chromium driven through chromedriver, with a fresh profile: headless, or given `display` (an
    X display such as ":5", say an Xvfb's) a window there. `extra` is more of Chromium's switches."""

    def __init__(self, chromium, driver, profile, width=540, height=960, log=None, display=None, extra=()):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        env = dict(os.environ)
        if display:
            env["DISPLAY"] = display
        self.driver = subprocess.Popen([driver, f"--port={self.port}", "--allowed-ips=127.0.0.1"], env=env,
                                       stdout=log or subprocess.DEVNULL, stderr=subprocess.STDOUT)
        args = (["--ozone-platform=x11"] if display else ["--headless=new"]) + ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--disable-quic", "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions", "--disable-default-apps",
                "--disable-features=Translate,MediaRouter,OptimizationHints", "--mute-audio",
                f"--user-data-dir={profile}",
                f"--window-size={width},{height}", "--hide-scrollbars", "--force-device-scale-factor=1"] + list(extra)
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start its sandbox as root
        deadline = time.time() + 20
        while True:
            try:
                urllib.request.urlopen(self.base + "/status", timeout=2).read()
                break
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline or self.driver.poll() is not None:
                    self.close()
                    raise WebDriverError("chromedriver did not start")
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "pageLoadStrategy": "normal",
                                                 "goog:chromeOptions": {"binary": chromium, "args": args}}}}
        try:
            self.session = self.call("POST", "/session", caps)["sessionId"]
        except Exception:
            self.close()
            raise

    def call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                reply = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            try:
                value = json.loads(e.read()).get("value", {})
            except ValueError:
                value = {}
            raise WebDriverError(f"{method} {path}: {value.get('error', e.code)}: {value.get('message', '')[:400]}")
        return reply.get("value", reply)

    def s(self, path):
        return f"/session/{self.session}{path}"

    def open(self, url):
        self.call("POST", self.s("/url"), {"url": url})

    def refresh(self):
        self.call("POST", self.s("/refresh"), {})

    def run(self, script, *args):
        return self.call("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """A script that ends by calling its last argument with the answer."""
        return self.call("POST", self.s("/execute/async"), {"script": script, "args": list(args)})

    def screenshot(self, path):
        png = base64.b64decode(self.call("GET", self.s("/screenshot")))
        with open(path, "wb") as f:
            f.write(png)

    def tap(self, x, y, touch=False):
        """A press and release at a point of the page (CSS pixels), as a mouse or a finger."""
        self.taps([(x, y)], touch)

    def taps(self, points, touch=False, press_ms=60, gap_ms=0):
        """A press of `press_ms` and a release at each point in turn, `gap_ms` apart, in one go."""
        kind = "touch" if touch else "mouse"
        steps = []
        for x, y in points:
            steps += [{"type": "pointerMove", "duration": 0, "origin": "viewport", "x": int(round(x)), "y": int(round(y))},
                      {"type": "pointerDown", "button": 0},
                      {"type": "pause", "duration": press_ms},
                      {"type": "pointerUp", "button": 0}]
            if gap_ms:
                steps.append({"type": "pause", "duration": gap_ms})
        actions = {"actions": [{"type": "pointer", "id": "finger" if touch else "mouse",
                                "parameters": {"pointerType": kind}, "actions": steps}]}
        self.call("POST", self.s("/actions"), actions)
        self.call("DELETE", self.s("/actions"))

    def keys(self, values):
        """Each key pressed and released in turn (WebDriver key values: "\ue004" is Tab)."""
        steps = []
        for v in values:
            steps += [{"type": "keyDown", "value": v}, {"type": "keyUp", "value": v}]
        self.call("POST", self.s("/actions"), {"actions": [{"type": "key", "id": "keyboard", "actions": steps}]})
        self.call("DELETE", self.s("/actions"))

    def touch_cancelled(self, x, y):
        """A finger put down at a point of the page, then taken by the browser (a cancelled touch),
        through the browser's own input (Chromium's DevTools protocol)."""
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchCancel", [])):
            self.call("POST", self.s("/goog/cdp/execute"), {"cmd": "Input.dispatchTouchEvent",
                                                             "params": {"type": kind, "touchPoints": points}})

    def close(self):
        try:
            if getattr(self, "session", None):
                self.call("DELETE", self.s(""), timeout=20)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
