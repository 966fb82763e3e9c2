#!/usr/bin/env python3
"""The stand-in radio service's media server: plain HTTP on 127.0.0.1.

    radioserver.py --dir FOLDER [--port N]

The radio framework answers its requests in the program itself, from a station fixture; this
serves what that fixture points at. Once it listens it writes FOLDER/stations.json: the fixture
FOLDER/stations.template.json with "{base}" in its strings replaced by the server's address (so
each track's asset URL names a file of FOLDER/www), then FOLDER/port. Only files of FOLDER/www are
served; it stops on SIGTERM.
"""

import argparse
import json
import os
import sys
from functools import partial

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    args = standin.parse(parser)
    www = os.path.join(args.dir, "www")
    os.makedirs(www, exist_ok=True)
    server = standin.server(partial(standin.FilesHandler, directory=www), args.port)
    base = "http://127.0.0.1:%d" % server.server_address[1]
    try:
        with open(os.path.join(args.dir, "stations.template.json")) as f:
            stations = json.load(f)
    except (OSError, ValueError):
        stations = {"stations": []}
    temporary = os.path.join(args.dir, "stations.json.tmp")
    with open(temporary, "w") as f:
        json.dump(standin.with_base(stations, base), f, indent=1)
    os.rename(temporary, os.path.join(args.dir, "stations.json"))
    standin.write_port(args.dir, server.server_address[1])
    print("radio: %s" % base, flush=True)
    standin.serve_until_signal(server)


if __name__ == "__main__":
    main()
