"""What every stand-in service shares: its folder, its address, its port file and its end.

A stand-in runs with --dir FOLDER [--port N] [--bind ADDRESS]. It listens on 127.0.0.1 only (any
other --bind is refused before anything is opened), on port N (0: one the system picks), writes
the port it took to FOLDER/port once it answers, reads and writes nothing outside FOLDER, answers
404 for a request path that would leave its folder, and ends on SIGTERM or SIGINT.
"""

import argparse
import base64
import json
import os
import plistlib
import secrets
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

LOOPBACK = "127.0.0.1"


def plist_xml(value):
    """`value` as an XML property list, without the DOCTYPE line plistlib writes: the project's
    property lists name no DTD, and every reader takes them without one."""
    lines = plistlib.dumps(value, fmt=plistlib.FMT_XML).split(b"\n")
    return b"\n".join(line for line in lines if not line.startswith(b"<!DOCTYPE"))


# The remote action codes of Left and Right: presses a list row takes without the focus moving.
STORE_DEMO_PRESSES = {"Left": 6, "Right": 7}
STORE_DEMO_SEQUENCE_LENGTH = 6


def provision_store_demo_sequence(device):
    """Gives a box's device properties (a dict) a store demo access sequence of its own when they
    hold none ("StoreDemoAccessSequence": presses of Left and Right drawn at random), the presses
    that open a store demo box's locked Settings rows and its demo switches. Answers their names
    when it made one, else None."""
    if "StoreDemoAccessSequence" in device:
        return None
    names = [secrets.choice(sorted(STORE_DEMO_PRESSES)) for _ in range(STORE_DEMO_SEQUENCE_LENGTH)]
    device["StoreDemoAccessSequence"] = [STORE_DEMO_PRESSES[name] for name in names]
    return names


def add_arguments(parser, dir_required=True):
    parser.add_argument("--dir", required=dir_required)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default=LOOPBACK)


def check_bind(address):
    """Ends the program when asked to listen anywhere but the loopback address."""
    if address != LOOPBACK:
        sys.stderr.write("%s: refusing to listen on %s: a stand-in answers on %s only\n"
                         % (os.path.basename(sys.argv[0]), address, LOOPBACK))
        sys.exit(2)


def parse(parser, argv=None):
    args = parser.parse_args(argv)
    check_bind(args.bind)
    if args.dir:
        args.dir = os.path.abspath(args.dir)
        os.makedirs(args.dir, exist_ok=True)
    return args


def write_port(folder, *ports):
    """FOLDER/port holds the ports, space-separated, written whole or not at all."""
    temporary = os.path.join(folder, "port.tmp")
    with open(temporary, "w") as f:
        f.write(" ".join(str(p) for p in ports) + "\n")
    os.rename(temporary, os.path.join(folder, "port"))


def leaves_folder(request_path):
    """True for a request path with a ".." segment (also percent-encoded) or a NUL byte."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(request_path).path)
    return "\0" in path or any(part == ".." for part in path.replace("\\", "/").split("/"))


def file_inside(folder, relative):
    """The file `relative` names inside `folder`, or None when it would lie outside it."""
    base = os.path.realpath(folder)
    target = os.path.realpath(os.path.join(base, relative.lstrip("/")))
    if target != base and not target.startswith(base + os.sep):
        return None
    return target if os.path.isfile(target) else None


class FilesHandler(SimpleHTTPRequestHandler):
    """Serves the files of its `directory` (functools.partial(FilesHandler, directory=...)): no
    listings, nothing a ".." or a link leads out to, no log lines."""

    def log_message(self, *args):
        pass

    def send_head(self):
        if leaves_folder(self.path) or not file_inside(self.directory, self.path.split("?")[0]):
            self.send_error(404)
            return None
        return super().send_head()


_REQUEST_LOG_LOCK = threading.Lock()


def log_request(folder, handler, body):
    """Appends one line to folder/requests.log: the request's method, path, headers and body (base64)."""
    entry = {"method": handler.command, "path": handler.path, "headers": dict(handler.headers.items()),
             "body": base64.b64encode(body).decode()}
    with _REQUEST_LOG_LOCK:
        with open(os.path.join(folder, "requests.log"), "a") as f:
            f.write(json.dumps(entry) + "\n")


