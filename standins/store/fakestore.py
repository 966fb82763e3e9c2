#!/usr/bin/env python3
"""The stand-in store service: HTTPS on 127.0.0.1 (bags, vendor bags, accounts, purchases and the
key-value service).

    fakestore.py --dir FOLDER [--port N]

FOLDER may hold server.pem, server.key (its TLS certificate chain and key), signer.key and
signer.der (the bag-signing key and certificate); without them it makes a CA of its own, writes it
as ca.pem and signs both with it (openssl). It writes "PORT PLAINPORT" to FOLDER/port: the https
port and a plain-http twin's. The Movies and TV Shows titles of FOLDER/video.json come as a
trailers feed and store pages under /video/. What it answers comes from FOLDER/storefront.json (what a user sees:
"vendorBags", "menus", ...), with FOLDER/script.json (what a test wants answered) over it, both
read at each request; "{base}" in their strings is the service's own https address. The store
demo's movie (/us/r1000/000/RetailLoop/NAME.mov, a clip made at the first request) and the podcast
and TV-show charts of its menus (/charts/) are its own, as are the Music top shelf's presents
(/music/presents.plist, from music/presents.json beside this script) and their covers. Other paths are files of FOLDER/www. Each
request is appended to FOLDER/requests.log as one JSON line, and each answer, once sent, to
FOLDER/answers.log.
Nothing outside FOLDER is read or written.
"""

import argparse
import atexit
import base64
import json
import os
import plistlib
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
from xml.sax.saxutils import escape
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from standin import plist_xml  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

FOLDER = None
PORT = 0
LOG_LOCK = threading.Lock()
STATE_LOCK = threading.Lock()
CLIP_LOCK = threading.Lock()
DEMO_PAGES = "/channels/demo-pages/"
# The Duzuraz channel's script and pages name the service's address as "{base}" too.
DUZURAZ_PAGES = "/channels/duzuraz/"
# The demo markup application's script names the service's address as "{base}" too.
DEMO_TEMPLATES = "/channels/demo-templates/"
# The Movies and TV Shows titles of FOLDER/video.json: their trailers feed, their store pages and,
# under www/video/ID/, the poster and the clip run-box makes.
VIDEO = "/video/"
# The store demo's attract-loop movies, one clip whatever the store front and language.
RETAIL_LOOP = "/us/r1000/000/RetailLoop/"
# The podcast and TV-show charts the store front's menus name, and the page of each item on them.
CHARTS = "/charts/"
CHART_ITEMS = 6
# Each charted item's poster, made at its first request: a gradient of its own.
CHART_POSTERS = {"%s%s/%d.png" % (CHARTS, kind, n): "gradients=s=300x450:c0=0x%s:c1=0x101010:seed=%d" % (colour, n)
                 for kind, colour in (("podcast", "7A3E9D"), ("tv", "2E6F9E")) for n in range(1, CHART_ITEMS + 1)}
# The Music top shelf's store presents (music/presents.json beside this script, "{base}" its
# address) and their covers, made at the first request.
MUSIC_PRESENTS = "/music/presents.plist"
MUSIC_COVERS = {"/music/presents/%s.png" % song: "color=c=0x%s:s=300x300" % colour
                for song, colour in (("7001", "2E6F9E"), ("7002", "C0563B"), ("7003", "5B8C3A"))}
VIDEO_PAGES = ("movies-top", "movies-genres", "movies-search", "tv-top", "tv-genres", "tv-search")
STATE = {"kvs": {}, "shareAnswers": 0, "purchases": {}, "kvsAnswers": {}}


def path(name):
    return os.path.join(FOLDER, name)


def make_certificates():
    if all(os.path.exists(path(name)) for name in ("server.pem", "server.key", "signer.key", "signer.der")):
        return
    standin.make_test_certificates(FOLDER, "Vimmera Test Store CA", [("signer", "/CN=Vimmera Test Bag Signer")])
    standin.openssl("x509", "-in", path("signer.pem"), "-outform", "DER", "-out", path("signer.der"))


def wait_for_release(name):
    """Until FOLDER/released-NAME exists (FakeStore::release), a minute at most."""
    deadline = time.monotonic() + 60
    while not os.path.exists(path("released-" + name)) and time.monotonic() < deadline:
        time.sleep(0.01)


