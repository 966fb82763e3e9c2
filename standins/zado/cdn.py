#!/usr/bin/env python3
"""The stand-in CDN of the Duzuraz channel's titles: nginx serving a folder's media files as the
service's CDNs do.

    cdn.py --dir FOLDER [--port N]

Serves HTTPS on 127.0.0.1 with FOLDER/server.pem and server.key, the files of FOLDER/www at their
own paths (with byte ranges, as a player reads them) and under "FILE/range/FIRST-LAST" a 206 of
those bytes of FILE, the form the client's header download asks for. The control stand-in's
title authorizations name its URL (standins/zado/zado_stub.py, FOLDER/cdn.json there). nginx runs
as this script's child, in one process, with FOLDER as its prefix (its configuration, pid and
error log stay there); once it accepts connections the port is written to FOLDER/port. SIGTERM
ends both.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import standin  # noqa: E402

HTTP = """  types {
    video/mp4 mp4;
    audio/mp4 m4a;
  }
"""

SERVER = """    location ~ "^(?<file>/[A-Za-z0-9._-]+)/range/(?<first>[0-9]+)-(?<last>[0-9]+)$" {{
      proxy_set_header Range "bytes=$first-$last";
      proxy_ssl_verify off;
      proxy_pass https://127.0.0.1:$server_port/static$file;
    }}
    location /static/ {{
      alias {folder}/www/;
    }}
    location / {{
      root {folder}/www;
    }}
"""


def main():
    parser = argparse.ArgumentParser()
    standin.add_arguments(parser)
    args = standin.parse(parser)
    folder = args.dir
    port = args.port or standin.free_port()
    standin.run_nginx(folder, port, standin.nginx_tls_config(folder, port, HTTP, SERVER.format(folder=folder)))


if __name__ == "__main__":
    main()
