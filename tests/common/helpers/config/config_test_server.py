#!/usr/bin/env python3
"""Local HTTPS configuration server for the remote configuration tests.

Usage: config_test_server.py FOLDER CERT KEY
GET /configuration-feeder/config?app=wyv&dataVersion=NAME answers the bytes
of FOLDER/NAME (404 when there is no such file). Every request's NAME is
appended to FOLDER/requests.log before the answer. Prints "PORT <https>" on
one line, serves until killed, and ends by itself when the test that
started it has ended.
"""
import http.server
import os
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
import local_server  # noqa: E402

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        args = urllib.parse.parse_qs(query, keep_blank_values=True)
        if path != "/configuration-feeder/config" or args.get("app") != ["wyv"] or "dataVersion" not in args:
            self.answer(400, b"bad request")
            return
        name = args["dataVersion"][0]
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(name + "\n")
        if "/" in name or name.startswith(".") or name == "requests.log":
            self.answer(404, b"unknown")
            return
        try:
            with open(os.path.join(FOLDER, name), "rb") as f:
                body = f.read()
        except OSError:
            self.answer(404, b"unknown")
            return
        self.answer(200, body)


def main():
    server = local_server.make_server(Handler, sys.argv[2], sys.argv[3])
    local_server.run([server], "PORT %d" % local_server.port(server))


if __name__ == "__main__":
    main()