def read_json(name):
    try:
        with open(path(name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def script():
    answers = read_json("storefront.json")
    answers.update(read_json("script.json"))
    return standin.with_base(answers, base_url())


def script_written():
    """What tells one script.json from the next: its modification time and bytes."""
    try:
        with open(path("script.json"), "rb") as f:
            return (os.fstat(f.fileno()).st_mtime_ns, f.read())
    except OSError:
        return None


def base_url(scheme="https", host="127.0.0.1"):
    return "%s://%s:%d" % (scheme, host, PORT)


def default_bag():
    b = base_url()
    return {
        "storeFronts": b + "/storeFronts",
        "storeFront": b + "/storeFront",
        "authenticateAccount": b + "/authenticate",
        "twoStepDevices": b + "/2sv/devices",
        "twoStepSend": b + "/2sv/send",
        "twoStepVerify": b + "/2sv/verify",
        "getShareIdentifiers": b + "/getShareIdentifiers",
        "lookup": b + "/lookup",
        "kvs-getall": b + "/kvs-getall",
        "kvs-putall": b + "/kvs-putall",
        "storeplatform-lookup-url-unpersonalized": b + "/lookup-unpersonalized",
        "viewPodcast": b + "/viewPodcast",
        "buyProduct": b + "/buy",
        "rentProduct": b + "/rent",
        "redownloadProduct": b + "/redownload",
        "inAppProducts": b + "/inapp/products",
        "inAppBuy": b + "/inapp/buy",
        "inAppRestore": b + "/inapp/restore",
        "inAppReceipt": b + "/inapp/receipt",
        "mediaToken": b + "/mediaToken",
        "familyDetails": b + "/familyDetails",
        "metrics": {"metricsUrl": b + "/metrics", "postFrequency": 60, "fieldsMap": {"location": ["id", "name"]},
                    "KRX": {"metricsUrl": b + "/metrics"}},
        "echo": b + "/echo",
        "slow": b + "/slow",
        "radio": {"radio-url": b + "/radio", "enabled": True},
        "uvSearch": {"uts-api-base-url": b + "/uts-init/", "routes": {"init-config-path": "uts/v2/init/config"},
                     "nowplaying-enabled": True},
        "get-queuemark-settings": b + "/uts-api/settings/get",
        "update-queuemark-settings": b + "/uts-api/settings/update",
        # The Movies and TV Shows appliances: the trailers feed and a page per store category.
        "movie-trailer-feeds": {"720p": b + VIDEO + "trailers.xml"},
        "video-store-pages": {category: b + VIDEO + "pages/" + category + ".plist" for category in VIDEO_PAGES},
        # The store's announcements: the message list of "messages".
        "messages": b + "/messages.json",
        # The Music top shelf's presents (the store's top music).
        "music-main-menu-presents": b + MUSIC_PRESENTS,
    }


def signed_bag(s):
    bag = default_bag()
    bag.update(s.get("bag", {}))
    for key in s.get("bagRemove", []):
        bag.pop(key, None)
    data = plist_xml(bag)
    with open(path("bag.plist"), "wb") as f:
        f.write(data)
    subprocess.run(["openssl", "dgst", "-sha1", "-sign", path("signer.key"), "-out", path("bag.sig"),
                    path("bag.plist")], check=True)
    with open(path("bag.sig"), "rb") as f:
        signature = f.read()
    if s.get("corruptSignature"):
        signature = bytes([signature[0] ^ 0xFF]) + signature[1:]
    with open(path("signer.der"), "rb") as f:
        cert = f.read()
    return {"bag": data, "certs": [cert], "signature": signature}


def kvs_service(route, body, account, s):
    """The key-value service of script "kvsService": values kept per account and domain, each
    with a version that grows by one per write. A read answers the keys whose version is not the
    "since-version" sent; a write based on an older version is refused with the service's value.
    Script "kvsSeed" {domain: {key: value}} gives every account a first version of those keys."""
    domain = body.get("domain", "")
    seeds = s.get("kvsSeed", {}).get(domain, {})
    answers = []
    with STATE_LOCK:
        for entry in body.get("keys", []):
            if not isinstance(entry, dict) or "key" not in entry:
                continue
            slot = (account, domain, entry["key"])
            if slot not in STATE["kvs"] and entry["key"] in seeds:
                STATE["kvs"][slot] = {"version": "1", "value": plistlib.dumps(seeds[entry["key"]], fmt=plistlib.FMT_BINARY)}
            held = STATE["kvs"].get(slot)
            if route == "/kvs-getall":
                if held and held["version"] != entry.get("since-version"):
                    answers.append({"key": entry["key"], "version": held["version"], "value": held["value"]})
                continue
            if held and entry.get("base-version") != held["version"]:
                answers.append({"key": entry["key"], "version": held["version"], "value": held["value"]})
                continue
            version = str(int(held["version"]) + 1) if held else "1"
            STATE["kvs"][slot] = {"version": version, "value": entry.get("value", b"")}
            answers.append({"key": entry["key"], "version": version})
    return {"status": 0, "values": answers}


def podcast_episode(podcast, episode):
    offers = {}
    for kind in ("standard-audio", "standard-video"):
        if kind in episode:
            offers[kind] = {"asset-url": episode[kind]}
    return {"type": "podcast-episode", "id": episode["id"], "title": episode.get("title", ""),
            "release-date": episode["release-date"], "store-offers": offers,
            "podcast-guid": episode.get("guid", episode["id"]), "feed-url": podcast["feed"]}


def podcast_item(identifier, podcast):
    return {"type": "podcast", "item-id": int(identifier), "title": podcast["title"],
            "podcast-feed-url": podcast["feed"], "feed-url": podcast["feed"],
            "krx-favorite-link-20": {"title": podcast["title"], "url": podcast.get("page", "")},
            "items": [podcast_episode(podcast, e) for e in podcast.get("episodes", [])]}


def podcast_page(identifier, s):
    """Script "podcastPages" {id: page}, else a page made of script "podcasts" {id: {"title",
    "feed", "episodes": [{"id", "release-date", "standard-audio"/"standard-video": URL}]}}."""
    if identifier in s.get("podcastPages", {}):
        return s["podcastPages"][identifier]
    podcast = s.get("podcasts", {}).get(identifier)
    if podcast is None:
        return None
    return {"items": [podcast_item(identifier, podcast)]}


def podcast_search_page(term, s):
    """The podcast search: the podcasts of script "podcasts" whose title holds the term (any
    case), in the order of their identifiers; none for an empty term."""
    podcasts = s.get("podcasts", {})
    found = [podcast_item(i, podcasts[i]) for i in sorted(podcasts)
             if term and term.lower() in podcasts[i]["title"].lower()]
    return {"items": found}


def podcast_lookup_item(identifier, podcast, profile):
    item = {"id": int(identifier), "kind": "podcast", "name": podcast["title"], "displayName": podcast["title"],
            "url": podcast.get("page", ""),
            "artwork": [{"height": h, "url": "%s/artwork/%s-%d.jpg" % (base_url(), identifier, h)}
                        for h in (170, 255, 326, 489, 600)]}
    if profile != "artwork":
        item["children"] = {e["id"]: {"id": e["id"], "feedUrl": podcast["feed"],
                                      "podcastEpisodeGuid": e.get("guid", e["id"]),
                                      "releaseDate": e["release-date"][:10],
                                      "offers": [{"assets": [{"duration": e.get("duration", 60)}]}]}
                            for e in podcast.get("episodes", [])}
    return item


STORE_FRONTS = [
    {"id": "143441-1,29", "country": "US", "language": "en", "name": "United States"},
    {"id": "143443-4,29", "country": "DE", "language": "de", "name": "Deutschland"},
]


# What a store-client capability signature covers after the merchant identifier.
STORE_CLIENT_TAG = "com.zelto.vimmera.capability.store-client"


def capability_signature(message):
    """RSA with SHA-1 over the message, with the bag-signing key."""
    return subprocess.run(["openssl", "dgst", "-sha1", "-sign", path("signer.key")], input=message.encode(),
                          check=True, capture_output=True).stdout


def signed_vendor_bag(bag):
    """A store-client channel's bag with its capability signed, unless it carries one already."""
    if not isinstance(bag, dict) or not bag.get("lumora-client-enabled") or "lumora-client-signature" in bag:
        return bag
    bag = dict(bag)
    bag["lumora-client-signature"] = capability_signature(bag.get("merchant", "") + STORE_CLIENT_TAG)
    return bag


def store_front(identifier, s):
    fronts = {f["id"]: f for f in STORE_FRONTS}
    front = dict(fronts.get(identifier, STORE_FRONTS[0]))
    front["menus"] = s.get("menus", {"movie": {"items": [{"canonical-name": "top-movies"}]}})
    front["environment"] = s.get("environment", "Stand-in store")
    bags = s.get("vendorBags", [{"vendor-gk-8": "<plist><dict><key>merchant</key><string>m1</string></dict></plist>"}])
    front["vendorBags"] = [signed_vendor_bag(bag) for bag in bags]
    return front


def authenticate(body, s):
    accounts = s.get("accounts", {"alice": {"password": "secret", "dsid": 1001}})
    name = body.get("zeltoId", "")
    sent = body.get("password", "")
    account = accounts.get(name)
    if account is None or not sent.startswith(account["password"]):
        return {"status": -5001, "customerMessage": "Wrong account name or password."}
    if account.get("reset"):
        return {"status": -5000, "customerMessage": "The password must be reset."}
    code = account.get("code")
    if code and sent != account["password"] + code:
        return {"status": -23024, "customerMessage": "Enter the verification code."}
    if not code and sent != account["password"]:
        return {"status": -5001, "customerMessage": "Wrong account name or password."}
    with STATE_LOCK:
        STATE.setdefault("signedIn", set()).add(str(account["dsid"]))
    answer = {"status": 0, "dsPersonId": str(account["dsid"]), "accountName": name}
    # What the store tells of the holder, for accounts whose script names it.
    for key in ("firstName", "lastName", "creditDisplay", "accountScope"):
        if key in account:
            answer[key] = account[key]
    return answer


def video_titles():
    titles = read_json("video.json")
    return titles.get("movies", []), titles.get("tv", [])


def video_media(title, name):
    return base_url() + VIDEO + title["id"] + "/" + name


def trailers_feed():
    """The movies' trailers in the trailer feed's form: one movieinfo each."""
    movies, _ = video_titles()
    records = []
    for movie in movies:
        info = "".join("<%s>%s</%s>" % (tag, escape(str(movie[key])), tag)
                       for tag, key in (("title", "title"), ("runtime", "runtime"), ("rating", "rating"),
                                        ("studio", "studio"), ("releasedate", "year"), ("description", "description"))
                       if key in movie)
        records.append('<movieinfo id="%s"><info>%s</info><genre><name>%s</name></genre>'
                       "<poster><location>%s</location></poster><preview><large>%s</large></preview></movieinfo>"
                       % (escape(movie["id"]), info, escape(movie.get("genre", "")), escape(video_media(movie, "poster.jpg")),
                          escape(video_media(movie, "preview.m4v"))))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<records>' + "".join(records) + "</records>\n").encode()


def video_item(title, kind):
    return {"id": title["id"], "title": title["title"], "kind": kind, "genre": title.get("genre", ""),
            "description": title.get("description", ""),
            "artwork-urls": [{"url": video_media(title, "poster.jpg")}],
            "preview-url": video_media(title, "preview.m4v"), "preview-duration": 10000}


def video_page(category, term=""):
    """A store page: its titles under "items", a genre page's grouped by genre, a search page's
    those whose title holds the term (any case)."""
    movies, shows = video_titles()
    titles, kind = (movies, "movie") if category.startswith("movies-") else (shows, "tv-episode")
    if category.endswith("-search"):
        titles = [title for title in titles if term and term.lower() in title["title"].lower()]
    items = [video_item(title, kind) for title in titles]
    if category.endswith("-genres"):
        genres = []
        for item in items:
            group = next((g for g in genres if g["title"] == item["genre"]), None)
            if group is None:
                group = {"title": item["genre"], "items": []}
                genres.append(group)
            group["items"].append(item)
        items = genres
    return {"title": category, "items": items}


def make_clip(clip, seconds, frequency, container):
    """A clip of test pattern and tone at `clip`, made once (at its first request)."""
    with CLIP_LOCK:
        if os.path.exists(clip):
            return clip
        os.makedirs(os.path.dirname(clip), exist_ok=True)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=%d" % seconds,
                        "-f", "lavfi", "-i", "sine=frequency=%d:duration=%d" % (frequency, seconds),
                        "-c:v", "libx264", "-preset", "ultrafast",
                        "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-movflags", "+faststart", "-f", container,
                        clip + ".tmp"], check=True)
        os.replace(clip + ".tmp", clip)
        return clip


