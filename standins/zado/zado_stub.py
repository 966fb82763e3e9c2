#!/usr/bin/env python3
"""The stand-in control-protocol service of the Duzuraz client (standard library only).

    zado_stub.py --dir FOLDER [--port N]
    zado_stub.py --cert CHAIN.pem --key KEY.pem [--hmac-key HEX]

With --dir it serves HTTPS on 127.0.0.1 only with FOLDER/server.pem and server.key (made, with a
CA of its own as FOLDER/ca.pem, when missing) and the HMAC key in FOLDER/hmac-key (hex, empty
when missing), answers every post with success (a "deviceduzurazid" one with a device cookie
pair made for this run; a "register" for an account of FOLDER/accounts.json, else of
standins/content/duzuraz/accounts.json, named by its "email" and "password" or by its own cookie
pair, with that account's pair, and any other "register" with a refusal of action id 1; an
"authorization" of a title of standins/content/duzuraz/titles.json with that title's video and
audio files on the CDN that FOLDER/cdn.json names ({"url": "https://127.0.0.1:PORT"},
standins/zado/cdn.py), and any other, or any without that file, with a refusal), writes its port
to FOLDER/port, writes a line for each post to FOLDER/requests.log ({"path", "plays"}: its target
and, for a "logblob", its playback events with only "type", "moff", "totaltime" and "endreason";
for a "heartbeat" also "heartbeat": its type, "interval", "suspend" or "resume", "" when its
payload could not be opened) and stops on SIGTERM. Its authorizations turn the heartbeats on,
one every 2 seconds. The rest of this describes the second form, which the client's tests drive.

It serves HTTPS on 127.0.0.1 and 127.0.0.2, on one port the system picks, with the certificate it
is given (whose SANs name both addresses), prints {"port": N} as its first line and then reads
commands, one JSON object a line, from stdin, answering each with one JSON line on stdout:

    {"cmd": "script", "name": "ping", "answers": [ANSWER, ...]}  answers for that request name,
                                       taken in order; the last one stays for further posts
    {"cmd": "records"}                 {"records": [RECORD, ...]}, every post in arrival order
    {"cmd": "reset"}                   forgets the scripts and the records
    {"cmd": "dh", "pem": TEXT}          the Diffie-Hellman group (PEM DH parameters) of the
                                       service's key exchange
    {"cmd": "keys"}                    {"keys": [{"kce", "kch"}, ...]}: the keys (hex) the service
                                       derived, one entry per key exchange, in order
    {"cmd": "credentials", "kce": HEX, "kch": HEX}
                                       keys the device already holds (a registration made before
                                       the test), known from now on like derived ones
    {"cmd": "release"}                 lets one held post be answered (see "held"), the one
                                       waiting now or the next to come
    {"cmd": "quit"}                    ends the service (so does the end of stdin)

An ANSWER may hold:
    "status"           HTTP status, 200 unless given (206, 404, 500 ...)
    "location"         with a status of 302 or 307: the redirect target; nothing else is sent
    "delay"            seconds to wait before answering; "hang": true waits until the end
    "held"             true: the answer waits for a "release" (the n-th held post for the n-th)
    "clientTimeDelta"  added to the request's client time in the answer, 1 unless given
    "serverTime"       the service's clock, 1388534400 unless given
    "error"            {"code", "description", "actionid", "reasoncode", "usertext": {"bcp47",
                       "text"}}: the answer reports failure with the keys given (a key left out is
                       an element left out); without it the answer reports success
    "parameters"       children of "parameters" to change or add (null removes one)
    "tamperHmac"       true: the answer's X-HMAC does not match its body
    "body"             a document to send in place of the made one (signed all the same)
    "resultChildren"   [[name, text], ...]: elements written in "result" after "status", in order
    "registered"       {"cticket", "expiration", "duzurazid", "secureduzurazid", "omit": [name]}:
                       a "register" success: the service takes the request's "rc", answers its own
                       public value "rs" and derives the keys (see "dh", "keys"); "omit" leaves
                       records out of the answer's data.
    "renewed"          {"cticket", "expiration", "omit": [name]}: an "authenticationrenewal" success
                       with a new ticket and the service's public value "rs" for the request's "rc"
    "provisioned"      {"omit": ["rs"]}: a provisioning success with the service's public value "rs"
    "deviceid"         {"duzurazid", "secureduzurazid", "omit": [name]}: a "deviceduzurazid" success
    "authorization"    an "authorization" success built from a description (see authorization_data):
                       "movie_id" (an attribute; "movieIdElement": true writes it as a child),
                       "mticket" {"ticket", "expiration", "sealed" (inside a payload,
                       whose text "inner" replaces), "both" (clear and beside an unreadable payload)}, "cdns" [{"id", "name",
                       "rank", "weight"}], "video" [{"downloadables", "burnedin"}], "audio" [{"type",
                       "tracks": [{"id", "language", "native", "channels", "downloadables"}]}],
                       "timedtext" [{"type", "id", "language", "downloadables"}], "trickplays"
                       [{"id", "wrapped"}], "combinations" [{"audio", "timedtext", "order"}] and
                       "extra" (text put inside as it is). A downloadable is {"id", "bitrate",
                       "profile", "width", "height", "hd", "urls": [[cdn id, url], ...]}; a language
                       {"bcp47", "iso1", "iso2", "name"}. A list left out (or null) is an element left out.

Keys: a post signed (X-HMAC) with the HMAC key of a key set the service knows (derived in an
exchange, or given by "credentials") has its payloads opened with that set's encryption key, and
its answer's payloads are sealed (AES-128-CBC, the Full format: version 2, the IV, the ciphertext)
and signed with the same set. A post signed with --hmac-key, or by certificate (X-PKSignature),
is answered with plain payloads.

A RECORD is {"host", "port", "path", "headers": {name: value}, "body64", "hmacOk", "payload",
"sealed", "logLines"}: the address the post came to, its target, its header fields, its body after
gunzip (Base64), whether its X-HMAC matched that body (or it was signed by certificate), the text
of its body's payload, opened ("" when none), whether that payload came encrypted, and for a
"logblob" the lines of its "logdata", decoded from Base64 ([] otherwise). A post whose X-HMAC
matches no key is answered 403.
"""

