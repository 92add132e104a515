#!/usr/bin/env python3
"""HTTPS test server on 127.0.0.1 for the README download tests.

Usage: https_server.py DIR

Makes a test CA (DIR/ca.pem), a second unrelated CA (DIR/other-ca.pem) and a server
certificate for IP 127.0.0.1 signed by the first, then serves HTTPS on a free port, which it
prints as one line on stdout. Every request path is appended to DIR/requests.log, and a line
to DIR/requests.log.connections for every connection accepted.

Files under DIR/root are served with status 200; other paths give 404, except:
  /redirect/N/REST   302 to /redirect/N-1/REST, and /redirect/1/REST to /REST: N redirects
  /to-http/REST      302 to the same server under http://
  /status/CODE/...   that status with a short body
  /nul/...           a 200 body with a NUL byte in the middle
  /cut/...           a 200 that promises 1000 bytes, sends 10 and closes the connection
  /stall/...         a 200 that sends its headers only after a minute
  /stall-body/...    a 200 whose body stops after 10 bytes for a minute
  /big/...           a chunked 200 body of 65 MiB
"""

import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(cwd, name, cn):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
            "-subj", "/CN=" + cn,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=cwd)


def make_certificates(cwd):
    make_ca(cwd, "ca", "lorix test CA")
    make_ca(cwd, "other-ca", "unrelated test CA")
    with open(os.path.join(cwd, "server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1", cwd=cwd)
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2",
            "-extfile", "server.ext", cwd=cwd)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = ""
    log_path = ""
    log_lock = threading.Lock()

    def setup(self):
        super().setup()
        # Without this, headers and body in two writes meet delayed ACKs: 40 ms a request.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with Handler.log_lock, open(Handler.log_path + ".connections", "a") as f:
            f.write("connection\n")

    def log_message(self, format, *args):
        pass

    def record(self):
        with Handler.log_lock, open(Handler.log_path, "a") as f:
            f.write(self.path + "\n")

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.record()
        parts = self.path.split("/")
        kind = parts[1] if len(parts) > 1 else ""
        try:
            if kind == "redirect":
                n = int(parts[2])
                rest = "/".join(parts[3:])
                target = "/redirect/%d/%s" % (n - 1, rest) if n > 1 else "/" + rest
                self.reply(302, headers=[("Location", target)])
            elif kind == "to-http":
                port = self.server.server_address[1]
                target = "http://127.0.0.1:%d/%s" % (port, "/".join(parts[2:]))
                self.reply(302, headers=[("Location", target)])
            elif kind == "status":
                self.reply(int(parts[2]), b"status body\n")
            elif kind == "nul":
                self.reply(200, b"before\0after")
            elif kind == "cut":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "stall":
                time.sleep(60)
                self.reply(200, b"late\n")
            elif kind == "stall-body":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"0123456789")
                self.wfile.flush()
                time.sleep(60)
            elif kind == "big":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                chunk = b"x" * (1 << 20)
                for _ in range(65):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
            else:
                self.serve_file()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True

    def serve_file(self):
        rel = os.path.normpath(urllib.parse.unquote(self.path.split("?")[0]).lstrip("/"))
        path = os.path.join(Handler.root, rel)
        if rel.startswith("..") or not os.path.isfile(path):
            self.reply(404, b"404: Not Found")
            return
        with open(path, "rb") as f:
            self.reply(200, f.read())


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    work = sys.argv[1]
    make_certificates(work)
    Handler.root = os.path.join(work, "root")
    Handler.log_path = os.path.join(work, "requests.log")
    os.makedirs(Handler.root, exist_ok=True)
    open(Handler.log_path, "w").close()
    open(Handler.log_path + ".connections", "w").close()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(work, "server.pem"), os.path.join(work, "server.key"))
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