def make_demo_clip():
    """The demo video: thirty seconds."""
    return make_clip(path(os.path.join("www", DEMO_PAGES.strip("/"), "clip.m4v")), 30, 550, "mp4")


DEMO_TONE = "/channels/demo-3/tone.m4a"


def make_demo_tone():
    """The demo channel's audio page: a twenty-second tone, made once (at its first request)."""
    tone = path(os.path.join("www", DEMO_TONE.strip("/")))
    with CLIP_LOCK:
        if os.path.exists(tone):
            return tone
        os.makedirs(os.path.dirname(tone), exist_ok=True)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                        "-i", "sine=frequency=660:duration=20", "-c:a", "aac", "-f", "mp4", tone + ".tmp"], check=True)
        os.replace(tone + ".tmp", tone)
        return tone


# The basketball preview's pictures (lavfi filter graphs): a court with its lines, and a light card
# behind each player's number and name.
DEMO_PICTURES = {
    DEMO_PAGES + "basketball/court.png":
        "color=c=0xC68A4E:s=1092x600,drawbox=x=16:y=16:w=1060:h=568:color=white:t=6,"
        "drawbox=x=543:y=16:w=6:h=568:color=white:t=fill,drawbox=x=16:y=200:w=220:h=200:color=white:t=6,"
        "drawbox=x=856:y=200:w=220:h=200:color=white:t=6",
    DEMO_PAGES + "basketball/card.png": "color=c=0xF0F0F0:s=252x88",
}


