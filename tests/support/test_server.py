#!/usr/bin/env python3
"""Local web servers for the download tests, on 127.0.0.1 only.

Usage: test_server.py FILES_DIR LOG_FILE CERT_DIR
       (CERT_DIR "-": no HTTPS servers; their ports print as 0)

Starts a plain HTTP server, an HTTPS server whose certificate names
"localhost" and 127.0.0.1, an HTTPS server whose certificate names another
host, and a silent server that takes TCP connections and never says a word
(no TLS handshake, no HTTP answer), then prints
"http=P1 https=P2 wrong=P3 silent=P4" and serves until killed.
Every request's path is appended to LOG_FILE as one line.

Paths:
  /files/NAME         200 with the bytes of FILES_DIR/NAME
  /redirect?to=URL    302 to URL
  /chain/N/NAME       302 to /chain/N-1/NAME, and /chain/0/NAME to /files/NAME
  /loop               302 to /loop, for ever
  /missing            404 with an HTML body
  /truncated/NAME     announces the whole of FILES_DIR/NAME, sends half, closes
  /stall              announces 1000 bytes, sends 1, then goes silent
  /slow/NAME?chunk=C&pause=S&length=0
                      FILES_DIR/NAME in pieces of C bytes (default 4096), S
                      seconds apart (default 0.05); length=0 sends no
                      Content-Length and ends by closing the connection
"""
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

files_dir, log_file, cert_dir = sys.argv[1:4]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # no 40 ms pause between headers and body

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        body = b"<html><body>moved</body></html>"
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_file(self, name):
        with open(os.path.join(files_dir, os.path.basename(name)), "rb") as f:
            return f.read()

    def send_slowly(self, body, query):
        chunk = int(query.get("chunk", ["4096"])[0])
        pause = float(query.get("pause", ["0.05"])[0])
        with_length = query.get("length", ["1"])[0] != "0"
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        if with_length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        for start in range(0, len(body), chunk):
            self.wfile.write(body[start:start + chunk])
            self.wfile.flush()
            time.sleep(pause)
        self.close_connection = True

    def do_GET(self):
        with log_lock, open(log_file, "a") as log:
            log.write(self.path + "\n")
        url = urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        try:
            if parts[0] == "files":
                self.send_body(200, self.read_file(parts[1]))
            elif parts[0] == "redirect":
                self.redirect(parse_qs(url.query)["to"][0])
            elif parts[0] == "chain":
                n = int(parts[1])
                self.redirect(f"/chain/{n - 1}/{parts[2]}" if n > 0 else f"/files/{parts[2]}")
            elif parts[0] == "loop":
                self.redirect("/loop")
            elif parts[0] == "missing":
                self.send_body(404, b"<html><body><h1>404 Not Found</h1></body></html>",
                               "text/html")
            elif parts[0] == "truncated":
                body = self.read_file(parts[1])
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
            elif parts[0] == "slow":
                self.send_slowly(self.read_file(parts[1]), parse_qs(url.query))
            elif parts[0] == "stall":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0")
                self.wfile.flush()
                time.sleep(60)
                self.close_connection = True
            else:
                self.send_body(400, b"unknown path", "text/plain")
        except OSError:
            self.close_connection = True


def serve(cert=None):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cert_dir, cert + ".pem"),
                                os.path.join(cert_dir, cert + ".key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_silently():
    listener = socket.create_server(("127.0.0.1", 0))
    held = []  # the connections stay open and unanswered until the end

    def take():
        while True:
            held.append(listener.accept()[0])

    threading.Thread(target=take, daemon=True).start()
    return listener.getsockname()[1]


with_tls = cert_dir != "-"
ports = (serve(), serve("server") if with_tls else 0, serve("wrong") if with_tls else 0,
         serve_silently())
print("http=%d https=%d wrong=%d silent=%d" % ports, flush=True)
threading.Event().wait()
