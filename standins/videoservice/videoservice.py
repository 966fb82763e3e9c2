#!/usr/bin/env python3
"""The stand-in video service: HTTPS JSON on 127.0.0.1 under a CA of its own.

  videoservice.py --dir FOLDER [--port N] [--catalog CATALOG.json] [--tls-in-folder]

At start it makes FOLDER/ca.pem (the CA a client trusts) and a server certificate for 127.0.0.1,
then writes FOLDER/port. With --tls-in-folder it makes none and serves with the FOLDER/server.pem
and server.key laid out for it (scripts/run-box: under the root's own CA). Every request is appended to FOLDER/requests.log, one JSON line
(method, path with its query, headers, body as base64).

The catalog (catalog.json beside this file by default) holds named videos, the standard feeds'
first entries, and users with a password, an age and the sizes of their lists; generated videos
fill each standard feed to "feedLength". A string "{base}" in the catalog becomes this service's
https address.

Video pages: {"start", "remaining", "videos": [VIDEO]} for GET
  /v1/feeds/{featured|most-viewed|top-rated} (start, max, time), /v1/feeds/recent,
  /v1/me/{favorites|uploads|watch-later}, /v1/playlists/videos (feed, start, max, time, format),
  /v1/users/{name}/videos, /v1/search/videos (q), /v1/videos/{id}/related, /v1/videos (ids);
  start is 1-based, max 0 means a page of 25.
Collection pages: {"start", "remaining", "entries": [{"label", "href"}]} for /v1/me/subscriptions,
  /v1/me/playlists, /v1/search/playlists (q).
POST /v1/signin {"user", "password"} -> {"token"} or 403; GET /v1/me/profile -> {"age"};
POST /v1/videos/{id}/rating {"like"}, /v1/videos/{id}/complaint, /v1/me/favorites {"id"};
DELETE /v1/me/favorites/{id} -> 204.
/v1/me/... and every POST or DELETE but the sign-in need "Authorization: Bearer TOKEN" with a token
the sign-in issued or FOLDER/script.json's "tokens" ({"TOKEN": "user"}); otherwise 401.

FOLDER/script.json, read on each request, scripts answers by "METHOD /path" (no query):
  {"GET /v1/feeds/featured": {"status": 500} | {"delay": 0.5} | {"drop": true} | {"hold": true}}
A dropped answer holds the connection open without a word until the service ends; a held one waits
until the script no longer holds its route, then answers by the script as it is then.
"""

import argparse
import base64
import copy
import datetime
import json
import os
import sys
import threading
import time
import re
import subprocess
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

FOLDER = None
BASE = None
CATALOG = {}
LOCK = threading.Lock()
TOKENS = {}
FAVORITES = {}
ENDING = threading.Event()
PAGE = 25
THUMBNAIL = re.compile(r"^[A-Za-z0-9_.-]+\.jpg$")
STANDARD_FEEDS = ("featured", "most-viewed", "top-rated", "recent")


def read_json(path, default):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def script():
    return read_json(os.path.join(FOLDER, "script.json"), {})


def generated(prefix, number, author="vimmera"):
    day = datetime.datetime(2013, 1, 1) + datetime.timedelta(days=number)
    return {"id": "%s-%d" % (prefix, number), "title": "%s video %d" % (prefix.replace("-", " ").title(), number),
            "author": author, "published": day.strftime("%Y-%m-%dT%H:%M:%SZ"), "views": 100 + number,
            "likes": number, "dislikes": 1, "description": "Video %d of %s." % (number, prefix),
            "tags": prefix, "category": "YTCategoryEntertainment", "thumbnail": "%s/thumbs/%s-%d.jpg" % (BASE, prefix, number),
            "references": [{"profile": 8, "url": "%s/media/%s-%d.mp4" % (BASE, prefix, number),
                            "duration": 60 + number}]}


def named():
    return {v["id"]: v for v in CATALOG.get("videos", [])}


def video(identifier):
    found = named().get(identifier)
    if found:
        return found
    prefix, _, number = identifier.rpartition("-")
    if prefix and number.isdigit():
        return generated(prefix, int(number))
    return None