import argparse
import base64
import csv
import gzip
import hashlib
import hmac
import html
import json
import os
import re
import secrets
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402
from cryptography.hazmat.primitives import padding  # noqa: E402
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

LOCK = threading.Lock()
STOP = threading.Event()
HELD = threading.Condition()
HOLDS = {"taken": 0, "released": 0}  # held posts so far, and releases so far
SCRIPTS = {}
RECORDS = []
HMAC_KEY = b""
DH_GROUP = None  # (p, g)
KEYS = []  # {"kce": hex, "kch": hex}, derived ones and given ones, in order
FRAGMENT = 16384
ACCOUNTS = None  # the folder form's accounts; None in the scripted form
TITLES = {}  # the folder form's titles by movie id
CDN = None  # the folder form's CDN URL, when it has one
REQUESTS_LOG = None  # the folder form's FOLDER/requests.log
CONTENT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "duzuraz")
CONTENT_ACCOUNTS = os.path.join(CONTENT, "accounts.json")
# The group the box's key exchange uses; the folder form has nobody to tell it.
SERVICE_DH_GROUP = """-----BEGIN DH PARAMETERS-----
MIGHAoGBAJ/IJ6YPSqomv3bclurI6pXUtoXG2sTZaaKLBA8yi5lwo4trbOh3Ajet
j46cS5VxCxPhrTofmxaKuLGZpA4+U88FjYyvLxIXfwuav1px4aoEGHOrG9fSxn+x
k/NanMW6q4Xo2Hm6SyeSn0ToL9bywnoEXkaP607Smb+z35t6tWFbAgEF
-----END DH PARAMETERS-----
"""

DEFAULT_PARAMETERS = [
    ("retrycontrol", "10"),
    ("mintimeout", "30"),
    ("lowfrequencypollinterval", "28800"),
    ("loginterval", "60"),
    ("maxlogsize", "8000000"),
    ("loglevel", "error"),
    ("supportphone", "0"),
]
PLAYBACK = [("sendheartbeats", "false"), ("heartbeatinterval", "0")]
# The heartbeat period the folder form's authorizations name: short, so a play of a few seconds
# under scripts/run-box sends some.
FOLDER_HEARTBEAT_INTERVAL = 2
CERTSTATUS = [("enforce", "false"), ("permissivewindow", "0"), ("vccflushcache", "0")]


