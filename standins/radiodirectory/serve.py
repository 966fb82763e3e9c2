#!/usr/bin/env python3
"""The stand-in internet-radio station directory: https on 127.0.0.1, answering each request by
its "tuning_id" from the fixtures beside this file.

    serve.py --dir FOLDER [--port N] [--tls-in-folder] [--stream FILE]

tuning_id=1 answers root.xml (the genre list), tuning_id=N answers stations-N.xml (that genre's
stations), anything else 404. A fixture that declares encoding="UTF-8" goes out as "text/xml";
the others as "text/xml; charset=ISO-8859-1". The CA it makes with openssl (FOLDER/ca.pem) signs
its certificate; with --tls-in-folder it makes none and serves with the FOLDER/server.pem and
server.key laid out for it (scripts/run-box: under the root's own CA). With --stream, FILE (in
FOLDER; AAC in ADTS frames) is every station's stream: a second, plain HTTP server answers any path
with it over and over, without a length and paced as it plays, as stations send; the station lists
name that server in place of each http or https URL on 127.0.0.1 (the fixtures as the tests read
them name no port). It prints the directory's URL and the CA's path,
writes FOLDER/port (the directory's port, then the streams') once it answers and stops on SIGTERM.
Try it with the radiodir tool:

    build/tests/mediacore/radiodir URL --trust FOLDER/ca.pem [--genre 2]
"""

import argparse
import os
import re
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

FIXTURES = os.path.dirname(os.path.abspath(__file__))


def fixture_for(target):
    """The fixture file that answers a request target, or None."""
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)
    ids = query.get("tuning_id", [])
    if len(ids) != 1 or not re.fullmatch(r"[0-9]{1,10}", ids[0]):
        return None
    name = "root.xml" if ids[0] == "1" else "stations-%s.xml" % ids[0]
    return standin.file_inside(FIXTURES, name)


STATION_URL = re.compile(rb"https?://127\.0\.0\.1/")


class DirectoryHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    # With --stream: the streams server's address, which the station lists name.
    stream_base = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = fixture_for(self.path)
        if not path:
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        if self.stream_base and os.path.basename(path).startswith("stations-"):
            body = STATION_URL.sub(self.stream_base.encode(), body)
        utf8 = b'encoding="UTF-8"' in body[:100]
        self.send_response(200)
        self.send_header("Content-Type", "text/xml" if utf8 else "text/xml; charset=ISO-8859-1")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


ADTS_RATES = (96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350)


def adts_frames(data):
    """The ADTS frames of an AAC stream, each (bytes, seconds it plays), up to the first that
    is not one."""
    frames = []
    at = 0
    while at + 7 <= len(data) and data[at] == 0xFF and data[at + 1] & 0xF0 == 0xF0:
        length = (data[at + 3] & 0x03) << 11 | data[at + 4] << 3 | data[at + 5] >> 5
        rate = (data[at + 2] >> 2) & 0x0F
        if length < 7 or at + length > len(data) or rate >= len(ADTS_RATES):
            break
        frames.append((data[at:at + length], 1024.0 / ADTS_RATES[rate]))
        at += length
    return frames


class StreamHandler(BaseHTTPRequestHandler):
    """Every station's stream, whatever the path: the one ADTS file over and over, as a station
    sends its stream: no length, no end, a range asked for answered from the start, a few
    seconds at once and then as fast as it plays."""
    protocol_version = "HTTP/1.0"
    frames = None
    BURST = 4.0

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "audio/aacp")
        self.send_header("icy-name", "Stand-in station")
        self.end_headers()
        started = time.monotonic()
        sent = 0.0
        try:
            while True:
                for frame, seconds in self.frames:
                    ahead = sent - self.BURST - (time.monotonic() - started)
                    if ahead > 0:
                        time.sleep(ahead)
                    self.wfile.write(frame)
                    sent += seconds
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    parser.add_argument("--tls-in-folder", action="store_true")
    parser.add_argument("--stream")
    args = standin.parse(parser)
    if not args.tls_in_folder:
        standin.make_test_certificates(args.dir, "Radio directory stand-in CA")
    server = standin.server(DirectoryHandler, args.port,
                            tls=(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key")))
    port = server.server_address[1]
    servers = [server]
    if args.stream:
        stream = standin.file_inside(args.dir, args.stream)
        if not stream:
            sys.exit("serve.py: no stream file %s in %s" % (args.stream, args.dir))
        with open(stream, "rb") as f:
            StreamHandler.frames = adts_frames(f.read())
        if not StreamHandler.frames:
            sys.exit("serve.py: %s is not an ADTS stream" % stream)
        streams = standin.server(StreamHandler)
        servers.append(streams)
        DirectoryHandler.stream_base = "http://127.0.0.1:%d/" % streams.server_address[1]
    print("https://127.0.0.1:%d/dir" % port)
    if not args.tls_in_folder:
        print(os.path.join(args.dir, "ca.pem"))
    sys.stdout.flush()
    standin.write_port(args.dir, *(s.server_address[1] for s in servers))
    standin.serve_until_signal(*servers)


if __name__ == "__main__":
    main()
