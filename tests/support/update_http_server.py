#!/usr/bin/python3
"""A loopback HTTP(S) server for the update engine's tests.

Serves the files of a folder like python's http.server and adds what a plain file server
cannot show:
  /auth/<name>         401 unless "Authorization: Basic dXNlcjpwYXNz" (user:pass) is sent
  /short/<name>        Content-Length 100 and 50 bytes, then the connection closes
  /nolength/<name>     the file without Content-Length (the close ends it)
  /half/<name>         the first half of the file without Content-Length
  /lengthcut/<name>    the file less its last 10 bytes, under a Content-Length that says so
  /slow/<name>         the file in 4096-byte blocks, 0.3 s apart
  /chunkcut/<name>     a chunked body that stops after its first chunk
  /redirect?to=<url>   302 to url
Requests with an absolute URL (a proxy request) are answered from the same folder with the
header "X-Proxied: yes"; each one is recorded in <folder>/proxied.log. With the environment
value UPDATE_SERVER_REQUEST_LOG set to a file name, every GET path is appended to that file.
Usage: update_http_server.py <folder> [<certificate> <key>]; prints "PORT <n>" when ready.
"""
import http.server
import os
import socketserver
import ssl
import sys
import time
import urllib.parse

ROOT = os.path.abspath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def file_bytes(self, name):
        path = os.path.join(ROOT, os.path.basename(urllib.parse.unquote(name)))
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return None

    def send_body(self, body, length=True, headers=()):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        for header in headers:
            self.send_header(*header)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def not_found(self):
        self.send_response(404)
        self.send_header("Content-Length", "9")
        self.end_headers()
        self.wfile.write(b"not found")

    def do_GET(self):
        target = self.path
        headers = ()
        if os.environ.get("UPDATE_SERVER_REQUEST_LOG"):
            with open(os.environ["UPDATE_SERVER_REQUEST_LOG"], "a") as log:
                log.write(target + "\n")
        if target.startswith("http://") or target.startswith("https://"):
            with open(os.path.join(ROOT, "proxied.log"), "a") as log:
                log.write(target + "\n")
            target = urllib.parse.urlsplit(target).path
            headers = (("X-Proxied", "yes"),)
        parsed = urllib.parse.urlsplit(target)
        parts = parsed.path.lstrip("/").split("/", 1)
        kind, name = (parts[0], parts[1]) if len(parts) == 2 else ("", parts[0])
        if kind == "" and name == "redirect":
            query = urllib.parse.parse_qs(parsed.query)
            self.send_response(302)
            self.send_header("Location", query.get("to", [""])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = self.file_bytes(name)
        if body is None:
            self.not_found()
            return
        if kind == "auth":
            if self.headers.get("Authorization") != "Basic dXNlcjpwYXNz":
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="update"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_body(body)
        elif kind == "short":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(body[:50])
        elif kind == "nolength":
            self.send_body(body, length=False)
        elif kind == "half":
            self.send_body(body[: len(body) // 2], length=False)
        elif kind == "lengthcut":
            self.send_body(body[:-10])
        elif kind == "chunkcut":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            half = body[: len(body) // 2]
            self.wfile.write(b"%x\r\n" % len(half) + half + b"\r\n")
            self.wfile.flush()
            self.close_connection = True
        elif kind == "slow":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for start in range(0, len(body), 4096):
                self.wfile.write(body[start:start + 4096])
                self.wfile.flush()
                time.sleep(0.3)
        else:
            self.send_body(body, headers=headers)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
