#!/usr/bin/python3
"""Runs a page of the browser build in Debian's headless Chromium.

Serves a folder on 127.0.0.1 at a free port, starts Chromium through
chromium-driver (Selenium), loads a page and waits for the result the page
publishes as window.voxelResult = {done: true, code: <int>, log: <text>};
code 0 is a pass. Every request the page makes must go to its own origin.

  page_run.py SITE PAGE [--arg A]... [--param K=V]... [--expect TEXT]...
              [--report FILE] [--timeout S] [--settle S]

PAGE is a path in SITE with its query (e.g. "gtest.html?program=x"); each
--arg is handed to the page as a further "arg" query parameter, each --param
as parameter K; each --expect is a text the page's log must hold; --report
writes the report the page published beside its result (voxelResult.report)
to FILE. --settle S: a page that publishes no result (the viewer's own)
runs S seconds after it has loaded and passes unless it logged an error.
Exit status: 0 pass, 1 the page
failed or lacked an expected text, 3 a request left the page's origin, 2 the
run itself failed (no browser, time out).

  page_run.py --serve SITE   serves SITE until interrupted (scripts/run-web)

As a module (the end-to-end tests drive the page through it):
  with PageSession(site) as s:
      s.load("index.html")
      s.wait_for("return window.voxelResult", 60)
      s.driver ...           # Selenium's WebDriver: keys, canvas, scripts
      s.foreign_requests()   # the URLs that left the origin, if any
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import time
import urllib.parse

EXIT_PASS, EXIT_FAIL, EXIT_RUN, EXIT_FOREIGN = 0, 1, 2, 3

# The headless browser's flags: no GPU (none here), and nothing of its own
# on the network (no QUIC, no background updates, no sync), so that the
# only requests it makes are the page's.
CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update",
                  "--disable-sync"]


def find_program(setting, names):
    """The program a setting (environment variable) names, or the first of
    names on the PATH."""
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})

    def __init__(self, *args, requests, **kwargs):
        self._requests = requests
        super().__init__(*args, **kwargs)

    def do_GET(self):
        self._requests.append((self.headers.get("Host", ""), self.path))
        super().do_GET()

    def end_headers(self):
        # Every run loads the files afresh.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class FolderServer:
    """A folder served on 127.0.0.1 at a free port, in a thread of its own;
    requests lists the (Host, path) of every request it took."""

    def __init__(self, root):
        self.requests = []
        handler = functools.partial(_Handler, directory=root, requests=self.requests)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class PageSession:
    """The server, and Chromium driven through chromium-driver, for one or
    more page loads; extra_flags are more Chromium flags (e.g. a window
    size)."""

    def __init__(self, site, extra_flags=()):
        self.site = os.path.abspath(site)
        self.extra_flags = list(extra_flags)
        self.server = None
        self.driver = None
        self.profile = None

    def __enter__(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        chromium = find_program("VOXEL_CHROMIUM", ["chromium", "chromium-browser"])
        driver = find_program("VOXEL_CHROMEDRIVER", ["chromedriver", "chromium-driver"])
        if not chromium or not driver:
            raise RuntimeError("no chromium or chromedriver (scripts/install-deps web)")
        self.server = FolderServer(self.site)
        self.profile = tempfile.mkdtemp(prefix="voxel-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile] + self.extra_flags:
            options.add_argument(flag)
        # Chromium's sandbox refuses to start as root; only then without it.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service(driver), options=options)
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.driver:
            self.driver.quit()
        if self.server:
            self.server.close()
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
        return False

    def url(self, page):
        return self.server.origin + "/" + page.lstrip("/")

    def load(self, page):
        self.driver.get(self.url(page))

    def wait_for(self, script, timeout):
        """The first value other than null or false that script (a function
        body) returns, polled until timeout seconds have passed (None then)."""
        end = time.monotonic() + timeout
        while True:
            value = self.driver.execute_script(script)
            if value:
                return value
            if time.monotonic() > end:
                return None
            time.sleep(0.1)

    def foreign_requests(self):
        """Every URL the browser asked for outside the page's origin, from
        Chromium's own network log (data:, blob: and about: URLs stay in the
        page; chrome: and devtools: ones are the browser's own pages, never
        the network), and every request the server saw for another host."""
        foreign = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") != "Network.requestWillBeSent":
                continue
            url = message["params"]["request"]["url"]
            scheme = urllib.parse.urlsplit(url).scheme
            if scheme in ("data", "blob", "about", "chrome", "chrome-extension", "chrome-untrusted",
                          "devtools"):
                continue
            if not (url == self.server.origin or url.startswith(self.server.origin + "/")):
                foreign.append(url)
        own_host = self.server.origin.split("//", 1)[1]
        foreign += ["%s%s" % (host, path) for host, path in self.server.requests if host != own_host]
        return foreign

    def console(self):
        return ["%s %s" % (entry["level"], entry["message"]) for entry in self.driver.get_log("browser")]


def serve(site):
    """Serves site on 127.0.0.1 at a free port until interrupted; prints the
    address first."""
    server = FolderServer(os.path.abspath(site))
    print(server.origin + "/", flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.close()
    return EXIT_PASS


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--serve":
        return serve(sys.argv[2])
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("site")
    parser.add_argument("page")
    parser.add_argument("--arg", action="append", default=[])
    parser.add_argument("--param", action="append", default=[])
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("--report")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--settle", type=float)
    options = parser.parse_args()

    page = options.page
    params = [("arg", a) for a in options.arg] + [tuple(p.split("=", 1)) for p in options.param if "=" in p]
    if params:
        page += ("&" if "?" in page else "?") + urllib.parse.urlencode(params)
    try:
        with PageSession(options.site) as session:
            session.load(page)
            if options.settle is None:
                result = session.wait_for("return window.voxelResult && window.voxelResult.done"
                                          " ? window.voxelResult : null", options.timeout)
            else:
                result = session.wait_for("return document.readyState == 'complete'", options.timeout)
                time.sleep(options.settle)
            foreign = session.foreign_requests()
            console = session.console()
            if options.settle is not None and result:
                errors = [line for line in console if line.startswith("SEVERE")]
                result = {"done": True, "code": 1 if errors else 0, "log": "\n".join(console)}
    except Exception as e:  # the browser or its driver would not run
        print("page_run: %s" % e, file=sys.stderr)
        return EXIT_RUN
    if result is None:
        print("page_run: %s published no result within %g s" % (page, options.timeout))
        print("\n".join(console))
        return EXIT_RUN
    print(result.get("log", ""))
    if foreign:
        print("page_run: requests outside the page's origin:\n  " + "\n  ".join(foreign))
        return EXIT_FOREIGN
    missing = [t for t in options.expect if t not in result.get("log", "")]
    for text in missing:
        print("page_run: the page's log lacks %r" % text)
    code = result.get("code")
    if options.report and code == 0:
        with open(options.report, "w") as f:
            f.write(result.get("report") or "")
    if code != 0 or missing:
        print("page_run: %s failed (code %s)" % (page, code))
        return EXIT_FAIL
    print("page_run: %s passed" % page)
    return EXIT_PASS


if __name__ == "__main__":
    sys.exit(main())
