"""Start-up shared by the local test servers (tests/**/*_server.py).

Each server listens on a free port of 127.0.0.1, tells the test its ports
with one line on standard output, serves on daemon threads and ends by
itself as soon as the test process that started it is gone, so that a test
that dies never leaves it behind (and a test that runs long on a busy
machine keeps its server).
"""
import http.server
import os
import ssl
import threading
import time

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped clients are expected


def make_server(handler, cert=None, key=None):
    """A server on a free port; with a certificate and key it speaks TLS
    (the handshake happens on the serving thread)."""
    server = Server(("127.0.0.1", 0), handler)
    if cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return server


def port(server):
    return server.server_address[1]


def run(servers, ready_line):
    """Serves every server, prints the ready line, and ends the process
    when its parent (the test) has ended: the server is then handed to
    another parent."""
    parent = os.getppid()
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(ready_line, flush=True)
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)
