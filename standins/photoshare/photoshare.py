#!/usr/bin/env python3
"""The stand-in photo-sharing service: its REST interface and its image hosts, over TLS.

  photoshare.py --dir FOLDER [--port N] [--content USERS.json] [--domain DOMAIN]

Answers GET /services/rest/?method=... for the nine methods the box calls (finding a user by
name, a user's info, public photos, favourites, photo sets and contacts, a set's photos, a
search in photo titles, a photo's sizes) in the service's XML form, from USERS.json (users with
icons, contacts, sets and favourites, and the photos). A call without FOLDER/api-key's key is
refused (err 100); an unknown user name gives err 1 "User not found". Images are served from
FOLDER/images (laid out by scripts/run-box) only to hosts "farmN." + DOMAIN (default
"photoshare.localhost" with the port). It serves TLS with FOLDER/server.pem and server.key and
appends every call to FOLDER/requests.log as a JSON line (method and path, never the key).
"""

import argparse
import json
import os
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import standin  # noqa: E402

FOLDER = None
CONTENT = {"users": [], "photos": {}}
DOMAIN = None
KEY = None

# The sizes the box asks about: label, suffix, width, height.
SIZES = [("Thumbnail", "_s", 75, 75), ("Medium", "", 500, 375), ("Large", "_b", 1024, 768)]


def user_by(field, value):
    for user in CONTENT["users"]:
        if user.get(field) == value:
            return user
    return None


def photo_xml(identifier, owner=None):
    photo = CONTENT["photos"].get(identifier)
    if not photo:
        return ""
    attributes = {"id": identifier, "secret": photo["secret"], "server": photo["server"], "farm": photo["farm"],
                  "title": photo.get("title", ""), "datetaken": photo.get("taken", "2026-06-01 09:30:00")}
    if owner:
        attributes["owner"] = owner["nsid"]
        attributes["ownername"] = owner["username"]
    return "<photo %s/>" % " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attributes.items())


def photos_xml(identifiers, owner=None, limit=None):
    chosen = identifiers[:limit] if limit else identifiers
    return '<photos page="1" pages="1" perpage="%d" total="%d">%s</photos>' % (
        len(chosen), len(chosen), "".join(photo_xml(i, owner) for i in chosen))


def owner_of(identifier):
    for user in CONTENT["users"]:
        if identifier in user.get("public", []):
            return user
    return None


def image_host(farm):
    return "farm%s.%s" % (farm, DOMAIN)


