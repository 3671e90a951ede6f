#!/usr/bin/env python3
"""Local banner server for the banner tests.

Usage: banner_feed_server.py FOLDER
Prints "PORT <port>" on one line, then serves until killed (it ends by
itself when the test that started it has ended):
  GET /feeder/csp?...    appends "feed <query>" to FOLDER/requests.log and
                         answers FOLDER/feed.xml (404 when it is missing)
  GET /feeder/images?id=N
                         appends "image N" to FOLDER/requests.log and answers
                         FOLDER/images/N (404 when it is missing)
The test changes the files between requests.
"""
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import local_server  # noqa: E402

FOLDER = sys.argv[1]
LOCK = threading.Lock()


def log(line):
    with LOCK:
        with open(os.path.join(FOLDER, "requests.log"), "a") as f:
            f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_file(self, path):
        try:
            with open(path, "rb") as f:
                body = f.read()
            status = 200
        except OSError:
            body, status = b"missing", 404
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/feeder/csp":
            log("feed " + query)
            self.send_file(os.path.join(FOLDER, "feed.xml"))
        elif path == "/feeder/images":
            image = query[3:] if query.startswith("id=") else ""
            log("image " + image)
            if not image.isdigit():
                self.send_file("")
            else:
                self.send_file(os.path.join(FOLDER, "images", image))
        else:
            log("other " + self.path)
            self.send_file("")


def main():
    server = local_server.make_server(Handler)
    local_server.run([server], "PORT %d" % local_server.port(server))


if __name__ == "__main__":
    main()
