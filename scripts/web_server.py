#!/usr/bin/env python3
"""Serves the web build (build-web/) with the MIME types browsers need for WebAssembly, and each file's
.gz copy to browsers that accept gzip. Prints the address it listens on, then serves until stopped.

    scripts/web_server.py --root build-web [--host 127.0.0.1] [--port 8080]

Port 0 picks a free port; the printed address names it.
"""
import argparse
import functools
import http.server
import os
import socket
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".png": "image/png",
    ".sm": "application/octet-stream",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # A rebuilt game must never be mixed with a cached part of the old one.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or not os.path.isfile(gz) or not os.path.isfile(path):
            return super().send_head()
        try:
            f = open(gz, "rb")
        except OSError:
            return super().send_head()
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    verbose = False

    def __init__(self, address, handler):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, handler)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", required=True, help="the folder to serve (build-web)")
    p.add_argument("--host", default="127.0.0.1", help="the address to listen on")
    p.add_argument("--port", type=int, default=8080, help="the port (0: any free one)")
    p.add_argument("--verbose", action="store_true", help="log every request")
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.root, "index.html")):
        sys.exit(f"web_server: {a.root} holds no index.html (run scripts/web first)")
    handler = functools.partial(Handler, directory=a.root)
    try:
        server = Server((a.host, a.port), handler)
    except OSError as e:
        sys.exit(f"web_server: cannot listen on {a.host}:{a.port}: {e.strerror}")
    server.verbose = a.verbose
    host = a.host if ":" not in a.host else f"[{a.host}]"
    print(f"Serving the game at http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
