#!/usr/bin/env python3
"""Measures the program's main process while it installs an update of a given size: its resident
memory while idle on the page, and its peak resident memory from the moment the page asks for the
install until the new program takes the installed one's place (download, verification, unpacking).
The release is served through the proxy of the environment; the package holds the next build of the
program and an incompressible payload."""
import argparse
import base64
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from program_bench import QuietHandler, program_homes, serve  # noqa: E402

RELEASES = "http://releases.brelm.test"
IDENTIFIER = "app.brelm.desktop.bench.update"  # the bench programs' bundle identifier
PR_SET_CHILD_SUBREAPER = 36
PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>update bench</title></head>
<body><h1>update bench</h1><script>
const post = (path, body) => fetch(path, {method: 'POST', body: JSON.stringify(body)});
const shell = window.__BRELM_SHELL__;
if (shell.version === '0.3.0') {
  window.__brelmDesktopUpdate = async (notice) => {
    await post('/notice', notice);
    while ((await fetch('/go')).status !== 200) await new Promise((go) => setTimeout(go, 100));
    window.__brelmBridge.invoke('install_update', {}).catch((error) => post('/failed', String(error)));
  };
  post('/ready', {});
} else {
  post('/restarted', shell.version).then(() => window.__brelmBridge.invoke('quit_app', {}));
}
</script></body></html>"""


class Run:
    def __init__(self):
        self.events = {name: threading.Event() for name in ("ready", "notice", "go", "restarted")}
        self.failure = None


def page_handler(run):
    class Handler(QuietHandler):
        def do_GET(self):
            if self.path == "/go":
                self.answer(200 if run.events["go"].is_set() else 404, b"")
            else:
                self.answer(200, PAGE.encode(), "text/html; charset=utf-8")

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            name = self.path.strip("/")
            if name == "failed":
                run.failure = body.decode()
                run.events["restarted"].set()
            elif name in run.events:
                run.events[name].set()
            self.answer(204, b"")

    return Handler


def release_handler(run, manifest, package):
    class Handler(QuietHandler):
        def do_GET(self):
            if self.path == RELEASES + "/latest.json":
                run.events["ready"].wait(60)  # the page listens before the check can end
                body = manifest.encode()
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif self.path == RELEASES + "/package.tar.gz":
                self.send_response(200)
                self.send_header("Content-Length", str(os.path.getsize(package)))
                self.end_headers()
                with open(package, "rb") as file:
                    shutil.copyfileobj(file, self.wfile, 1 << 20)
            else:
                self.send_response(404)
                self.end_headers()

    return Handler


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")


def install_bundle(folder, program, payload_mib=0):
    """The program in a bundle of its own, the only kind that updates itself: bin/brelm, a payload
    of random bytes when asked for, and the marker that lists them."""
    os.makedirs(os.path.join(folder, "bin"))
    shutil.copy(program, os.path.join(folder, "bin", "brelm"))
    files = ["bin/brelm"]
    if payload_mib:
        os.makedirs(os.path.join(folder, "share"))
        with open(os.path.join(folder, "share", "payload.bin"), "wb") as payload:
            for _ in range(payload_mib):
                payload.write(os.urandom(1 << 20))
        files.append("share/payload.bin")
    with open(os.path.join(folder, IDENTIFIER + ".bundle"), "w") as marker:
        marker.write("".join(line + "\n" for line in [IDENTIFIER] + files))


def make_release(folder, next_program, payload_mib, secret_key):
    stage = os.path.join(folder, "next")
    install_bundle(stage, next_program, payload_mib)
    package = os.path.join(folder, "package.tar.gz")
    with tarfile.open(package, "w:gz", compresslevel=1) as archive:
        archive.add(stage, arcname="brelm")
    subprocess.run(["minisign", "-S", "-s", secret_key, "-m", package, "-x", package + ".minisig",
                    "-t", "version:0.4.0"], check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)
    with open(package + ".minisig", "rb") as signature:
        encoded = base64.b64encode(signature.read()).decode()
    manifest = ('{"version":"0.4.0","url":"%s/package.tar.gz","signature":"%s"}'
                % (RELEASES, encoded))
    return package, manifest


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--payload-mib", type=int, default=100)
    parser.add_argument("--installed", required=True)
    parser.add_argument("--next", required=True)
    parser.add_argument("--secret-key", required=True)
    arguments = parser.parse_args()

    # The restarted program is started by the one this script starts, which then ends: it becomes
    # this script's child, so that the script can wait for it before its folder goes.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
    with tempfile.TemporaryDirectory() as folder:
        package, manifest = make_release(folder, arguments.next, arguments.payload_mib,
                                         arguments.secret_key)
        prefix = os.path.join(folder, "prefix")
        install_bundle(prefix, arguments.installed)
        program = os.path.join(prefix, "bin", "brelm")

        run = Run()
        serve(("127.0.0.1", arguments.port), page_handler(run))
        releases = serve(("127.0.0.1", 0), release_handler(run, manifest, package))
        environment = dict(os.environ, **program_homes(folder),
                           http_proxy="http://127.0.0.1:%d" % releases.server_address[1],
                           no_proxy="127.0.0.1,localhost")
        child = subprocess.Popen([program], env=environment)
        try:
            if not run.events["notice"].wait(120):
                sys.exit("the page heard of no update")
            time.sleep(1)  # the page has settled
            samples = []
            for _ in range(40):
                samples.append(status_kib(child.pid, "VmRSS"))
                time.sleep(0.05)
            idle = statistics.median(samples)
            with open(f"/proc/{child.pid}/clear_refs", "w") as refs:
                refs.write("5")  # the peak starts again from now
            run.events["go"].set()
            started = time.monotonic()
            peak = 0
            while os.readlink(f"/proc/{child.pid}/exe") == program:
                peak = max(peak, status_kib(child.pid, "VmHWM"))
                time.sleep(0.005)
            seconds = time.monotonic() - started
            if not run.events["restarted"].wait(120) or run.failure:
                sys.exit(f"the install failed: {run.failure}")
            child.wait(60)  # the program ends once the new one runs
            while True:  # the new one, adopted here, quits by itself
                try:
                    os.wait()
                except ChildProcessError:
                    break
        finally:
            if child.poll() is None:
                child.terminate()
                child.wait()

    print(f"update install of {arguments.payload_mib} MiB, main process: "
          f"idle {idle / 1024:.1f} MiB, peak while installing {peak / 1024:.1f} MiB, "
          f"ratio {peak / idle:.2f} (goal under 1.2); {seconds:.1f} s from the page's request to the "
          f"swap")


if __name__ == "__main__":
    main()
