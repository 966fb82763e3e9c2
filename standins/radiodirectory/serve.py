#!/usr/bin/env python3
"""The stand-in internet-radio station directory: https on 127.0.0.1, answering each request by
its "tuning_id" from the fixtures beside this file.

    serve.py --dir FOLDER [--port N] [--tls-in-folder]

tuning_id=1 answers root.xml (the genre list), tuning_id=N answers stations-N.xml (that genre's
stations), anything else 404. A fixture that declares encoding="UTF-8" goes out as "text/xml";
the others as "text/xml; charset=ISO-8859-1". The CA it makes with openssl (FOLDER/ca.pem) signs
its certificate; with --tls-in-folder it makes none and serves with the FOLDER/server.pem and
server.key laid out for it (scripts/run-box: under the root's own CA). It prints the directory's
URL and the CA's path, writes FOLDER/port once it answers and stops on SIGTERM. Try it with the radiodir tool:

    build/tests/mediacore/radiodir URL --trust FOLDER/ca.pem [--genre 2]
"""

import argparse
import os
import re
import sys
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


class DirectoryHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = fixture_for(self.path)
        if not path:
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        utf8 = b'encoding="UTF-8"' in body[:100]
        self.send_response(200)
        self.send_header("Content-Type", "text/xml" if utf8 else "text/xml; charset=ISO-8859-1")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    parser.add_argument("--tls-in-folder", action="store_true")
    args = standin.parse(parser)
    if not args.tls_in_folder:
        standin.make_test_certificates(args.dir, "Radio directory stand-in CA")
    server = standin.server(DirectoryHandler, args.port,
                            tls=(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key")))
    port = server.server_address[1]
    print("https://127.0.0.1:%d/dir" % port)
    if not args.tls_in_folder:
        print(os.path.join(args.dir, "ca.pem"))
    sys.stdout.flush()
    standin.write_port(args.dir, port)
    standin.serve_until_signal(server)


if __name__ == "__main__":
    main()