def server(handler, port=0, tls=None):
    """A threading HTTP server on the loopback address; `tls` is (certificate chain, key)."""
    httpd = ThreadingHTTPServer((LOOPBACK, port), handler)
    httpd.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    return httpd


def serve_until_signal(*servers):
    """Serves every server on threads of its own until SIGTERM or SIGINT, then closes them.

    The two signals are blocked before any thread starts and taken by the main thread with
    sigwait: a handler runs only in the main thread, and a signal the kernel hands to a serving
    thread would otherwise never wake it."""
    signals = {signal.SIGTERM, signal.SIGINT}
    signal.pthread_sigmask(signal.SIG_BLOCK, signals)
    for httpd in servers:
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
    signal.sigwait(signals)
    for httpd in servers:
        httpd.server_close()


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection((LOOPBACK, port), timeout=0.2):
            return True
    except OSError:
        return False


def nginx_tls_config(folder, port, http, server):
    """The text of an nginx.conf for run_nginx: one process in the foreground, its pid, log and
    temporary files in `folder`, serving TLS with FOLDER/server.pem and FOLDER/server.key on
    127.0.0.1:`port`; `http` and `server` are the stand-in's own lines of those two blocks."""
    return """daemon off;
master_process off;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{}}
http {{
  access_log off;
{http}
  client_body_temp_path {folder}/body;
  proxy_temp_path {folder}/proxy;
  fastcgi_temp_path {folder}/fastcgi;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {folder}/server.pem;
    ssl_certificate_key {folder}/server.key;
{server}
  }}
}}
""".format(folder=folder, port=port, http=http.rstrip("\n"), server=server.rstrip("\n"))


def run_nginx(folder, port, config):
    """Runs nginx as this process's child with `folder` as its prefix and `config` (the text of
    FOLDER/nginx.conf, listening on `port`); writes the port once it accepts connections and
    ends with it: SIGTERM or SIGINT ends both, as does a start that fails (within 30 s)."""
    with open(os.path.join(folder, "nginx.conf"), "w") as f:
        f.write(config)
    nginx = subprocess.Popen(["nginx", "-e", os.path.join(folder, "error.log"), "-p", folder,
                              "-c", os.path.join(folder, "nginx.conf")], stdin=subprocess.DEVNULL)

    def stop(_number, _frame):
        nginx.terminate()
        try:
            nginx.wait(5)
        except subprocess.TimeoutExpired:
            nginx.kill()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    deadline = time.monotonic() + 30
    while not accepts(port):
        if nginx.poll() is not None or time.monotonic() > deadline:
            sys.stderr.write("nginx did not start; see %s/error.log\n" % folder)
            stop(0, None)
        time.sleep(0.05)
    write_port(folder, port)
    sys.exit(nginx.wait())


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_test_certificates(folder, ca_name, signers=()):
    """A CA of its own (FOLDER/ca.pem) and a server certificate for 127.0.0.1 (server.pem), plus a
    certificate per (name, subject) in `signers`, all valid for two days."""
    p = lambda name: os.path.join(folder, name)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out", p("ca.pem"),
            "-days", "2", "-subj", "/CN=" + ca_name)
    with open(p("server.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n")
    for name, subject, extfile in (("server", "/CN=127.0.0.1", p("server.ext")),) + tuple(
            (n, s, None) for n, s in signers):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", p(name + ".key"), "-out", p(name + ".csr"),
                "-subj", subject)
        args = ["x509", "-req", "-in", p(name + ".csr"), "-CA", p("ca.pem"), "-CAkey", p("ca.key"),
                "-CAcreateserial", "-days", "2", "-out", p(name + ".pem")]
        if extfile:
            args += ["-extfile", extfile]
        openssl(*args)


def with_base(value, base):
    """`value` (a JSON value) with "{base}" in each of its strings replaced by `base`."""
    if isinstance(value, str):
        return value.replace("{base}", base)
    if isinstance(value, list):
        return [with_base(v, base) for v in value]
    if isinstance(value, dict):
        return {k: with_base(v, base) for k, v in value.items()}
    return value