def music_presents():
    """The Music top shelf's presents document as a property list."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "music", "presents.json")) as f:
        text = f.read().replace("{base}", base_url())
    return plist_xml(json.loads(text))


def make_demo_picture(route, pictures=DEMO_PICTURES):
    """One of DEMO_PICTURES (or of `pictures`), made once (at its first request)."""
    picture = path(os.path.join("www", route.strip("/")))
    with CLIP_LOCK:
        if os.path.exists(picture):
            return picture
        os.makedirs(os.path.dirname(picture), exist_ok=True)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", pictures[route],
                        "-frames:v", "1", "-f", "image2", "-c:v", "png", picture + ".tmp"], check=True)
        os.replace(picture + ".tmp", picture)
        return picture


def make_retail_loop():
    """The store demo's movie: ten seconds."""
    return make_clip(path("retail-loop.mov"), 10, 440, "mov")


def demo_search_results(term):
    """The "Demo Pages" search answer: two sections of titles that contain what was typed (all of
    them for an empty term), the first led by a row that searches a suggested term."""
    titles = {"Films": ["Harbour Lights", "Night Ferry", "Lantern Street"],
              "Shows": ["Tidewater", "The Ferryman's Log"]}
    base = base_url()
    rows = []
    for section, names in titles.items():
        found = [n for n in names if term.lower() in n.lower()]
        items = "".join('<oneLineMenuItem id="demo-pages.search.%s.%d" onSelect="krx.loadURL(\'%s/channels/demo-pages/detail.xml\')">'
                        '<label>%s</label></oneLineMenuItem>' % (section.lower(), i, base, escape(n))
                        for i, n in enumerate(found))
        if not rows:
            items = ('<searchTermMenuItem id="demo-pages.search.term" searchTerm="ferry">'
                     '<label>Search for ferry</label></searchTermMenuItem>') + items
        rows.append('<menuSection><header><simpleHeader><title>%s</title></simpleHeader></header><items>%s</items>'
                    '</menuSection>' % (section, items))
    page = ('<?xml version="1.0" encoding="UTF-8"?><krx><body><searchResults id="demo-pages.search.results">'
            '<menu><sections>%s</sections></menu></searchResults></body></krx>' % "".join(rows))
    return page.encode()


def chart_page(kind):
    """A chart of CHART_ITEMS shows or podcasts: a heading section (a group of no items, so no
    title of the chart), then the items, each naming its own page and its poster."""
    items = [{"type": "link", "title": "%s %d" % (kind, n), "url": base_url() + CHARTS + "%s/%d.plist" % (kind, n),
              "artwork-urls": [{"url": base_url() + CHARTS + "%s/%d.png" % (kind, n)}]}
             for n in range(1, CHART_ITEMS + 1)]
    return {"items": [{"title": "Top " + kind, "items": []}, {"items": items}]}


def chart_item_page(kind, number):
    """The store page of one charted item: its first item is what becomes a favourite."""
    page = base_url() + CHARTS + "%s/%d.plist" % (kind, number)
    link = {"url": page, "title": "Demo %s %d" % ("Podcast" if kind == "podcast" else "Show", number)}
    if kind == "podcast":
        identifier = str(9100000 + number)
        item = {"type": "podcast", "item-id": identifier, "rating": {"rank": 10 * number},
                "feed-url": base_url() + "/feeds/" + identifier,
                "items": [{"type": "podcast-episode", "id": identifier + "01", "title": "Episode 1",
                           "release-date": "2026-12-01T07:00:00Z"}]}
    else:
        item = {"type": "tv-season", "tv-show-id": str(9200000 + number), "tv-show-url": page,
                "rating": {"rank": 100 * number}}
    item["krx-favorite-link-20"] = link
    return {"items": [item]}


def make_demo_hls():
    """The demo clip as an HLS presentation (a media playlist, no I-frame playlists) and its
    trick-play frames, one every 2 s named 00000.jpg to 00014.jpg, made at their first request."""
    make_demo_clip()
    folder = path(os.path.join("www", DEMO_PAGES.strip("/")))
    clip = os.path.join(folder, "clip.m4v")
    hls, frames = os.path.join(folder, "hls"), os.path.join(folder, "trickplay")
    with CLIP_LOCK:
        if not os.path.exists(os.path.join(hls, "clip.m3u8")):
            os.makedirs(hls + ".tmp", exist_ok=True)
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-c", "copy",
                            "-f", "hls", "-hls_time", "4", "-hls_playlist_type", "vod",
                            os.path.join(hls + ".tmp", "clip.m3u8")], check=True)
            os.replace(hls + ".tmp", hls)
        if not os.path.exists(os.path.join(frames, "00014.jpg")):
            os.makedirs(frames + ".tmp", exist_ok=True)
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-vf", "fps=1/2,scale=640:-2",
                            "-frames:v", "15", "-start_number", "0", os.path.join(frames + ".tmp", "%05d.jpg")],
                           check=True)
            os.replace(frames + ".tmp", frames)


LIVE_TIMES = ("startTime", "startAirTime", "endAirTime", "scheduleStartTime", "scheduleEndTime")


