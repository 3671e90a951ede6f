#!/usr/bin/env python3
"""Local HTTPS configuration server for the remote configuration tests.

Usage: config_test_server.py FOLDER CERT KEY
GET /configuration-feeder/config?app=wyv&dataVersion=NAME answers the bytes
of FOLDER/NAME (404 when there is no such file). Every request's NAME is
appended to FOLDER/requests.log before the answer. Prints "PORT <https>" on
one line, serves until killed, and ends by itself after 120 seconds at most.
"""
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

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


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[2], sys.argv[3])
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    time.sleep(120)
    os._exit(0)


if __name__ == "__main__":
    main()