def der_items(data):
    """The (tag, content) items of one level of DER."""
    items, at = [], 0
    while at + 2 <= len(data):
        tag, length = data[at], data[at + 1]
        at += 2
        if length & 0x80:
            count = length & 0x7F
            length = int.from_bytes(data[at:at + count], "big")
            at += count
        items.append((tag, data[at:at + length]))
        at += length
    return items


def dh_group(pem):
    body = "".join(line for line in pem.strip().splitlines() if not line.startswith("-----"))
    sequence = der_items(base64.b64decode(body))[0][1]
    numbers = [int.from_bytes(content, "big") for tag, content in der_items(sequence) if tag == 0x02]
    return numbers[0], numbers[1]


def set_group(pem):
    global DH_GROUP
    DH_GROUP = dh_group(pem)


def octets(data):
    """The client's octet-string framing: a length of one or two bytes, or fragments."""
    out, at = b"", 0
    while True:
        n = len(data) - at
        if n < 128:
            return out + bytes([n]) + data[at:]
        if n < FRAGMENT:
            return out + bytes([0x80 | (n >> 8), n & 0xFF]) + data[at:]
        m = min(4, n // FRAGMENT)
        out += bytes([0xC0 + m]) + data[at:at + m * FRAGMENT]
        at += m * FRAGMENT
        if at == len(data):
            return out + b"\0"


def next_octets(data, at):
    """(value, position after it), or (None, at) when the framing is broken."""
    value = b""
    while at < len(data):
        first = data[at]
        at += 1
        if first < 0x80:
            n, last = first, True
        elif first < 0xC0 and at < len(data):
            n, last = ((first & 0x3F) << 8) | data[at], True
            at += 1
        elif 0xC1 <= first <= 0xC4:
            n, last = (first - 0xC0) * FRAGMENT, False
        else:
            return None, at
        if at + n > len(data):
            return None, at
        value += data[at:at + n]
        at += n
        if last:
            return value, at
    return None, at


def seal(text, keyset):
    """A payload element for `text`: sealed with the key set's encryption key, plain without one."""
    if not keyset or not keyset["kce"]:
        return '<zado:payload encrypted="false">%s</zado:payload>' % base64.b64encode(text.encode()).decode()
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(text.encode()) + padder.finalize()
    encryptor = Cipher(algorithms.AES(keyset["kce"]), modes.CBC(iv)).encryptor()
    sealed = encryptor.update(padded) + encryptor.finalize()
    framed = bytes([2]) + octets(iv) + octets(sealed)
    return '<zado:payload encrypted="true">%s</zado:payload>' % base64.b64encode(framed).decode()


def opened(attributes, text, keyset):
    """The plain text of a payload element's content, or None."""
    try:
        data = base64.b64decode(text)
    except ValueError:
        return None
    if 'encrypted="false"' in attributes:
        return data.decode("utf-8", "replace")
    if not keyset or not keyset["kce"] or not data or data[0] != 2:
        return None
    iv, at = next_octets(data, 1)
    sealed, at = next_octets(data, at) if iv is not None else (None, at)
    if sealed is None or at != len(data) or len(iv) != 16 or len(sealed) % 16:
        return None
    decryptor = Cipher(algorithms.AES(keyset["kce"]), modes.CBC(iv)).decryptor()
    try:
        unpadder = padding.PKCS7(128).unpadder()
        plain = unpadder.update(decryptor.update(sealed) + decryptor.finalize()) + unpadder.finalize()
    except ValueError:
        return None
    return plain.decode("utf-8", "replace")


def payloads(document):
    return re.findall(r"<zado:payload([^>]*)>([^<]*)</zado:payload>", document)


def body_payload(document, keyset):
    """(text of the request body's payload, the one after the header, or ""; whether it was sealed)."""
    found = payloads(document)
    if len(found) < 2:
        return "", False
    text = opened(found[1][0], found[1][1], keyset)
    return text or "", 'encrypted="false"' not in found[1][0]


def log_lines(document):
    """The lines of a "logblob" post's "logdata", decoded; [] when there is none."""
    found = re.search(r"<zado:logdata>([^<]*)</zado:logdata>", document)
    if not found:
        return []
    try:
        text = base64.b64decode(found.group(1), validate=True).decode("utf-8", "replace")
    except ValueError:
        return []
    return text.split("\n") if text else []


def keyset_for(body, signed):
    """The key set whose HMAC key signed `body`: (set or None for the plain key, whether one did)."""
    if hmac.compare_digest(signed.encode(), mac(body).encode()):
        return None, True
    with LOCK:
        known = list(KEYS)
    for entry in reversed(known):
        keyset = {"kce": bytes.fromhex(entry["kce"]), "kch": bytes.fromhex(entry["kch"])}
        if hmac.compare_digest(signed.encode(), mac(body, keyset["kch"]).encode()):
            return keyset, True
    return None, False


def key_exchange(payload):
    """The service's public value (Base64) for the client's "rc", and the keys both derive."""
    found = re.search(r"<zado:rc[^>]*>([^<]*)</zado:rc>", payload)
    if not found or DH_GROUP is None:
        return ""
    encoded = base64.b64decode(found.group(1))
    value = encoded
    if len(encoded) > 129:  # version 2: four bytes of version, then the value with its length
        rest = encoded[4:]
        if rest[0] < 0x80:
            value = rest[1:1 + rest[0]]
        else:
            value = rest[2:2 + (((rest[0] & 0x3F) << 8) | rest[1])]
    p, g = DH_GROUP
    private = int.from_bytes(os.urandom(64), "big")
    ours = pow(g, private, p).to_bytes(128, "big")
    shared = pow(int.from_bytes(value, "big"), private, p)
    secret = bytearray(shared.to_bytes((shared.bit_length() + 7) // 8, "big").ljust(128, b"\0"))
    secret[127] = 0  # both sides clear the last byte
    digest = hashlib.sha384(bytes(secret)).digest()
    with LOCK:
        KEYS.append({"kce": digest[:16].hex(), "kch": digest[16:].hex()})
    return base64.b64encode(ours).decode()


def registration_data(answer, request_payload, keyset):
    registered = answer["registered"]
    omit = registered.get("omit", [])
    inner = ""
    if "cticket" not in omit:
        inner += cticket(registered)
    if "duzurazidpair" not in omit:
        inner += element("duzurazidpair", element("duzurazid", escaped(registered.get("duzurazid", ""))) +
                         element("secureduzurazid", escaped(registered.get("secureduzurazid", ""))))
    rs = key_exchange(request_payload)
    if "rs" not in omit:
        inner += element("rs", rs)
    return element("registrationdata", seal(element("registerresponsedata", inner), keyset))


def cticket(granted):
    return '<zado:cticket expiration="%d">%s</zado:cticket>' % (int(granted.get("expiration", 0)),
                                                               escaped(granted.get("cticket", "")))


def renewal_data(answer, request_payload, keyset):
    renewed = answer["renewed"]
    omit = renewed.get("omit", [])
    inner = "" if "cticket" in omit else cticket(renewed)
    rs = key_exchange(request_payload)
    if "rs" not in omit:
        inner += element("rs", rs)
    return element("authenticationrenewal", seal(element("authenticationrenewaldata", inner), keyset))


def provision_data(answer, document_text):
    omit = answer["provisioned"].get("omit", [])
    rs = key_exchange(document_text)
    if "provisionresponsedata" in omit:
        return ""
    return element("provisionresponsedata", "" if "rs" in omit else element("rs", rs))


def device_id_data(answer, keyset):
    given = answer["deviceid"]
    omit = given.get("omit", [])
    pair = ""
    if "duzurazid" not in omit:
        pair += element("duzurazid", escaped(given.get("duzurazid", "")))
    if "secureduzurazid" not in omit:
        pair += element("secureduzurazid", escaped(given.get("secureduzurazid", "")))
    inner = "" if "duzurazidpair" in omit else element("duzurazidpair", pair)
    return element("deviceduzurazid", seal(element("deviceduzuraziddata", inner), keyset))


def language(given):
    given = given or {}
    inner = element("displayname", element("bcp47", escaped(given.get("bcp47", "en"))) +
                    element("text", escaped(given.get("name", "English"))))
    inner += element("bcp47", escaped(given.get("bcp47", "en"))) + element("iso639-1", escaped(given.get("iso1", "en")))
    if "iso2" in given:
        inner += element("iso639-2", escaped(given["iso2"]))
    return element("language", inner)


def downloadable(kind, given):
    inner = element("downloadableid", escaped(given.get("id", ""))) + element("size", int(given.get("size", 1)))
    inner += element("downloadurls", "".join(
        element("downloadurl", element("expiration", 0) + element("cdnid", int(cdn)) + element("url", escaped(url)))
        for cdn, url in given.get("urls", [])))
    if kind != "timedtext":
        inner += element("bitrate", int(given.get("bitrate", 0)))
    inner += element(kind + "profile", escaped(given.get("profile", "")))
    if kind == "video":
        screen = element("width", int(given.get("width", 1280))) + element("height", int(given.get("height", 720)))
        inner += element("resolution", screen) + element("pixelaspect", element("width", 1) + element("height", 1))
        if given.get("hd"):
            inner += "<zado:hd/>"
    return element(kind + "downloadable", inner)


def authorization_data(answer, keyset):
    given = answer["authorization"]
    inner = ""
    if given.get("movieIdElement"):
        inner += element("movie_id", int(given.get("movie_id", 0)))
    ticket = given.get("mticket")
    if ticket is not None:
        clear = '<zado:mticket expiration="%d">%s</zado:mticket>' % (int(ticket.get("expiration", 0)),
                                                                     escaped(ticket.get("ticket", "")))
        if not ticket.get("sealed"):
            inner += clear
        if ticket.get("both"):
            # A payload nobody can open: reading it would fail the answer.
            inner += '<zado:payload encrypted="true">AAAA</zado:payload>'
        elif ticket.get("sealed"):
            inner += seal(ticket.get("inner", clear), keyset)
    if given.get("cdns") is not None:
        inner += element("cdns", "".join(
            element("cdn", element("cdnid", int(c["id"])) + element("name", escaped(c.get("name", ""))) +
                    element("rank", int(c.get("rank", 0))) + element("weight", int(c.get("weight", 0))))
            for c in given["cdns"]))
    trick = ""
    for t in given.get("trickplays", []):
        one = element("trickplay", element("trickplayid", int(t["id"])) + element("size", 1) +
                      element("trickplayinterval", 10) + element("resolution", element("width", 1) + element("height", 1)) +
                      element("pixelaspect", element("width", 1) + element("height", 1)) + element("downloadurls", ""))
        inner += element("trickplays", one) if t.get("wrapped") else one
    if given.get("video") is not None:
        inner += element("videotracks", "".join(
            element("videotrack", element("videodownloadables", "".join(downloadable("video", d)
                                                                        for d in v.get("downloadables", []))) +
                    element("burnedinsubtitles", "".join(language(l) for l in v.get("burnedin", []))))
            for v in given["video"]))
    if given.get("audio") is not None:
        groups = ""
        for g in given["audio"]:
            tracks = ""
            for t in g.get("tracks", []):
                tracks += element("audiotrack", language(t.get("language")) + ("<zado:isnative/>" if t.get("native") else "") +
                                  element("audiotrackid", escaped(t.get("id", ""))) +
                                  element("channels", escaped(t.get("channels", "2.0"))) +
                                  element("audiodownloadables", "".join(downloadable("audio", d)
                                                                        for d in t.get("downloadables", []))))
            groups += element("audiogroup", element("audiotype", element("audiotypeid", escaped(g.get("type", "primary"))) +
                                                    element("displayname", element("bcp47", "en") + element("text", "x"))) +
                              element("audiotracks", tracks))
        inner += element("audiogroups", groups)
    if given.get("timedtext") is not None:
        inner += element("timedtexttracks", "".join(
            element("timedtexttrack", element("timedtexttype", escaped(t.get("type", "subtitles"))) +
                    language(t.get("language")) + element("timedtexttrackid", escaped(t.get("id", ""))) +
                    element("timedtextdownloadables", "".join(downloadable("timedtext", d)
                                                              for d in t.get("downloadables", []))))
            for t in given["timedtext"]))
    if given.get("combinations") is not None:
        inner += element("defaulttrackcombinations", "".join(
            element("defaulttrackcombination", element("audiotrackid", escaped(c.get("audio", ""))) +
                    element("timedtexttrackid", escaped(c.get("timedtext", ""))) +
                    element("preferenceorder", int(c.get("order", 1))))
            for c in given["combinations"]))
    inner += given.get("extra", "")
    attribute = "" if given.get("movieIdElement") or "movie_id" not in given else ' movie_id="%s"' % given["movie_id"]
    return "<zado:authorization%s>%s</zado:authorization>" % (attribute, inner)


def mac(data, key=None):
    return base64.b64encode(hmac.new(HMAC_KEY if key is None else key, data, hashlib.sha256).digest()).decode()


def element(name, text):
    return "<zado:%s>%s</zado:%s>" % (name, text, name)


def escaped(text):
    return str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def payload_text(payload, name):
    found = re.search(r"<zado:%s[^>]*>([^<]*)</zado:%s>" % (name, name), payload)
    return html.unescape(found.group(1)) if found else None


def folder_registration(payload):
    """The folder form's "register" answer: the pair of the account the request names, else a refusal."""
    email, password = payload_text(payload, "email"), payload_text(payload, "password")
    pair = (payload_text(payload, "duzurazid"), payload_text(payload, "secureduzurazid"))
    for account in ACCOUNTS:
        by_email = email is not None and email == account.get("email") and password == account.get("password")
        if by_email or pair == (account["DuzurazId"], account["SecureDuzurazId"]):
            return {"registered": {"cticket": secrets.token_hex(16), "expiration": int(time.time()) + 12 * 3600,
                                   "duzurazid": "DuzurazId=%s; Path=/; Secure" % account["DuzurazId"],
                                   "secureduzurazid": "SecureDuzurazId=%s; Path=/; Secure" % account["SecureDuzurazId"]}}
    return {"error": {"code": 1, "description": "no such account", "actionid": 1}}


def folder_authorization(request):
    """The folder form's "authorization" answer: the title the request names (its body goes in
    the clear), its two files on the CDN (one downloadable each), else a refusal."""
    movie = payload_text(request, "movieid")
    title = TITLES.get(int(movie)) if movie and movie.isdigit() else None
    if title is None or CDN is None:
        return {"error": {"code": 1, "description": "no such title" if title is None else "no CDN"}}
    urls = lambda name: [[10, "%s/%s" % (CDN, name)]]
    return {"authorization": {
        "movie_id": str(title["movieid"]),
        "mticket": {"ticket": secrets.token_hex(8), "expiration": int(time.time()) + 12 * 3600},
        "cdns": [{"id": 10, "name": "stand-in", "rank": 1, "weight": 100}],
        "video": [{"downloadables": [{"id": "%d1" % title["movieid"], "bitrate": 800, "profile": "profile-12",
                                      "width": 640, "height": 360, "urls": urls(title["video"])}]}],
        "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [
            {"id": "%d2" % title["movieid"], "bitrate": 96, "profile": "heaac-2-dash", "urls": urls(title["audio"])}]}]}],
        "combinations": [{"audio": "a1", "timedtext": "", "order": 1}]},
        "parameters": {"sendheartbeats": "true", "heartbeatinterval": str(FOLDER_HEARTBEAT_INTERVAL)}}


