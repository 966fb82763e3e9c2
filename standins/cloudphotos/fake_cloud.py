#!/usr/bin/env python3
"""The stand-in cloud photo service: plain HTTP on 127.0.0.1.

  fake_cloud.py --dir FOLDER [--port N]
  fake_cloud.py --fixture FIXTURE.json [--dir FOLDER] [--port N]

The fixture is a JSON object:
  {"collections": [{"id": "A1", "deleted": false,
                    "master": ASSET, "derived": [ASSET, ...]}, ...],
   "deleted": ["<master hash>", ...],
   "albums": [...], "comments": [...], ...}          (album part: served as given)
  ASSET = {"hash": "<hex>", "width": 4000, "height": 3000, "size": 489336,
           "mediaType": 1, "date": "2013-05-04T12:30:00Z", "type": "public.jpeg",
           "file": "relative/or/absolute/path.jpg"}
A file path is read relative to the fixture's folder, and never outside it. FOLDER (a temporary
folder by default)
receives "port" once the service listens, and "requests.log", one JSON line per request
(method, path, headers, body as base64). FOLDER/script.json, read on each request, scripts
failures: {"poll": {"status": 401}, "download": {"hang": true}, "delete": {"status": 500}}.
FOLDER/fixture.json, when present, replaces the fixture given on the command line; without
--fixture it is the fixture.

Endpoints: POST <base>/poll {"personID"} -> {"collections", "deleted"};
GET <content>/<person>/<hash> -> the file; POST <base>/delete {"personID", "hashes"} -> {};
POST <base>/sharedstreams/<action> -> the fixture's album answer for the action.
"""

import argparse
import base64
import json
import os
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

FOLDER = None
FIXTURE_PATH = None
LOG_LOCK = threading.Lock()


def read_json(path, default):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return default


def fixture():
    override = os.path.join(FOLDER, "fixture.json")
    if os.path.exists(override) or not FIXTURE_PATH:
        return read_json(override, {}), FOLDER
    return read_json(FIXTURE_PATH, {}), os.path.dirname(os.path.abspath(FIXTURE_PATH))


def script():
    return read_json(os.path.join(FOLDER, "script.json"), {})


def public_asset(asset):
    return {k: v for k, v in asset.items() if k != "file"}


def all_assets(data):
    for collection in data.get("collections", []):
        for asset in [collection.get("master", {})] + collection.get("derived", []):
            yield asset
    changes = data.get("sharedstreams", {}).get("changes", {})
    for collection in changes.get("assetCollections", []):
        for asset in collection.get("assets", []):
            yield asset


def find_file(hash_hex):
    data, base = fixture()
    for asset in all_assets(data):
        if asset.get("hash") == hash_hex and asset.get("file"):
            return standin.file_inside(base, asset["file"])
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                 "body": base64.b64encode(body).decode()}
        with LOG_LOCK:
            with open(os.path.join(FOLDER, "requests.log"), "a") as f:
                f.write(json.dumps(entry) + "\n")

    def answer(self, status, body=b"", content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def answer_json(self, value):
        self.answer(200, json.dumps(value).encode())

    def scripted(self, kind):
        rule = script().get(kind)
        if not rule:
            return False
        if rule.get("hang"):
            # Never answers: the client's own time-out has to end the request.
            time.sleep(3600)
            return True
        self.answer(int(rule.get("status", 500)), b"{}")
        return True

    def body(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        self.record(b"")
        if standin.leaves_folder(self.path):
            self.answer(404, b"{}")
            return
        name = self.path.rstrip("/").rsplit("/", 1)[-1]
        if self.scripted("download"):
            return
        path = find_file(name)
        if not path or not os.path.exists(path):
            self.answer(404, b"{}")
            return
        with open(path, "rb") as f:
            self.answer(200, f.read(), "application/octet-stream")

    def do_POST(self):
        body = self.body()
        self.record(body)
        if standin.leaves_folder(self.path):
            self.answer(404, b"{}")
            return
        data, _ = fixture()
        if self.path.endswith("/poll"):
            if self.scripted("poll"):
                return
            collections = []
            for collection in data.get("collections", []):
                c = dict(collection)
                c["master"] = public_asset(c.get("master", {}))
                c["derived"] = [public_asset(a) for a in c.get("derived", [])]
                collections.append(c)
            self.answer_json({"collections": collections, "deleted": data.get("deleted", [])})
        elif self.path.endswith("/delete"):
            if self.scripted("delete"):
                return
            self.answer_json({})
        elif "/sharedstreams/" in self.path:
            action = self.path.rsplit("/", 1)[-1]
            if self.scripted(action):
                return
            answer = data.get("sharedstreams", {}).get(action, {})
            if action == "changes":
                answer = dict(answer)
                answer["assetCollections"] = [
                    dict(c, assets=[public_asset(a) for a in c.get("assets", [])])
                    for c in answer.get("assetCollections", [])]
            self.answer_json(answer)
        else:
            self.answer(404, b"{}")


def main():
    global FOLDER, FIXTURE_PATH
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixture")
    standin.add_arguments(parser, dir_required=False)
    args = standin.parse(parser)
    if not args.fixture and not args.dir:
        parser.error("--dir or --fixture is needed")
    FIXTURE_PATH = args.fixture
    FOLDER = args.dir or tempfile.mkdtemp(prefix="vimmera-fakecloud-")
    server = standin.server(Handler, args.port)
    port = server.server_address[1]
    standin.write_port(FOLDER, port)
    print("http://127.0.0.1:%d" % port, flush=True)
    standin.serve_until_signal(server)


if __name__ == "__main__":
    main()