def answer_method(query):
    """The reply of one REST call: (status, XML body)."""
    method = query.get("method", "")
    limit = int(query["per_page"]) if query.get("per_page", "").isdigit() else None
    user = user_by("nsid", query.get("user_id"))
    not_found = '<err code="1" msg="User not found"/>'
    if method == "flickr.people.findByUsername":
        found = user_by("username", query.get("username"))
        if not found:
            return False, not_found
        return True, '<user id=%s nsid=%s><username>%s</username></user>' % (
            quoteattr(found["nsid"]), quoteattr(found["nsid"]), escape(found["username"]))
    if method == "flickr.people.getInfo":
        if not user:
            return False, not_found
        return True, ('<person id=%s nsid=%s iconserver=%s iconfarm=%s><username>%s</username>'
                      '<realname>%s</realname><photos><count>%d</count></photos></person>') % (
            quoteattr(user["nsid"]), quoteattr(user["nsid"]), quoteattr(user["iconserver"]), quoteattr(user["iconfarm"]),
            escape(user["username"]), escape(user["realname"]), len(user["public"]))
    if method == "flickr.people.getPublicPhotos":
        if not user:
            return False, not_found
        return True, photos_xml(user["public"], limit=limit)
    if method == "flickr.favorites.getPublicList":
        if not user:
            return False, not_found
        return True, photos_xml(user["favorites"], limit=limit)
    if method == "flickr.photosets.getList":
        if not user:
            return False, not_found
        sets = []
        for entry in user["sets"]:
            primary = CONTENT["photos"].get(entry["photos"][0]) if entry["photos"] else None
            attributes = 'id=%s photos="%d"' % (quoteattr(entry["id"]), len(entry["photos"]))
            if primary:
                attributes += " primary=%s secret=%s server=%s farm=%s" % (
                    quoteattr(entry["photos"][0]), quoteattr(primary["secret"]), quoteattr(primary["server"]),
                    quoteattr(primary["farm"]))
            sets.append("<photoset %s><title>%s</title><description/></photoset>" % (attributes, escape(entry["title"])))
        return True, "<photosets>%s</photosets>" % "".join(sets)
    if method == "flickr.photosets.getPhotos":
        for owner in CONTENT["users"]:
            for entry in owner["sets"]:
                if entry["id"] == query.get("photoset_id"):
                    chosen = entry["photos"][:limit] if limit else entry["photos"]
                    return True, '<photoset id=%s owner=%s total="%d">%s</photoset>' % (
                        quoteattr(entry["id"]), quoteattr(owner["nsid"]), len(chosen), "".join(photo_xml(i) for i in chosen))
        return False, '<err code="1" msg="Photoset not found"/>'
    if method == "flickr.contacts.getPublicList":
        if not user:
            return False, not_found
        contacts = [user_by("nsid", nsid) for nsid in user["contacts"]]
        return True, '<contacts total="%d">%s</contacts>' % (len(contacts), "".join(
            "<contact nsid=%s username=%s iconserver=%s iconfarm=%s/>" % (
                quoteattr(c["nsid"]), quoteattr(c["username"]), quoteattr(c["iconserver"]), quoteattr(c["iconfarm"]))
            for c in contacts if c))
    if method == "flickr.photos.search":
        words = query.get("text", "").lower().split()
        found = [i for i, p in CONTENT["photos"].items() if words and all(w in p.get("title", "").lower() for w in words)]
        found = found[:limit] if limit else found
        return True, '<photos page="1" pages="1" perpage="%d" total="%d">%s</photos>' % (
            len(found), len(found), "".join(photo_xml(i, owner_of(i)) for i in found))
    if method == "flickr.photos.getSizes":
        photo = CONTENT["photos"].get(query.get("photo_id", ""))
        if not photo:
            return False, '<err code="1" msg="Photo not found"/>'
        base = "https://%s/%s/%s_%s" % (image_host(photo["farm"]), photo["server"], query["photo_id"], photo["secret"])
        return True, "<sizes>%s</sizes>" % "".join(
            '<size label="%s" width="%d" height="%d" source=%s/>' % (label, w, h, quoteattr(base + suffix + ".jpg"))
            for label, suffix, w, h in SIZES)
    return False, '<err code="112" msg="Method not found"/>'


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        # The log keeps the call, never the key.
        logged = {k: v for k, v in query.items() if k != "api_key"}
        with open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write(json.dumps({"host": self.headers.get("Host", ""), "path": url.path, "query": logged}) + "\n")
        if standin.leaves_folder(self.path):
            return self.reply(404, b"", "text/plain")
        if url.path.rstrip("/") == "/services/rest":
            if query.get("api_key") != KEY:
                ok, body = False, '<err code="100" msg="Invalid API Key (Key not found)"/>'
            else:
                ok, body = answer_method(query)
            xml = '<?xml version="1.0" encoding="utf-8" ?>\n<rsp stat="%s">%s</rsp>\n' % ("ok" if ok else "fail", body)
            return self.reply(200, xml.encode(), "text/xml; charset=utf-8")
        host = self.headers.get("Host", "")
        farm = host.split(".", 1)[0]
        if not (farm.startswith("farm") and farm[4:].isdigit() and host == image_host(farm[4:])):
            return self.reply(404, b"", "text/plain")
        path = standin.file_inside(os.path.join(FOLDER, "images"), url.path)
        if not path:
            return self.reply(404, b"", "text/plain")
        with open(path, "rb") as f:
            self.reply(200, f.read(), "image/jpeg")


def main():
    global FOLDER, CONTENT, DOMAIN, KEY
    parser = argparse.ArgumentParser(description="The stand-in photo-sharing service.")
    standin.add_arguments(parser)
    parser.add_argument("--content")
    parser.add_argument("--domain", default="photoshare.localhost")
    args = standin.parse(parser)
    FOLDER = args.dir
    with open(args.content or os.path.join(FOLDER, "users.json")) as f:
        CONTENT = json.load(f)
    with open(os.path.join(FOLDER, "api-key")) as f:
        KEY = f.read().strip()
    httpd = standin.server(Handler, args.port, tls=(os.path.join(FOLDER, "server.pem"), os.path.join(FOLDER, "server.key")))
    port = httpd.server_address[1]
    DOMAIN = "%s:%d" % (args.domain, port)
    standin.write_port(FOLDER, port)
    standin.serve_until_signal(httpd)


if __name__ == "__main__":
    main()