def folder_answer(name, payload, posted):
    if name == "register":
        return folder_registration(payload)
    if name == "authorization":
        return folder_authorization(posted)
    return next_answer(name)


def next_answer(name):
    with LOCK:
        answers = SCRIPTS.get(name)
        if not answers:
            return {}
        return answers.pop(0) if len(answers) > 1 else answers[0]


def client_time(document, keyset):
    """The client time inside the request header's payload, or 0."""
    found = payloads(document)
    times = opened(found[0][0], found[0][1], keyset) if found else None
    if not times:
        return 0
    found = re.search(r"<zado:clienttime>(\d+)</zado:clienttime>", times)
    return int(found.group(1)) if found else 0


def parameters(changes):
    def children(pairs):
        out = ""
        for name, value in pairs:
            if name in changes:
                value = changes[name]
            if value is not None:
                out += element(name, escaped(value))
        return out

    known = {name for name, _ in DEFAULT_PARAMETERS + PLAYBACK + CERTSTATUS}
    extra = "".join(element(name, escaped(value)) for name, value in changes.items()
                    if name not in known and value is not None)
    return element("parameters", children(DEFAULT_PARAMETERS) + element("playbackparameters", children(PLAYBACK)) +
                   element("certstatusparams", children(CERTSTATUS)) + extra)


