#!/usr/bin/python3
"""A local HTTP peer for the HTTP tests: http.server on 127.0.0.1, port 0. Its first line is
its port; later lines report each request as "got METHOD PATH" in arrival order.

Paths:
  /text?body=B       200 with body B (and Content-Length)
  /204               204, no body
  /zero              a body holding a zero byte: "ab\\0cd"
  /nolength?body=B   body B with no Content-Length (the connection closes after it)
  /echo...           the request echoed as its body: "METHOD PATH\\n", the header lines, a
                     blank line, then the body received (Content-Length bytes)
  /headers           response headers with a repeated name and a line without ": "
  /early             an interim 103 answer with a header of its own, then 200 with the body "ok"
  /hold?key=K[&nolength=1]  the headers and "x" at once, then the rest ("yz") once /release?key=K
                     has been asked for (or /release?key=all); with length=L the Content-Length
                     says L and the connection closes after the body
  /release?key=K     releases the held responses of key K
  /big?n=N[&nolength=1]  N bytes of "a".."z" repeated; with nolength=1 no Content-Length (the
                     connection closes after the body)
  /redirect?code=N&to=P  status N with "Location: P", "X-Redirect: yes" and the body "moved"
                     (no body for 304); with blank=1 the Location is a space, with blank=vt or
                     blank=ff a vertical tab or a form feed
  /image.png         a 2 x 3 red PNG
"""
import struct
import sys
import threading
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

RELEASES = {}
LOCK = threading.Lock()
SAY_LOCK = threading.Lock()


def say(text):
    """One whole line at a time: the handler threads print side by side."""
    with SAY_LOCK:
        sys.stdout.write(text + "\n")
        sys.stdout.flush()


def release_event(key):
    with LOCK:
        if key not in RELEASES:
            RELEASES[key] = threading.Event()
        return RELEASES[key]


def png(width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, length=True, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        # The answer to a HEAD request names the body's length but carries none.
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        say("got %s %s" % (self.command, self.path))
        parts = urlsplit(self.path)
        query = parse_qs(parts.query)
        length = int(self.headers.get("Content-Length", "0") or 0)
        received = self.rfile.read(length) if length > 0 else b""
        path = parts.path
        if path == "/text":
            self.reply(200, query.get("body", [""])[0].encode())
        elif path == "/204":
            self.send_response(204)
            self.end_headers()
        elif path == "/zero":
            self.reply(200, b"ab\0cd")
        elif path == "/nolength":
            self.reply(200, query.get("body", [""])[0].encode(), length=False)
        elif path.startswith("/echo"):
            text = "%s %s\n" % (self.command, self.path)
            for name, value in self.headers.items():
                text += "%s: %s\n" % (name, value)
            self.reply(200, text.encode() + b"\n" + received)
        elif path == "/headers":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Twice: first\r\nX-Twice: second\r\n"
                             b"X-Nospace:novalue\r\nContent-Length: 2\r\n\r\nok")
        elif path == "/early":
            self.wfile.write(b"HTTP/1.1 103 Early Hints\r\nX-Early: yes\r\n\r\n"
                             b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
        elif path == "/hold":
            key = query.get("key", ["0"])[0]
            nolength = "nolength" in query
            claimed = query.get("length", [None])[0]
            self.send_response(200)
            if nolength or claimed:
                self.send_header("Connection", "close")
                self.close_connection = True
            if claimed:
                self.send_header("Content-Length", claimed)
            elif not nolength:
                self.send_header("Content-Length", "3")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            say("holding %s" % key)
            event = release_event(key)
            every = release_event("all")
            while not event.wait(0.05) and not every.is_set():
                pass
            self.wfile.write(b"yz")
        elif path == "/release":
            release_event(query.get("key", ["0"])[0]).set()
            self.reply(200, b"released")
        elif path == "/big":
            n = int(query.get("n", ["0"])[0])
            block = bytes(range(97, 123)) * (n // 26 + 1)
            self.reply(200, block[:n], length="nolength" not in query)
        elif path == "/redirect":
            code = int(query.get("code", ["302"])[0])
            blanks = {"vt": "\x0b", "ff": "\x0c"}
            target = blanks.get(query["blank"][0], " ") if "blank" in query else query.get("to", ["/"])[0]
            extra = (("Location", target), ("X-Redirect", "yes"))
            self.reply(code, b"" if code == 304 else b"moved", extra=extra)
        elif path == "/image.png":
            self.reply(200, png(2, 3, (255, 0, 0, 255)))
        else:
            self.reply(404, b"missing")

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any
    do_HEAD = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    say(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
