#!/usr/bin/env python3
"""The stand-in configuration service of the Duzuraz channel: nginx serving one document.

    serve.py --dir FOLDER [--port N]

Serves HTTPS on 127.0.0.1 with FOLDER/server.pem and server.key, answering
"/apps/zeltotarnby/config" (whatever its query) with FOLDER/config.xml, which goes into the
server's configuration (so nginx's workers need not read the folder). nginx runs as this
script's child with FOLDER as its prefix (its configuration, pid and error log stay there);
once it accepts connections the port is written to FOLDER/port. SIGTERM ends both.
"""

import argparse
import os
import signal
import socket
import subprocess
import sys
import time

CONFIG = """daemon off;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{}}
http {{
  access_log off;
  client_body_temp_path {folder}/body;
  proxy_temp_path {folder}/proxy;
  fastcgi_temp_path {folder}/fastcgi;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {folder}/server.pem;
    ssl_certificate_key {folder}/server.key;
    location = /apps/zeltotarnby/config {{
      default_type text/xml;
      return 200 "{document}";
    }}
    location / {{
      return 404;
    }}
  }}
}}
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.2):
            return True
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    folder = os.path.abspath(args.dir)
    port = args.port or free_port()
    with open(os.path.join(folder, "config.xml")) as f:
        document = f.read()
    # A quoted nginx string: backslashes and quotes escaped, line breaks as \n.
    document = document.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("$", "")
    with open(os.path.join(folder, "nginx.conf"), "w") as f:
        f.write(CONFIG.format(folder=folder, port=port, document=document))
    nginx = subprocess.Popen(["nginx", "-e", os.path.join(folder, "error.log"), "-p", folder,
                              "-c", os.path.join(folder, "nginx.conf")], stdin=subprocess.DEVNULL)

    def stop(_number, _frame):
        nginx.terminate()
        try:
            nginx.wait(5)
        except subprocess.TimeoutExpired:
            nginx.kill()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    deadline = time.monotonic() + 30
    while not accepts(port):
        if nginx.poll() is not None or time.monotonic() > deadline:
            sys.stderr.write("nginx did not start; see %s/error.log\n" % folder)
            stop(0, None)
        time.sleep(0.05)
    with open(os.path.join(folder, "port.new"), "w") as f:
        f.write("%d\n" % port)
    os.replace(os.path.join(folder, "port.new"), os.path.join(folder, "port"))
    sys.exit(nginx.wait())


if __name__ == "__main__":
    main()
