#!/usr/bin/env python3
"""The stand-in update catalogue and payload server: HTTPS on 127.0.0.1.

  updateserver.py --dir FOLDER [--port N]
                                 serves FOLDER/www with FOLDER/server.pem and server.key (made,
                                 with a CA of its own as FOLDER/ca.pem, when missing), writes its
                                 port to FOLDER/port and stops on SIGTERM.
  updateserver.py serve FOLDER   the same on a port the system picks, for tests: always makes its
                                 own CA, and stops when stdin closes.
  updateserver.py tar OUT        writes a tar archive whose entries are read from stdin as JSON:
                                 [{"name", "type": file|dir|symlink|hardlink|fifo, "data", "target"}]

Nothing outside FOLDER (or OUT) is read or written.
"""

import argparse
import io
import json
import os
import sys
import tarfile
import threading
from functools import partial

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402


def listen(folder, port, make_own_ca):
    p = lambda name: os.path.join(folder, name)
    if make_own_ca or not (os.path.exists(p("server.pem")) and os.path.exists(p("server.key"))):
        standin.make_test_certificates(folder, "Vimmera Test Update CA")
    www = p("www")
    os.makedirs(www, exist_ok=True)
    server = standin.server(partial(standin.FilesHandler, directory=www), port, (p("server.pem"), p("server.key")))
    return server


def serve(folder):
    server = listen(folder, 0, True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    standin.write_port(folder, server.server_address[1])
    sys.stdin.read()
    server.shutdown()


def serve_folder(argv):
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    args = standin.parse(parser, argv)
    server = listen(args.dir, args.port, False)
    standin.write_port(args.dir, server.server_address[1])
    print("updates: https://127.0.0.1:%d" % server.server_address[1], flush=True)
    standin.serve_until_signal(server)


def make_tar(out):
    kinds = {"file": tarfile.REGTYPE, "dir": tarfile.DIRTYPE, "symlink": tarfile.SYMTYPE,
             "hardlink": tarfile.LNKTYPE, "fifo": tarfile.FIFOTYPE}
    with tarfile.open(out, "w") as archive:
        for entry in json.load(sys.stdin):
            info = tarfile.TarInfo(entry["name"])
            info.type = kinds[entry.get("type", "file")]
            info.mode = 0o755 if info.type == tarfile.DIRTYPE else 0o644
            info.linkname = entry.get("target", "")
            data = entry.get("data", "").encode()
            if info.type == tarfile.REGTYPE:
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))
            else:
                archive.addfile(info)


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1].startswith("-"):
        serve_folder(sys.argv[1:])
    elif sys.argv[1] == "serve":
        serve(sys.argv[2])
    elif sys.argv[1] == "tar":
        make_tar(sys.argv[2])