def standard_feed(name):
    first = [named()[i] for i in CATALOG.get("feeds", {}).get(name, []) if i in named()]
    length = int(CATALOG.get("feedLength", 70))
    return first + [generated(name, n) for n in range(1, length - len(first) + 1)]


def user_list(user, kind):
    count = int(CATALOG.get("users", {}).get(user, {}).get(kind, 0))
    return [generated("%s-%s" % (user, kind.lower()), n, user) for n in range(1, count + 1)]


def favorites(user):
    with LOCK:
        if user not in FAVORITES:
            FAVORITES[user] = [v["id"] for v in user_list(user, "favorites")]
        return list(FAVORITES[user])


def page(items, query, key):
    try:
        start = max(1, int(query.get("start", "1")))
        size = int(query.get("max", "0")) or PAGE
    except ValueError:
        return None
    chosen = items[start - 1:start - 1 + size]
    return {"start": start, "remaining": max(0, len(items) - (start - 1) - len(chosen)), key: chosen}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        standin.log_request(FOLDER, self, body)

    def answer(self, value, status=200):
        data = b"" if value is None else json.dumps(standin.with_base(value, BASE)).encode()
        self.send_response(status)
        if data:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def user(self, s):
        field = self.headers.get("Authorization", "")
        if not field.startswith("Bearer "):
            return None
        token = field[len("Bearer "):]
        with LOCK:
            return TOKENS.get(token) or s.get("tokens", {}).get(token)

    def thumbnail(self, name):
        """A video's thumbnail ("/thumbs/NAME.jpg", as the feeds name them): a gradient of a
        colour drawn from its name, made with ffmpeg at its first request."""
        if not THUMBNAIL.match(name):
            return self.answer({"error": "not found"}, 404)
        path = os.path.join(FOLDER, "thumbs", name)
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            colour = "0x%06x" % (zlib.crc32(name.encode()) & 0xFFFFFF)
            made = path + ".%d.jpg" % threading.get_ident()
            try:
                subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "gradients=s=320x180:c0=%s:c1=0x1d2b53" % colour, "-frames:v", "1", made],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                os.replace(made, path)
            except (OSError, subprocess.CalledProcessError):
                return self.answer({"error": "no thumbnail"}, 404)
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "image/jpeg")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        self.record(raw)
        if standin.leaves_folder(self.path):
            return self.answer({"error": "not found"}, 404)
        url = urllib.parse.urlsplit(self.path)
        route = url.path
        key = "%s %s" % (self.command, route)
        s = script()
        rule = s.get(key, {})
        # A held answer lets a test see what shows while a request is still on its way, however
        # slowly the test itself runs.
        while rule.get("hold") and not ENDING.wait(0.02):
            s = script()
            rule = s.get(key, {})
        if rule.get("drop"):
            ENDING.wait()
            self.close_connection = True
            return
        if rule.get("delay"):
            time.sleep(float(rule["delay"]))
        if rule.get("status"):
            return self.answer(rule.get("body", {"error": "scripted"}), int(rule["status"]))
        try:
            body = json.loads(raw) if raw else {}
        except ValueError:
            return self.answer({"error": "bad body"}, 400)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query, keep_blank_values=True).items()}
        parts = [urllib.parse.unquote(p) for p in route.split("/")[1:]]
        if self.command == "GET" and len(parts) == 2 and parts[0] == "thumbs":
            return self.thumbnail(parts[1])
        if parts[:1] != ["v1"]:
            return self.answer({"error": "not found"}, 404)
        parts = parts[1:]
        if self.command == "POST" and parts == ["signin"]:
            account = CATALOG.get("users", {}).get(str(body.get("user", "")))
            if not account or account.get("password") != body.get("password"):
                return self.answer({"error": "refused"}, 403)
            token = base64.urlsafe_b64encode(os.urandom(18)).decode()
            with LOCK:
                TOKENS[token] = body["user"]
            return self.answer({"token": token})
        user = self.user(s)
        if (parts[:1] == ["me"] or self.command != "GET") and not user:
            return self.answer({"error": "unauthorized"}, 401)
        result = self.route(parts, query, body, user)
        if result is None:
            return self.answer({"error": "not found"}, 404)
        if result == 204:
            return self.answer(None, 204)
        return self.answer(result)

    def route(self, parts, query, body, user):
        videos = lambda items: page(items, query, "videos")
        entries = lambda items: page(items, query, "entries")
        if self.command == "GET":
            if parts[:1] == ["feeds"] and len(parts) == 2 and parts[1] in STANDARD_FEEDS:
                return videos(standard_feed(parts[1]))
            if parts == ["me", "favorites"]:
                return videos([video(i) for i in favorites(user) if video(i)])
            if parts == ["me", "uploads"]:
                return videos(user_list(user, "uploads"))
            if parts == ["me", "watch-later"]:
                return videos(user_list(user, "watchLater"))
            if parts == ["me", "profile"]:
                return {"age": CATALOG.get("users", {}).get(user, {}).get("age", 0)}
            if parts == ["me", "subscriptions"]:
                return entries(CATALOG.get("users", {}).get(user, {}).get("subscriptions", []))
            if parts == ["me", "playlists"]:
                return entries(CATALOG.get("users", {}).get(user, {}).get("playlists", []))
            if parts == ["search", "playlists"]:
                term = query.get("q", "")
                return entries([{"label": "%s mix %d" % (term, n), "href": "S%d" % n} for n in range(1, 4)])
            if parts == ["playlists", "videos"]:
                return videos([generated("playlist-" + query.get("feed", ""), n) for n in range(1, 31)])
            if len(parts) == 3 and parts[0] == "users" and parts[2] == "videos":
                return videos([generated("user-" + parts[1], n, parts[1]) for n in range(1, 31)])
            if parts == ["search", "videos"]:
                term = query.get("q", "").lower()
                every = [v for f in STANDARD_FEEDS for v in standard_feed(f)]
                return videos([v for v in every if term and term in v["title"].lower()])
            if len(parts) == 3 and parts[0] == "videos" and parts[2] == "related":
                return videos([generated("related-" + parts[1], n) for n in range(1, 11)])
            if parts == ["videos"]:
                found = [video(i) for i in query.get("ids", "").split(",") if i]
                return videos([v for v in found if v])
            return None
        if self.command == "POST":
            if len(parts) == 3 and parts[0] == "videos" and parts[2] in ("rating", "complaint"):
                return {} if video(parts[1]) else None
            if parts == ["me", "favorites"]:
                identifier = str(body.get("id", ""))
                if not video(identifier):
                    return None
                current = favorites(user)
                with LOCK:
                    if identifier not in current:
                        FAVORITES[user] = [identifier] + current
                return {}
            return None
        if self.command == "DELETE" and len(parts) == 3 and parts[:2] == ["me", "favorites"]:
            current = favorites(user)
            with LOCK:
                FAVORITES[user] = [i for i in current if i != parts[2]]
            return 204
        return None

    do_GET = do_POST = do_DELETE = handle_any


def main():
    global FOLDER, BASE, CATALOG
    parser = argparse.ArgumentParser(description="The stand-in video service.")
    standin.add_arguments(parser)
    parser.add_argument("--catalog", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "catalog.json"))
    parser.add_argument("--tls-in-folder", action="store_true")
    args = standin.parse(parser)
    FOLDER = args.dir
    CATALOG = read_json(args.catalog, {})
    if not args.tls_in_folder:
        standin.make_test_certificates(FOLDER, "Video service stand-in CA")
    httpd = standin.server(Handler, args.port,
                           tls=(os.path.join(FOLDER, "server.pem"), os.path.join(FOLDER, "server.key")))
    BASE = "https://127.0.0.1:%d" % httpd.server_address[1]
    CATALOG = copy.deepcopy(CATALOG)
    standin.write_port(FOLDER, httpd.server_address[1])
    try:
        standin.serve_until_signal(httpd)
    finally:
        ENDING.set()


if __name__ == "__main__":
    main()
