#!/usr/bin/env python3
"""Plays a nearby device sending set-up information to a box.

Connects to var/run/tapsetup.sock in the box root, announces itself under --name, and sends the
information with the code the box shows on its preparing screen. The code is made by the
announcement: run once with --code - to announce only, read the code off the screen, then run
again with it (the second announcement is ignored, the information taken).
"""
import argparse
import json
import os
import socket
import struct
import sys

MAXIMUM_FRAME = 64 * 1024


def frame(message):
    payload = json.dumps(message).encode("utf-8")
    if len(payload) > MAXIMUM_FRAME:
        raise ValueError("frame too long")
    return struct.pack(">I", len(payload)) + payload


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="the box root")
    parser.add_argument("--name", required=True, help="the name the device announces")
    parser.add_argument("--code", required=True, help="the code the box shows, or - to announce only")
    parser.add_argument("--language")
    parser.add_argument("--country")
    parser.add_argument("--ssid")
    parser.add_argument("--password")
    parser.add_argument("--diagnostics", choices=["yes", "no"])
    args = parser.parse_args()

    info = {}
    if args.language:
        info["YDDeviceSetupInfoKeyLanguage"] = args.language
    if args.country:
        info["YDDeviceSetupInfoKeyCountryCode"] = args.country
    if args.ssid:
        info["YDDeviceSetupInfoKeyNetworkSSID"] = args.ssid
    if args.password is not None:
        info["YDDeviceSetupInfoKeyNetworkPassword"] = args.password
    if args.diagnostics:
        info["YDDeviceSetupInfoKeyDiagnosticsEnabled"] = args.diagnostics == "yes"

    path = os.path.join(args.root, "var", "run", "tapsetup.sock")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        try:
            connection.connect(path)
        except OSError as error:
            print(f"tapsetup-send: cannot reach {path}: {error}", file=sys.stderr)
            return 1
        connection.sendall(frame({"type": "announce", "name": args.name}))
        if args.code != "-":
            connection.sendall(frame({"type": "info", "code": args.code, "info": info}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
