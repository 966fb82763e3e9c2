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
POST <base>/sharedstreams/<action> -> the fixture's album answer for the action. The actions
"deleteAssetCollection", "deleteAlbum", "addComments", "deleteComment" and "markAlbumViewed"
{"guid", "comments"?} also change the fixture's "changes" (kept in FOLDER/fixture.json), so that
the next "changes" answer shows them; an added comment gets the GUID "added-N", the time of the
request and the author's names joined as its full name.

Cloud accounts (the fixture's "account": {"username", "password", "personID", "firstName",
"lastName", "email", "emailVerified": true, "provisioned": true, "termsAgreed": true, "terms",
"twoStep": false, "devices": [{"id", "label"}], "code"}), JSON bodies:
POST /account/register {"username", "password", "twoStepToken"?} and /account/update (also
"personID"; "password" optional) -> 200 {"personID", ..., "dataclasses", "token"}, 401 for a wrong
password, 409 {"protocolError": "termsUpdate"} until the terms are agreed, 409 {"protocolError":
"invalidTwoStepToken"} for a two-step account without the token /devices/verify gave;
POST /terms -> {"text", "agreementURL"}; /terms/agree -> {} (the terms count as agreed);
/devices -> {"devices", "strings"}; /devices/send {"device"} -> {"success": true};
/devices/verify {"device", "code"} -> {"success": true, "twoStepToken"} or 400 {"errorCode": 1,
"title", "message"}. FOLDER/script.json "account" overrides an answer per route name ("register",
"update", "terms", "agree", "devices", "send", "verify", "picture"): {"status": N, "body": {...}}, or
a list of them used one per request (the last one then stays). The account's state is kept in
FOLDER/account-state.json. Family members' pictures: POST /account/picture {"accountIdentifier",
"personID"?, "diameter"} -> {"picture": the file, base64} from the account's "pictures" {e-mail or
person id: file}, 404 for a member without one.
POST /account/channel-token {"personID", "token", "channel"} -> {"token", "channel", "expiresIn": 300}:
a token for that channel alone, 401 unless "token" is the account's own; each one issued is kept
in FOLDER/account-state.json under "channelTokens" {token: {"channel", "personID", "expires"}}.
"""

import argparse
import base64
import json
import os
import secrets
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

FOLDER = None
FIXTURE_PATH = None
# Album actions read the fixture, change it and write it back; two at once would lose one's change.
FIXTURE_LOCK = threading.Lock()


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


def apply_album_action(data, action, request):
    changes = data.setdefault("sharedstreams", {}).setdefault("changes", {})
    guid = request.get("guid")
    if action == "deleteAssetCollection":
        changes["assetCollections"] = [c for c in changes.get("assetCollections", []) if c.get("guid") != guid]
        changes["comments"] = [c for c in changes.get("comments", []) if c.get("assetCollectionGUID") != guid]
    elif action == "deleteAlbum":
        changes["albums"] = [a for a in changes.get("albums", []) if a.get("guid") != guid]
        changes["assetCollections"] = [c for c in changes.get("assetCollections", []) if c.get("albumGUID") != guid]
    elif action == "deleteComment":
        changes["comments"] = [c for c in changes.get("comments", []) if c.get("guid") != guid]
    elif action == "markAlbumViewed":
        for album in changes.get("albums", []):
            if album.get("guid") == guid:
                album["unviewed"] = False
    elif action == "addComments":
        comments = changes.setdefault("comments", [])
        for comment in request.get("comments", []):
            names = [comment.get("authorFirstName", ""), comment.get("authorLastName", "")]
            comments.append({
                "guid": "added-%d" % len(comments),
                "assetCollectionGUID": guid,
                "text": comment.get("text", ""),
                "isLike": bool(comment.get("isLike")),
                "isCaption": bool(comment.get("isCaption")),
                "authorPersonID": comment.get("authorPersonID", ""),
                "authorFullName": " ".join(n for n in names if n),
                "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
            })
    else:
        return
    # Written aside and moved in place: a request read at the same time sees the old or the new.
    path = os.path.join(FOLDER, "fixture.json")
    with open(path + ".new", "w") as f:
        json.dump(data, f)
    os.replace(path + ".new", path)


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


# MARK: cloud accounts

ACCOUNT_ROUTES = {"/account/register": "register", "/account/update": "update", "/terms": "terms",
                  "/terms/agree": "agree", "/devices": "devices", "/devices/send": "send",
                  "/devices/verify": "verify", "/account/picture": "picture",
                  "/account/channel-token": "channelToken"}


def account_state():
    return read_json(os.path.join(FOLDER, "account-state.json"), {})


def save_account_state(state):
    path = os.path.join(FOLDER, "account-state.json")
    with open(path + ".tmp", "w") as f:
        json.dump(state, f)
    os.replace(path + ".tmp", path)


def scripted_account_answer(route, state):
    rule = script().get("account", {}).get(route)
    if isinstance(rule, list):
        if not rule:
            return None
        used = state.setdefault("used", {})
        index = used.get(route, 0)
        used[route] = index + 1
        rule = rule[min(index, len(rule) - 1)]
    return rule or None


def account_answer(route, request, account, state, base):
    """(status, body) of an account route."""
    def identity():
        dataclasses = {}
        if account.get("provisioned", True):
            dataclasses["com.zelto.Dataclass.MediaStream"] = {"url": base}
        return {"personID": account.get("personID", "P1"), "firstName": account.get("firstName", ""),
                "lastName": account.get("lastName", ""), "primaryEmail": account.get("email", ""),
                "emailVerified": account.get("emailVerified", True), "dataclasses": dataclasses,
                "token": "T-" + account.get("personID", "P1")}
    agreed = state.get("termsAgreed", account.get("termsAgreed", True))
    if route in ("register", "update"):
        if request.get("username") != account.get("username"):
            return 401, {}
        if (route == "register" or "password" in request) and request.get("password") != account.get("password"):
            return 401, {}
        if not agreed:
            return 409, {"protocolError": "termsUpdate"}
        if account.get("twoStep") and (not state.get("twoStepToken")
                                       or request.get("twoStepToken") != state.get("twoStepToken")):
            return 409, {"protocolError": "invalidTwoStepToken"}
        return 200, identity()
    if route == "terms":
        return 200, {"text": account.get("terms", "Terms of service."), "agreementURL": base + "/terms/agree"}
    if route == "agree":
        state["termsAgreed"] = True
        return 200, {}
    if route == "devices":
        return 200, {"devices": account.get("devices", []),
                     "strings": {"title": "Verify", "instructions": "Choose a device."}}
    if route == "send":
        return 200, {"success": True, "strings": {"title": "Enter the code"}}
    if route == "verify":
        if request.get("code") != account.get("code"):
            return 400, {"errorCode": 1, "title": "Wrong code", "message": "The code is not right."}
        state["twoStepToken"] = "TS-" + account.get("personID", "P1")
        return 200, {"success": True, "twoStepToken": state["twoStepToken"]}
    if route == "channelToken":
        return channel_token_answer(request, account, state)
    return 404, {}


# A channel's token lives this long.
CHANNEL_TOKEN_LIFETIME = 300


def channel_token_answer(request, account, state):
    """(status, body): a token of the account for one channel, good for a few minutes; 401 unless
    the request carries the account's own token."""
    person = account.get("personID", "P1")
    channel = request.get("channel")
    if request.get("personID") != person or request.get("token") != "T-" + person:
        return 401, {}
    if not isinstance(channel, str) or not channel:
        return 400, {}
    token = "CT-" + secrets.token_hex(16)
    issued = state.setdefault("channelTokens", {})
    issued[token] = {"channel": channel, "personID": person, "expires": time.time() + CHANNEL_TOKEN_LIFETIME}
    return 200, {"token": token, "channel": channel, "expiresIn": CHANNEL_TOKEN_LIFETIME}


