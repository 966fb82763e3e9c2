#!/usr/bin/env python3
"""Opens connections to the box's sharing server that send nothing, from several loopback
addresses, then times one request from another address while they are open.

    tests/sharing/support/silent_clients.py [--port 3689] [--addresses 7] [--each 16] [--hold]

The silent connections come from 127.0.0.2, 127.0.0.3, ... (`--each` from every address, 16 is
the server's limit per address). The request is GET /server-info from 127.0.0.100; the script
prints its status line and how long it took. With --hold it then waits for the server to answer
the silent connections and prints what each first received (408 at the server's head deadline).
"""

import argparse
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=3689)
    parser.add_argument("--addresses", type=int, default=7)
    parser.add_argument("--each", type=int, default=16)
    parser.add_argument("--hold", action="store_true")
    options = parser.parse_args()

    silent = []
    for a in range(options.addresses):
        for _ in range(options.each):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.%d" % (2 + a), 0))
            s.connect(("127.0.0.1", options.port))
            silent.append(s)
    print("silent connections: %d from %d addresses" % (len(silent), options.addresses))

    client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    client.bind(("127.0.0.100", 0))
    client.settimeout(30)
    start = time.monotonic()
    client.connect(("127.0.0.1", options.port))
    client.sendall(b"GET /server-info HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
    answer = b""
    try:
        while b"\r\n" not in answer:
            chunk = client.recv(4096)
            if not chunk:
                break
            answer += chunk
    except socket.timeout:
        pass
    took = time.monotonic() - start
    print("server-info: %s in %.3f s" % (answer.split(b"\r\n")[0].decode(errors="replace") or "no answer", took))

    if options.hold:
        seen = {}
        start = time.monotonic()
        for s in silent:
            s.settimeout(60)
            try:
                line = s.recv(4096).split(b"\r\n")[0].decode(errors="replace") or "closed"
            except socket.timeout:
                line = "nothing"
            seen[line] = seen.get(line, 0) + 1
        for line, count in sorted(seen.items()):
            print("silent connections answered %r: %d (after %.1f s)" % (line, count, time.monotonic() - start))
    return 0 if answer.startswith(b"HTTP/1.1 200") else 1


if __name__ == "__main__":
    sys.exit(main())
