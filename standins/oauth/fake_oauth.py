#!/usr/bin/env python3
"""The stand-in OAuth 2.0 service with the device flow: HTTP (or, with --tls, https with a CA of
its own, FOLDER/ca.pem) on 127.0.0.1.

  fake_oauth.py --dir FOLDER [--port N] [--tls]

FOLDER receives "port" once the service listens and "requests.log", one JSON line per request
(method, path with its query, Content-Type, body as text).

Endpoints:
  POST /device/code  form client_id, scope
        -> {"device_code", "user_code", "verification_url", "expires_in": 1800, "interval": 5}
  POST /token  form code, client_id, grant_type=http://oauth.net/grant_type/device/1.0
        -> 400 {"error": "authorization_pending"} until the user decides, then
           200 {"access_token", "refresh_token", "expires_in": 3600} once, or
           400 {"error": "access_denied"} after a refusal
  POST /token  form refresh_token, client_id, grant_type=refresh_token
        -> 200 {"access_token", "expires_in": 3600} (a new "refresh_token" only when scripted)
  GET  /device?user_code=CODE&approve=1|0   the user's side: approves or refuses the code

FOLDER/script.json, read on each request, overrides answers by kind ("device", "token",
"refresh"). A kind's rule is an object, or a list of objects used one per request (then the
ordinary answer); a rewritten script starts its lists again. A rule may hold:
  "status": N        the HTTP status (the ordinary one otherwise)
  "json": VALUE      the whole body, as JSON
  "body": "TEXT"     the whole body, as it stands (not JSON, or large)
  "merge": {...}     members added to (or replacing those of) the ordinary answer
  "omit": [names]    members left out of the ordinary answer
  "hold": true       the answer waits until FOLDER/release exists
  "location": "URL"  a Location field (with a 3xx status: a redirect)
"""

import argparse
import itertools
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

DEVICE_GRANT = "http://oauth.net/grant_type/device/1.0"

FOLDER = None
BASE = None
LOCK = threading.Lock()
COUNTER = itertools.count(1)
# user code -> {"device_code", "state": "pending" | "approved" | "denied" | "used"}
CODES = {}
# kind -> (script text the count belongs to, rules used)
USED = {}


def read_script():
    try:
        with open(os.path.join(FOLDER, "script.json")) as f:
            text = f.read()
        return text, json.loads(text)
    except (OSError, ValueError):
        return "", {}


def rule_for(kind):
    """The rule that governs this request of the kind, or None."""
    text, script = read_script()
    rule = script.get(kind)
    if isinstance(rule, list):
        with LOCK:
            seen, used = USED.get(kind, ("", 0))
            if seen != text:
                used = 0
            USED[kind] = (text, used + 1)
        return rule[used] if used < len(rule) else None
    return rule if isinstance(rule, dict) else None


def wait_for_release():
    deadline = time.monotonic() + 120
    while not os.path.exists(os.path.join(FOLDER, "release")) and time.monotonic() < deadline:
        time.sleep(0.02)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "content_type": self.headers.get("Content-Type", ""),
                 "body": body.decode("utf-8", "replace")}
        with LOCK:
            with open(os.path.join(FOLDER, "requests.log"), "a") as f:
                f.write(json.dumps(entry) + "\n")

    def answer(self, status, body, content_type="application/json", location=None):
        self.send_response(status)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def answer_with(self, kind, status, value):
        """The ordinary answer (status, JSON value) as the script changes it."""
        rule = rule_for(kind) or {}
        if rule.get("hold"):
            wait_for_release()
        status = int(rule.get("status", status))
        location = rule.get("location")
        if "body" in rule:
            self.answer(status, rule["body"].encode(), "text/plain", location)
            return
        if "json" in rule:
            value = rule["json"]
        else:
            value = dict(value)
            value.update(rule.get("merge", {}))
            for name in rule.get("omit", []):
                value.pop(name, None)
        self.answer(status, json.dumps(value).encode(), location=location)

    def form(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        return {k: v[0] for k, v in urllib.parse.parse_qs(body.decode("utf-8", "replace")).items()}

    def do_GET(self):
        self.record(b"")
        parts = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(parts.query).items()}
        if parts.path != "/device":
            self.answer(404, b"{}")
            return
        with LOCK:
            entry = CODES.get(query.get("user_code", ""))
            if entry and entry["state"] == "pending":
                entry["state"] = "approved" if query.get("approve") == "1" else "denied"
        if not entry:
            self.answer(404, b"unknown code\n", "text/plain")
            return
        self.answer(200, (entry["state"] + "\n").encode(), "text/plain")

    def do_POST(self):
        form = self.form()
        path = urllib.parse.urlsplit(self.path).path
        if path == "/device/code":
            self.device_code(form)
        elif path == "/token" and form.get("grant_type") == "refresh_token":
            n = next(COUNTER)
            self.answer_with("refresh", 200, {"access_token": "AT%d" % n, "expires_in": 3600})
        elif path == "/token":
            self.token(form)
        else:
            self.answer(404, b"{}")

    def device_code(self, form):
        if not form.get("client_id"):
            self.answer_with("device", 400, {"error": "invalid_client"})
            return
        n = next(COUNTER)
        user_code = "WDJB-%04d" % n
        with LOCK:
            CODES[user_code] = {"device_code": "DC%d" % n, "state": "pending"}
        self.answer_with("device", 200, {"device_code": "DC%d" % n, "user_code": user_code,
                                         "verification_url": BASE + "/device",
                                         "expires_in": 1800, "interval": 5})

    def token(self, form):
        if form.get("grant_type") != DEVICE_GRANT:
            self.answer_with("token", 400, {"error": "unsupported_grant_type"})
            return
        with LOCK:
            entry = next((e for e in CODES.values() if e["device_code"] == form.get("code")), None)
            state = entry["state"] if entry else "unknown"
            if state == "approved":
                entry["state"] = "used"
        n = next(COUNTER)
        if state == "approved":
            self.answer_with("token", 200, {"access_token": "AT%d" % n, "refresh_token": "RT%d" % n,
                                            "expires_in": 3600})
        elif state == "pending":
            self.answer_with("token", 400, {"error": "authorization_pending"})
        elif state == "denied":
            self.answer_with("token", 400, {"error": "access_denied"})
        else:
            self.answer_with("token", 400, {"error": "invalid_grant"})


def main():
    global FOLDER, BASE
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    parser.add_argument("--tls", action="store_true")
    args = standin.parse(parser)
    FOLDER = args.dir
    tls = None
    if args.tls:
        standin.make_test_certificates(FOLDER, "Vimmera Fake OAuth CA")
        tls = (os.path.join(FOLDER, "server.pem"), os.path.join(FOLDER, "server.key"))
    server = standin.server(Handler, args.port, tls)
    port = server.server_address[1]
    BASE = "%s://127.0.0.1:%d" % ("https" if tls else "http", port)
    standin.write_port(FOLDER, port)
    print(BASE, flush=True)
    standin.serve_until_signal(server)


if __name__ == "__main__":
    main()