def status(answer):
    error = answer.get("error")
    if error is None:
        return element("status", element("success", "true"))
    inner = ""
    for key in ("code", "description", "actionid", "reasoncode"):
        if key in error:
            inner += element(key, escaped(error[key]))
    if "usertext" in error:
        text = error["usertext"]
        inner += element("usertext", element("bcp47", escaped(text.get("bcp47", ""))) +
                         element("text", escaped(text.get("text", ""))))
    return element("status", element("success", "false") + element("error", inner))


def document(answer, request_time, request_payload="", keyset=None, posted=""):
    echoed = (request_time + int(answer.get("clientTimeDelta", 1))) & 0xFFFFFFFF
    times = element("clientservertimes", element("clienttime", echoed) +
                    element("servertime", int(answer.get("serverTime", 1388534400))))
    children = "".join(element(name, escaped(text)) for name, text in answer.get("resultChildren", []))
    if "error" not in answer:
        if "registered" in answer:
            children += registration_data(answer, request_payload, keyset)
        if "renewed" in answer:
            children += renewal_data(answer, request_payload, keyset)
        if "provisioned" in answer:
            children += provision_data(answer, posted)
        if "deviceid" in answer:
            children += device_id_data(answer, keyset)
        if "authorization" in answer:
            children += authorization_data(answer, keyset)
    return ("<zado:response>" + element("result", status(answer) + children) +
            element("responseheader", seal(times, keyset)) + parameters(answer.get("parameters", {})) +
            "</zado:response>")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in separate writes: without this each answer waits for a delayed ACK.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.reply(404, b"not here")

    def do_POST(self):
        raw = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if standin.leaves_folder(self.path):
            self.reply(404, b"not here")
            return
        body = raw
        if self.headers.get("Content-Encoding", "").lower() == "gzip":
            try:
                body = gzip.decompress(raw)
            except (OSError, EOFError):
                body = b""
        signed = self.headers.get("X-HMAC", "")
        posted = body.decode("utf-8", "replace")
        if self.headers.get("X-PKSignature"):
            # Signed by the device's certificate: no key set yet, so nothing is sealed either way.
            keyset, good = None, True
        else:
            keyset, good = keyset_for(body, signed)
        payload, sealed = body_payload(posted, keyset)
        with LOCK:
            RECORDS.append({
                "host": self.server.server_address[0],
                "port": self.server.server_address[1],
                "path": self.path,
                "headers": {name: value for name, value in self.headers.items()},
                "body64": base64.b64encode(body).decode(),
                "hmacOk": good,
                "payload": payload,
                "sealed": sealed,
                "logLines": log_lines(posted) if self.path.endswith("/logblob") else [],
            })
        if REQUESTS_LOG:
            # What a run's box asked, for its tests: each post's target (never its payload, which
            # may carry a password).
            line = {"path": self.path, "plays": play_events(RECORDS[-1]["logLines"])}
            if self.path.endswith("/heartbeat"):
                line["heartbeat"] = payload_text(payload, "heartbeattype") or ""
            with LOCK, open(REQUESTS_LOG, "a") as log:
                log.write(json.dumps(line) + "\n")
        if not good:
            self.reply(403, b"bad signature")
            return
        name = self.path.rsplit("/", 1)[-1]
        answer = folder_answer(name, payload, posted) if ACCOUNTS is not None else next_answer(name)
        if answer.get("hang"):
            STOP.wait()
            return
        if answer.get("held"):
            with HELD:
                HOLDS["taken"] += 1
                turn = HOLDS["taken"]
                HELD.wait_for(lambda: HOLDS["released"] >= turn or STOP.is_set())
            if STOP.is_set():
                return
        if answer.get("delay"):
            STOP.wait(float(answer["delay"]))
        code = int(answer.get("status", 200))
        if code in (301, 302, 303, 307, 308):
            self.reply(code, b"", [("Location", answer.get("location", "/"))])
            return
        if code not in (200, 206):
            self.reply(code, b"not here")
            return
        text = answer.get("body", document(answer, client_time(posted, keyset), payload, keyset, posted)).encode()
        signature = mac(text, keyset["kch"] if keyset else None)
        if answer.get("tamperHmac"):
            signature = ("A" if signature[0] != "A" else "B") + signature[1:]
        self.reply(code, text, [("Content-Type", "text/xml"), ("X-HMAC", signature)])

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def listen(address, port, context):
    server = Server((address, port), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def command(line):
    request = json.loads(line)
    name = request.get("cmd")
    with LOCK:
        if name == "script":
            SCRIPTS[request["name"]] = list(request.get("answers", [])) or [{}]
            return {"ok": True}
        if name == "records":
            return {"records": list(RECORDS)}
        if name == "reset":
            SCRIPTS.clear()
            RECORDS.clear()
            KEYS.clear()
            return {"ok": True}
        if name == "dh":
            set_group(request["pem"])
            return {"ok": True}
        if name == "keys":
            return {"keys": list(KEYS)}
        if name == "credentials":
            KEYS.append({"kce": request["kce"], "kch": request["kch"]})
            return {"ok": True}
    if name == "release":
        with HELD:
            HOLDS["released"] += 1
            HELD.notify_all()
        return {"ok": True}
    if name == "quit":
        return None
    return {"error": "unknown command"}


# The fields of a playback log line the folder form's requests log keeps: what happened and where
# in the title, never who or which device.
PLAY_FIELDS = ("type", "moff", "totaltime", "endreason")


def play_events(lines):
    """The playback events of a "logblob"'s lines ('TIME "key=value","key=value",...'), each with
    PLAY_FIELDS only."""
    events = []
    for line in lines:
        fields = {}
        for item in next(csv.reader([line.partition(" ")[2]]), []):
            key, _, value = item.partition("=")
            if key in PLAY_FIELDS:
                fields[key] = value
        if fields.get("type"):
            events.append(fields)
    return events


def serve_folder(options):
    global HMAC_KEY, ACCOUNTS, TITLES, CDN, REQUESTS_LOG
    folder = options.dir
    p = lambda name: os.path.join(folder, name)
    REQUESTS_LOG = p("requests.log")
    if not (os.path.exists(p("server.pem")) and os.path.exists(p("server.key"))):
        standin.make_test_certificates(folder, "Vimmera Test Control CA")
    try:
        with open(p("hmac-key")) as f:
            HMAC_KEY = bytes.fromhex(f.read().strip())
    except OSError:
        HMAC_KEY = b""
    # The device's own identity cookies, as the service hands them out: the box's login-required
    # check at start-up answers with them.
    accounts_file = p("accounts.json") if os.path.exists(p("accounts.json")) else CONTENT_ACCOUNTS
    with open(accounts_file) as f:
        ACCOUNTS = json.load(f)["accounts"]
    with open(os.path.join(CONTENT, "titles.json")) as f:
        TITLES = {int(title["movieid"]): title for title in json.load(f)["titles"]}
    try:
        with open(p("cdn.json")) as f:
            CDN = json.load(f)["url"].rstrip("/")
    except (OSError, ValueError, KeyError, AttributeError):
        CDN = None
    set_group(SERVICE_DH_GROUP)
    device = secrets.token_hex(8)
    SCRIPTS["deviceduzurazid"] = [{"deviceid": {"duzurazid": "DuzurazId=dev-%s; Path=/; Secure" % device,
                                                "secureduzurazid": "SecureDuzurazId=sdev-%s; Path=/; Secure" % device}}]
    server = standin.server(Handler, options.port, (p("server.pem"), p("server.key")))
    standin.write_port(folder, server.server_address[1])
    print("control: https://127.0.0.1:%d" % server.server_address[1], flush=True)
    standin.serve_until_signal(server)


def main():
    global HMAC_KEY
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--hmac-key", default="")
    standin.add_arguments(parser, dir_required=False)
    options = standin.parse(parser)
    if options.dir:
        return serve_folder(options)
    if not options.cert or not options.key:
        parser.error("--dir, or --cert and --key, are needed")
    HMAC_KEY = bytes.fromhex(options.hmac_key)

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    # The second address takes the first one's port; should that be taken there, try another.
    for _ in range(20):
        first = listen("127.0.0.1", 0, context)
        port = first.server_address[1]
        try:
            listen("127.0.0.2", port, context)
            break
        except OSError:
            first.shutdown()
            first.server_close()
    else:
        sys.exit("no port free on both addresses")
    print(json.dumps({"port": port}), flush=True)

    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            answer = command(line)
        except (ValueError, KeyError, TypeError) as error:
            answer = {"error": str(error)}
        if answer is None:
            break
        print(json.dumps(answer), flush=True)
    STOP.set()
    with HELD:
        HELD.notify_all()


if __name__ == "__main__":
    main()
