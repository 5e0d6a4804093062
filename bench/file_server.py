#!/usr/bin/env python3
"""Serves the files of one folder over HTTP on 127.0.0.1 for the download
benchmark, with sendfile so the server is never what limits a transfer.

Usage: file_server.py FOLDER. Prints the port on its first line, then serves
until it is ended."""
import http.server
import os
import socketserver
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        name = os.path.basename(self.path)
        path = os.path.join(self.server.folder, name)
        try:
            fd = os.open(path, os.O_RDONLY)
        except OSError:
            self.send_error(404)
            return
        try:
            size = os.fstat(fd).st_size
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.flush()
            offset = 0
            while offset < size:
                sent = os.sendfile(self.connection.fileno(), fd, offset, size - offset)
                if sent == 0:
                    break
                offset += sent
        except OSError:
            pass
        finally:
            os.close(fd)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = sys.argv[1]
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
