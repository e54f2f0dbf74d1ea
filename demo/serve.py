#!/usr/bin/env python3
"""Serves the demo web app on 127.0.0.1; every path that is not a file gets the app's page.

With --releases, /releases/ serves that folder: the demo's release manifest and update package.
Given a program after the options (serve.py ... -- <program> [arguments]), it starts the program and
serves for as long as the program runs, and the program that an installed update starts in its
place after it."""
import argparse
import ctypes
import functools
import http.server
import os
import subprocess
import sys
import threading

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")


class DemoHandler(http.server.SimpleHTTPRequestHandler):
    releases = None
    # The program checks for updates as it starts, and over loopback the answer could come before
    # the page has its update hook, which would lose the notice. The manifest waits (a while at
    # most) until the page says that it listens.
    page_listens = threading.Event()

    def do_POST(self):
        if self.path == "/releases/listening":
            DemoHandler.page_listens.set()
        self.send_response(204)
        self.end_headers()

    def translate_path(self, path):
        if self.releases and path.startswith("/releases/"):
            name = os.path.basename(path.split("?", 1)[0])
            return os.path.join(self.releases, name)
        return super().translate_path(path)

    def send_head(self):
        if self.path.startswith("/releases/latest.json"):
            DemoHandler.page_listens.wait(10)
        # The web app routes in the page: /projects/42 shows index.html like / does.
        path = self.translate_path(self.path)
        if not os.path.exists(path) and not self.path.startswith("/releases/"):
            self.path = "/index.html"
        return super().send_head()

    def log_message(self, format, *args):
        pass


PR_SET_CHILD_SUBREAPER = 36


def run_program(command):
    """Runs the program until it and every program it started in its place have ended. An update
    starts the new program from the old one, which then ends: as a subreaper this process adopts
    the new one (and the old one's web engine processes, which it reaps), so it waits for them too.
    Returns the first program's exit code."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
    code = subprocess.Popen(command).wait()
    while True:
        try:
            os.wait()
        except ChildProcessError:
            return code


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=8790)
    parser.add_argument("--releases", help="folder of the release manifest and packages")
    parser.add_argument("program", nargs=argparse.REMAINDER,
                        help="-- and a program to run while the web app is served")
    arguments = parser.parse_args()
    DemoHandler.releases = arguments.releases
    handler = functools.partial(DemoHandler, directory=SITE)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), handler)
    except OSError as error:
        sys.exit(f"the demo web app could not start on port {arguments.port}: {error}")
    print(f"demo web app on http://127.0.0.1:{arguments.port}/", flush=True)
    command = arguments.program[1:] if arguments.program[:1] == ["--"] else arguments.program
    if not command:
        server.serve_forever()
        return 0
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return run_program(command)


if __name__ == "__main__":
    sys.exit(main())
