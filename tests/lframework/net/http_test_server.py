#!/usr/bin/env python3
"""Local HTTP and HTTPS server for the loader tests.

Usage: http_test_server.py [CERT KEY [CERT2 KEY2]]
Prints "PORTS <http> <https> <https2>" (0 for a server without a
certificate) on one line,
serves until killed, and ends by itself when the test that started it
has ended.
"""
import http.server
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import local_server  # noqa: E402


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/plain", length=True):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path, _, query = self.path.partition("?")
        args = dict(p.split("=", 1) for p in query.split("&") if "=" in p)
        if path == "/hello":
            self.send_body(200, b"hello from the test server")
        elif path == "/empty":
            self.send_body(200, b"")
        elif path == "/missing":
            self.send_body(404, b"nothing here")
        elif path == "/auth":
            self.send_body(200, self.headers.get("Authorization", "<none>").encode())
        elif path == "/xml":
            self.send_body(200, b'<config rev="7"><box id="1" speed="2.5"/><box id="2"/></config>', "text/xml")
        elif path == "/badxml":
            self.send_body(200, b"<config><box></config>", "text/xml")
        elif path == "/big":
            # With a Content-Length, or (stream=1) without one, ended by close.
            n = int(args.get("n", "0"))
            self.send_body(200, b"x" * n, length=args.get("stream") != "1")
        elif path == "/slow":
            time.sleep(float(args.get("s", "2")))
            self.send_body(200, b"late")
        elif path == "/redirect":
            self.send_response(302)
            self.send_header("Location", args.get("to", "/hello").replace("%3A", ":").replace("%2F", "/"))
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_body(404, b"unknown")

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n) if n > 0 else b""
        self.send_body(200, b"POST " + self.path.encode() + b" " + body)


def main():
    plain = local_server.make_server(Handler)
    servers = [plain]
    tls_ports = [0, 0]
    for i in range(2):
        if len(sys.argv) < 3 + 2 * i:
            break
        secure = local_server.make_server(Handler, sys.argv[1 + 2 * i], sys.argv[2 + 2 * i])
        servers.append(secure)
        tls_ports[i] = local_server.port(secure)
    local_server.run(servers, "PORTS %d %d %d" % (local_server.port(plain), tls_ports[0], tls_ports[1]))


if __name__ == "__main__":
    main()