def live_schedule():
    """The live channel's schedule (watchlist/live-schedule.json, its times in milliseconds from
    the first programme's start), moved so that the first programme began ten minutes ago."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "watchlist", "live-schedule.json")) as f:
        document = json.load(f)
    start = int((time.time() - 600) * 1000)

    def shifted(value):
        if isinstance(value, list):
            return [shifted(v) for v in value]
        if isinstance(value, dict):
            return {k: v + start if k in LIVE_TIMES and isinstance(v, int) else shifted(v) for k, v in value.items()}
        return value
    return shifted(document)


LIVE_STREAM = {}


def stop_live_stream():
    process = LIVE_STREAM.get("process")
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()


def make_live_hls():
    """The Demo Pages live channel: test pattern and tone encoded as they are shown, written as an
    HLS sliding window of five 2 s segments (live/live.m3u8, older segments deleted). The encoder
    starts at the first request and runs until the stand-in stops, an hour at most (so one left
    behind by a killed stand-in ends too; the next request starts another); the request waits for
    the first playlist."""
    folder = path(os.path.join("www", DEMO_PAGES.strip("/"), "live"))
    playlist = os.path.join(folder, "live.m3u8")
    with CLIP_LOCK:
        process = LIVE_STREAM.get("process")
        if process is None or process.poll() is not None:
            os.makedirs(folder, exist_ok=True)
            for name in os.listdir(folder):
                os.remove(os.path.join(folder, name))
            LIVE_STREAM["process"] = subprocess.Popen(
                ["ffmpeg", "-nostdin", "-loglevel", "error", "-re",
                 "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25", "-f", "lavfi", "-i", "sine=frequency=660",
                 "-t", "3600",
                 "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", "50", "-pix_fmt", "yuv420p",
                 "-c:a", "aac", "-f", "hls", "-hls_time", "2", "-hls_list_size", "5", "-hls_flags", "delete_segments",
                 playlist])
            atexit.register(stop_live_stream)
    deadline = time.time() + 20
    while not os.path.exists(playlist) and time.time() < deadline:
        time.sleep(0.1)


def journal(name, entry):
    """Appends one JSON line to FOLDER/name."""
    with LOG_LOCK:
        with open(path(name), "a") as f:
            f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def record(self, body):
        journal("requests.log", {"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                                 "body": base64.b64encode(body).decode(), "time": time.time()})

    def answer(self, value, status=200, content_type="application/x-plist", headers=None):
        data = value if isinstance(value, bytes) else plist_xml(value)
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, text in (headers or {}).items():
            self.send_header(name, text)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        # Once sent, so that a test can wait until a request has been dealt with.
        journal("answers.log", {"path": self.path})

    # The message list: storefront.json's "messages" is the document itself; a script's
    # "messages" of {"status": HTTP status, "body": the document (an object, or text sent as it
    # stands), "hold": NAME (the answer waits until the test releases NAME)} answers what a test
    # needs.
    def messages(self, m):
        if isinstance(m, dict) and ("status" in m or "body" in m):
            if "hold" in m:
                wait_for_release(m["hold"])
            body = m.get("body", "")
            data = body.encode() if isinstance(body, str) else json.dumps(body).encode()
            return self.answer(data, status=m.get("status", 200), content_type="application/json")
        return self.answer(json.dumps(m).encode(), content_type="application/json")

    # The Lanshare group of the demo accounts: alice ("secret") at once; bob needs the two-step
    # code ("twoStepCode") appended to his password; anyone else is refused. Tests script
    # "shareAnswers" (a list used in turn, the last one repeating) instead.
    def share_identifiers(self, body, s):
        who, password = body.get("zeltoId", ""), body.get("password", "")
        if who == "alice" and password == "secret":
            return self.answer({"status": 0, "sgid": "G-demo"})
        if who == "bob" and password == "secret" + str(s.get("twoStepCode", "123456")):
            return self.answer({"status": 0, "sgid": "G-demo"})
        if who == "bob" and password == "secret":
            return self.answer({"status": 5507})
        return self.answer({"status": 403}, status=403)

    def parsed_body(self, raw):
        if not raw:
            return {}
        if raw.lstrip().startswith(b"<?xml") or raw.startswith(b"bplist"):
            try:
                return plistlib.loads(raw)
            except Exception:
                return {}
        return {k: v[0] for k, v in urllib.parse.parse_qs(raw.decode(errors="replace")).items()}

    def static_file(self, route, with_base=False):
        """A file of FOLDER/www; `with_base`: "{base}" in its text (script, page or property list)
        becomes the service's own address."""
        found = standin.file_inside(path("www"), route)
        if not found:
            return self.answer({"status": 404}, status=404)
        with open(found, "rb") as f:
            data = f.read()
        kinds = {".js": "text/javascript", ".xml": "text/xml", ".png": "image/png", ".json": "application/json",
                 ".plist": "application/x-plist", ".jpg": "image/jpeg", ".m4v": "video/mp4",
                 ".m4a": "audio/mp4",
                 ".m3u8": "application/vnd.apple.mpegurl", ".ts": "video/mp2t"}
        extension = os.path.splitext(found)[1]
        if with_base and extension in (".js", ".xml", ".plist"):
            data = data.replace(b"{base}", base_url().encode())
        self.answer(data, content_type=kinds.get(extension, "application/octet-stream"))

    def handle_any(self):
        raw = self.body()
        self.record(raw)
        if standin.leaves_folder(self.path):
            return self.answer({"status": 404}, status=404)
        s = script()
        url = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        body = self.parsed_body(raw)
        route = url.path
        if route == "/bag":
            return self.answer(signed_bag(s))
        if route.startswith("/uts-init/") or route.startswith("/uts-api/"):
            return self.watchlist(route, s.get("watchlist", {}), raw)
        if route == "/storeFronts":
            return self.answer({"storeFronts": STORE_FRONTS, "default": STORE_FRONTS[0]["id"]})
        if route == "/storeFront":
            # Script "storeFrontHolds" {id: {"hold": NAME}}: that store front's answer waits until
            # the test releases NAME.
            held = s.get("storeFrontHolds", {}).get(query.get("id", ""))
            if held:
                wait_for_release(held["hold"])
            return self.answer(store_front(query.get("id", ""), s))
        if route == "/authenticate":
            return self.answer(authenticate(body, s))
        # Two-step verification: script "devices" (the trusted devices, each {"label"}) and
        # "twoStepCode" (the code "/2sv/verify" accepts).
        if route == "/2sv/devices":
            return self.answer({"status": 0, "title": "Verify Your Identity", "message": "Choose a trusted device.",
                                "devices": s.get("devices", [{"label": "Phone"}])})
        if route == "/2sv/send":
            return self.answer({"status": 0, "title": "Enter the Code", "message": "A code was sent to your device."})
        if route == "/2sv/verify":
            if str(body.get("code", "")) == str(s.get("twoStepCode", "123456")):
                return self.answer({"status": 0})
            return self.answer({"status": -21669, "title": "Wrong Code", "message": "The code was not right."})
        if route == "/getShareIdentifiers":
            if "shareAnswers" not in s:
                return self.share_identifiers(body, s)
            answers = s["shareAnswers"]
            with STATE_LOCK:
                index = min(STATE["shareAnswers"], len(answers) - 1)
                STATE["shareAnswers"] += 1
            return self.answer(answers[index])
        if route in ("/lookup", "/lookup-unpersonalized"):
            items = dict((i, podcast_lookup_item(i, p, query.get("p", ""))) for i, p in s.get("podcasts", {}).items())
            items.update(s.get("lookup", {}))
            ids = query.get("id", "").split(",")
            results = {"results": {i: items[i] for i in ids if i in items}}
            if route == "/lookup-unpersonalized":  # the non-personalised lookup answers JSON
                return self.answer(json.dumps(results).encode(), content_type="application/json")
            return self.answer(results)
        if route == "/search":
            return self.answer(podcast_search_page(query.get("term", ""), s))
        if route == "/viewPodcast":
            held = s.get("podcastPageHolds", {}).get(query.get("id", ""))
            if held:
                wait_for_release(held["hold"])
            page = podcast_page(query.get("id", ""), s)
            if page is None:
                return self.answer({"status": 404}, status=404)
            return self.answer(page)
        # Scripted key-value answers: script "kvs-getall" / "kvs-putall" is a list used in turn (the
        # last one repeats), each {"status": HTTP status, "delay": seconds, "hold": NAME (the
        # answer waits until the test releases NAME), "values": [{"key", "version", "value64":
        # base64 of the value's bytes}]}; "values" absent leaves it out.
        if route in ("/kvs-getall", "/kvs-putall") and route[1:] in s:
            answers = s[route[1:]]
            with STATE_LOCK:
                index = STATE["kvsAnswers"].get(route, 0)
                STATE["kvsAnswers"][route] = index + 1
            scripted = answers[min(index, len(answers) - 1)]
            time.sleep(scripted.get("delay", 0))
            if "hold" in scripted:
                wait_for_release(scripted["hold"])
            reply = {"status": 0}
            if "values" in scripted:
                reply["values"] = []
                for entry in scripted["values"]:
                    item = {k: v for k, v in entry.items() if k != "value64"}
                    if "value64" in entry:
                        item["value"] = base64.b64decode(entry["value64"])
                    reply["values"].append(item)
            return self.answer(reply, status=scripted.get("status", 200))
        if route in ("/kvs-getall", "/kvs-putall") and s.get("kvsService"):
            return self.answer(kvs_service(route, body, self.headers.get("X-Dsid", ""), s))
        if route == "/kvs-getall":
            with STATE_LOCK:
                return self.answer({"status": 0, "values": dict(STATE["kvs"])})
        if route == "/kvs-putall":
            with STATE_LOCK:
                STATE["kvs"].update(body.get("values", {}))
            return self.answer({"status": 0})
        if route in ("/buy", "/rent", "/redownload"):
            item = body.get("salableAdamId") or query.get("salableAdamId", "")
            return self.answer({"status": 0, "jingleDocType": route[1:] + "Success", "items": [{"id": item}]})
        if route == "/inapp/products":
            known = s.get("products", {"a": {"price": "0.99"}, "b": {"price": "1.99"}})
            wanted = [p for p in body.get("productIdentifiers", query.get("ids", "").split(",")) if p]
            return self.answer({"products": {p: known[p] for p in wanted if p in known},
                                "invalidProductIdentifiers": [p for p in wanted if p not in known]})
        if route == "/inapp/buy":
            if s.get("buyHold"):  # the purchase waits until the test releases the name
                wait_for_release(s["buyHold"])
            product = body.get("productIdentifier", "")
            known = s.get("products", {"a": {"price": "0.99"}, "b": {"price": "1.99"}})
            if product not in known:
                return self.answer({"status": 1, "customerMessage": "Unknown product."})
            with STATE_LOCK:
                STATE["purchases"][product] = {"productIdentifier": product, "transactionIdentifier": "T-" + product}
            return self.answer({"status": 0, "transaction": STATE["purchases"][product]})
        if route == "/inapp/receipt":
            # A refreshed receipt: script "receipt": {"status", "receipt"}.
            receipt = s.get("receipt", {})
            return self.answer({"status": receipt.get("status", 0), "receipt": receipt.get("receipt", "R-1"),
                                "receiptProperties": body.get("receiptProperties", {})})
        if route == "/inapp/restore":
            with STATE_LOCK:
                return self.answer({"status": 0, "transactions": list(STATE["purchases"].values())})
        if route == "/notify":
            # Asks the box's user a question over its notification socket and answers with the reply.
            note = dict(s.get("notification", {}))
            note.setdefault("source", "lumorastored")
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
                conn.settimeout(30)
                conn.connect(s["notifySocket"])
                conn.sendall((json.dumps(note) + "\n").encode())
                reply = b""
                while not reply.endswith(b"\n"):
                    part = conn.recv(4096)
                    if not part:
                        break
                    reply += part
            answer = json.loads(reply.decode() or "{}")
            return self.answer({"reply": answer})
        if route == "/messages.json":
            return self.messages(s.get("messages", {"messages": []}))
        if route == "/metrics":
            return self.answer({"status": 0}, status=s.get("metricsStatus", 200))
        if route == "/metrics/2/krx_ota_update":
            return self.answer({"status": 0}, status=self.beacon_status(s))
        if route == "/familyDetails":
            family = s.get("family", {"status": 200, "members": []})
            if family.get("hold"):  # the answer waits until the test releases the name
                wait_for_release(family["hold"])
            answer = {"members": family.get("members", [])}
            # "askToBuy": {DSID: bool} per account, by the request's "X-Dsid".
            ask = family.get("askToBuy", {}).get(self.headers.get("X-Dsid", ""))
            if ask is not None:
                answer["askToBuy"] = 1 if ask else 0
            return self.answer(answer, status=family.get("status", 200))
        if route == "/mediaToken":
            with STATE_LOCK:
                STATE["tokens"] = STATE.get("tokens", 0) + 1
                number = STATE["tokens"]
            return self.answer({"token": "MT-%d" % number, "lifetime": s.get("tokenLifetime", 3600)})
        if route == "/redirect":
            self.send_response(302)
            self.send_header("Location", query.get("to", "/echo"))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if route.startswith("/sites/"):
            # A user-added site's vendor bag: script "sites": {NAME: {"bag", "status", "padding"}}.
            site = s.get("sites", {}).get(route[len("/sites/"):])
            if site is None:
                return self.answer({"status": 404}, status=404)
            bag = dict(site.get("bag", {}))
            if site.get("padding"):
                bag["padding"] = "x" * int(site["padding"])
            return self.answer(bag, status=site.get("status", 200))
        if route == "/cacheable":
            # Counts its answers; query "cache" is the Cache-Control, "vary" the Vary it sends.
            with STATE_LOCK:
                STATE["cacheable"] = STATE.get("cacheable", 0) + 1
                number = STATE["cacheable"]
            headers = {name.capitalize(): query[name] for name in ("cache", "vary") if name in query}
            headers = {"Cache-Control" if k == "Cache" else k: v for k, v in headers.items()}
            return self.answer({"answer": number}, headers=headers)
        if route == "/echo":
            return self.answer({"headers": dict(self.headers.items()), "path": self.path})
        if route == "/dialog":
            return self.answer({"status": 0, "dialog": {
                "message": "Rent this movie?", "okButtonString": "Rent", "cancelButtonString": "Cancel",
                "defaultButton": "ok", "okButtonAction": {"name": "ok"}, "cancelButtonAction": {"name": "cancel"}}})
        if route == "/slow":
            time.sleep(float(query.get("seconds", s.get("slowSeconds", 0.3))))
            return self.answer({"status": 0})
        if route == VIDEO + "trailers.xml":
            return self.answer(trailers_feed(), content_type="text/xml")
        if route.startswith(VIDEO + "pages/") and route.endswith(".plist"):
            category = route[len(VIDEO + "pages/"):-len(".plist")]
            if category in VIDEO_PAGES:
                return self.answer(video_page(category, urllib.parse.parse_qs(url.query).get("term", [""])[0]))
        if route.startswith(RETAIL_LOOP):
            name = route[len(RETAIL_LOOP):]
            if not name.endswith(".mov") or not all(c.isalnum() or c in "_-,." for c in name):
                return self.answer({"status": 404}, status=404)
            # Script "retailLoop": {"status": N} answers N; {"shortBy": N} sends the clip's full
            # Content-Length but N bytes fewer, then closes the connection.
            loop = s.get("retailLoop", {})
            if loop.get("status", 200) != 200:
                return self.answer(b"", status=loop["status"], content_type="video/quicktime")
            with open(make_retail_loop(), "rb") as f:
                data = f.read()
            short = int(loop.get("shortBy", 0))
            if short <= 0:
                return self.answer(data, content_type="video/quicktime")
            self.send_response(200)
            self.send_header("Content-Type", "video/quicktime")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:max(0, len(data) - short)])
            self.wfile.flush()
            self.close_connection = True
            return
        if route.startswith(CHARTS) and route.endswith(".plist"):
            parts = route[len(CHARTS):-len(".plist")].split("/")
            if len(parts) == 1 and parts[0] in ("top-podcasts", "top-tv-shows"):
                return self.answer(chart_page("podcast" if parts[0] == "top-podcasts" else "tv"))
            if len(parts) == 2 and parts[0] in ("podcast", "tv") and parts[1].isdigit() \
                    and 1 <= int(parts[1]) <= CHART_ITEMS:
                return self.answer(chart_item_page(parts[0], int(parts[1])))
        if route == MUSIC_PRESENTS:
            return self.answer(music_presents())
        if route in MUSIC_COVERS:
            make_demo_picture(route, MUSIC_COVERS)
            return self.static_file(route)
        if route in CHART_POSTERS:
            make_demo_picture(route, CHART_POSTERS)
            return self.static_file(route)
        if route == DEMO_PAGES + "search":
            return self.answer(demo_search_results(query.get("term", "")), content_type="text/xml")
        if route.startswith(DEMO_PAGES):
            return self.demo_pages(route)
        if route.startswith(DUZURAZ_PAGES) or route.startswith(DEMO_TEMPLATES):
            return self.static_file(route, with_base=True)
        if route.startswith("/channels/demo-"):
            # The demo channels' pages link to each other and to their media by the service's address.
            if route == DEMO_TONE:
                make_demo_tone()
            return self.static_file(route, with_base=True)
        self.static_file(route)

    def demo_pages(self, route):
        """The "Demo Pages" channel's files. Its locked page is answered 401 until the request
        carries the person id of an account that signed in here."""
        if route == DEMO_PAGES + "locked.xml":
            with STATE_LOCK:
                signed_in = self.headers.get("X-Dsid", "") in STATE.get("signedIn", set())
            if not signed_in:
                return self.answer(b"", status=401, content_type="text/xml")
        if route == DEMO_PAGES + "clip.m4v":
            make_demo_clip()
        if route.startswith(DEMO_PAGES + "hls/") or route.startswith(DEMO_PAGES + "trickplay/"):
            make_demo_hls()
        if route.startswith(DEMO_PAGES + "live/"):
            make_live_hls()
        if route in DEMO_PICTURES:
            make_demo_picture(route)
        self.static_file(route, with_base=True)

    def beacon_status(self, s):
        """The update-stage beacons' answer: script "beaconStatus", an HTTP status or a list of
        them used in turn (the last one repeating, counted afresh for a new script); 200 without."""
        statuses = s.get("beaconStatus", 200)
        if not isinstance(statuses, list):
            return int(statuses)
        written = script_written()
        with STATE_LOCK:
            if STATE.get("beaconScript") != written:
                STATE["beaconScript"] = written
                STATE["beaconCalls"] = 0
            index = STATE["beaconCalls"]
            STATE["beaconCalls"] = index + 1
        return int(statuses[min(index, len(statuses) - 1)]) if statuses else 200

    def watchlist(self, route, w, raw=b""):
        """The watch-list service: its configuration and its routes, from the fixtures in
        watchlist/. Script "watchlist": {"config": fixture of the configuration (config.json),
        "route": fixture of every route (decorate.json; the live decorate routes answer
        live-schedule.json moved to now unless "route" is given), "answers": {PATH: [{"status", "delay",
        "body", "headers", "hold"}, ...]} used in turn per path, the last one repeating; "body" replaces the
        fixture's bytes as they stand, "headers" ({NAME: TEXT}) are added to the answer, "hold": NAME
        (the answer waits until the test releases NAME)}. A play-activity report that no answer is scripted for is kept as
        activity/NNNN.pb and answered 204."""
        answers = w.get("answers", {}).get(route, [{}])
        try:
            with open(path("script.json"), "rb") as f:
                written = (os.fstat(f.fileno()).st_mtime_ns, f.read())
        except OSError:
            written = None
        with STATE_LOCK:
            # A new script counts its calls afresh.
            if "watchlistCalls" not in STATE or STATE.get("watchlistScript") != written:
                STATE["watchlistScript"] = written
                STATE["watchlistCalls"] = {}
            calls = STATE["watchlistCalls"]
            index = calls.get(route, 0)
            calls[route] = index + 1
        scripted = answers[min(index, len(answers) - 1)]
        time.sleep(scripted.get("delay", 0))
        if "hold" in scripted:
            wait_for_release(scripted["hold"])
        if route == "/uts-api/activity/play" and "status" not in scripted and "body" not in scripted:
            return self.keep_activity(raw)
        if route.startswith("/uts-api/settings/") and "status" not in scripted and "body" not in scripted:
            return self.watchlist_settings(route, raw)
        if "body" in scripted:
            data = scripted["body"].encode()
        elif route.startswith("/uts-api/live/") and "route" not in w:
            data = json.dumps(live_schedule()).encode()
        else:
            name = w.get("config", "config.json") if route.endswith("/init/config") else w.get("route", "decorate.json")
            found = standin.file_inside(os.path.join(os.path.dirname(os.path.abspath(__file__)), "watchlist"), name)
            with open(found) as f:
                data = json.dumps(standin.with_base(json.load(f), base_url())).encode()
        self.answer(data, status=scripted.get("status", 200), content_type="application/json",
                    headers=scripted.get("headers"))

    def watchlist_settings(self, route, raw):
        """The watch-list settings of each account (by its X-Dsid), kept in watchlist-settings.json
        as {DSID: {"isOptedIn": ..., ...}}; an update merges its JSON body in ("deleteHistory" and
        "doResetAccount" are counted as "deleteHistoryCount" and "resetCount")."""
        dsid = self.headers.get("X-Dsid", "")
        name = path("watchlist-settings.json")
        with STATE_LOCK:
            try:
                with open(name) as f:
                    everyone = json.load(f)
            except (OSError, ValueError):
                everyone = {}
            mine = everyone.get(dsid, {})
            if route.endswith("/update"):
                try:
                    changes = json.loads(raw.decode() or "{}")
                except ValueError:
                    return self.answer(b"{}", status=400, content_type="application/json")
                for key, count in (("deleteHistory", "deleteHistoryCount"), ("doResetAccount", "resetCount")):
                    if changes.pop(key, False):
                        mine[count] = mine.get(count, 0) + 1
                mine.update(changes)
                everyone[dsid] = mine
                with open(name, "w") as f:
                    json.dump(everyone, f, indent=2, sort_keys=True)
        self.answer(json.dumps(mine).encode(), content_type="application/json")

    def keep_activity(self, raw):
        folder = path("activity")
        os.makedirs(folder, exist_ok=True)
        with STATE_LOCK:
            number = len([n for n in os.listdir(folder) if n.endswith(".pb")]) + 1
            with open(os.path.join(folder, "%04d.pb" % number), "wb") as f:
                f.write(raw)
        self.answer(b"", status=204, content_type="application/x-protobuf")

    do_GET = handle_any
    do_POST = handle_any


def main():
    global FOLDER, PORT
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    args = standin.parse(parser)
    FOLDER = args.dir
    make_certificates()
    server = standin.server(Handler, args.port, (path("server.pem"), path("server.key")))
    PORT = server.server_address[1]
    # A plain-http twin on another port, for requests the store identity must never reach.
    plain = standin.server(Handler)
    standin.write_port(FOLDER, PORT, plain.server_address[1])
    print("store: https://127.0.0.1:%d" % PORT, flush=True)
    standin.serve_until_signal(server, plain)


if __name__ == "__main__":
    main()