def picture_answer(request, account, folder):
    """(status, body): the member's picture file, base64, from the account's "pictures"."""
    pictures = account.get("pictures", {})
    name = pictures.get(request.get("accountIdentifier", "")) or pictures.get(str(request.get("personID", "")))
    path = standin.file_inside(folder, name) if name else None
    if not path:
        return 404, {}
    with open(path, "rb") as f:
        return 200, {"picture": base64.b64encode(f.read()).decode()}


def answer_account(handler, route, body):
    data, folder = fixture()
    state = account_state()
    try:
        request = json.loads(body or b"{}")
    except ValueError:
        request = {}
    rule = scripted_account_answer(route, state)
    if rule:
        status, answer = int(rule.get("status", 200)), rule.get("body", {})
    elif route == "picture":
        status, answer = picture_answer(request if isinstance(request, dict) else {}, data.get("account", {}), folder)
    else:
        base = "http://127.0.0.1:%d" % handler.server.server_address[1]
        status, answer = account_answer(route, request, data.get("account", {}), state, base)
    save_account_state(state)
    handler.answer(status, json.dumps(answer).encode())


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        standin.log_request(FOLDER, self, body)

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
        album_action = "/sharedstreams/" in self.path and not standin.leaves_folder(self.path)
        if not album_action:
            self.record(body)
        if standin.leaves_folder(self.path):
            self.answer(404, b"{}")
            return
        if self.path in ACCOUNT_ROUTES:
            answer_account(self, ACCOUNT_ROUTES[self.path], body)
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
            if script().get(action):
                self.record(body)
                self.scripted(action)
                return
            try:
                request = json.loads(body or b"{}")
            except ValueError:
                request = {}
            with FIXTURE_LOCK:
                data, _ = fixture()
                if isinstance(request, dict):
                    apply_album_action(data, action, request)
                # Recorded once applied: a client that saw the request logged and asks for the
                # changes then gets them.
                self.record(body)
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
