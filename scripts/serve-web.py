#!/usr/bin/env python3
"""Serves the web build (build/web) on 127.0.0.1, as `make play-web` does.

Files are sent gzip-compressed to browsers that accept it (compressed once, kept in memory), with
the right type for .wasm, and never cached, so a rebuilt page is what the next reload gets.
Usage: serve-web.py [--port N] [--dir DIR]; port 0 picks a free one. The first line printed is
the page's address.
"""
import argparse
import functools
import gzip
import http.server
import pathlib
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    compressed = {}

    def log_message(self, fmt, *args):  # one quiet line per request on stderr
        sys.stderr.write("serve-web: " + (fmt % args) + "\n")

    def do_GET(self):
        name = self.path.split("?", 1)[0].lstrip("/") or "index.html"
        root = pathlib.Path(self.directory).resolve()
        path = (root / name).resolve()
        if root not in path.parents or not path.is_file():
            self.send_error(404)
            return
        body = path.read_bytes()
        gz = "gzip" in self.headers.get("Accept-Encoding", "")
        if gz:
            key = (path, path.stat().st_mtime_ns)
            if key not in Handler.compressed:
                Handler.compressed[key] = gzip.compress(body, 9)
            body = Handler.compressed[key]
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(path.suffix, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.end_headers()
        self.wfile.write(body)


def main() -> None:
    ap = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1")
    ap.add_argument("--port", type=int, default=8014)
    ap.add_argument("--dir", default=str(pathlib.Path(__file__).resolve().parent.parent / "build" / "web"))
    a = ap.parse_args()
    if not (pathlib.Path(a.dir) / "index.html").is_file():
        raise SystemExit(f"serve-web: no web build in {a.dir}; run make web")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", a.port), functools.partial(Handler, directory=a.dir))
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
