"""What the benchmarks that run the real program on a page of their own share: the server of that
page and the program's own data, configuration and cache folders."""
import http.server
import os
import threading


class QuietHandler(http.server.BaseHTTPRequestHandler):
    """A request handler whose answers are never cached and that logs nothing, so that a
    benchmark prints its figures alone."""

    def answer(self, status, body, kind="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(address, handler):
    """Serves `address` with `handler` on threads of its own until the server is shut down."""
    server = http.server.ThreadingHTTPServer(address, handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def program_homes(folder):
    """The environment variables that give the program its data, configuration and cache folders
    in `folder`."""
    return {"XDG_DATA_HOME": os.path.join(folder, "data"),
            "XDG_CONFIG_HOME": os.path.join(folder, "config"),
            "XDG_CACHE_HOME": os.path.join(folder, "cache")}
