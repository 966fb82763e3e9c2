#!/usr/bin/env python3
"""A touch-pad remote app, as the box's tests need one: it logs in to the box's sharing server
as a paired remote, asks for the raw channel with a "DRPortInfoRequest" prompt entry, reads the
port and key from its held "controlpromptupdate", and then sends what it is told to:

  frame:TYPE[:VALUE]       one scrambled frame in one write
  split:TYPE[:VALUE]       the same frame a byte at a time
  several:TYPE,TYPE,...    several button frames in one write
  text:COMMAND             a prompt entry whose command text is COMMAND

Usage: touchpad_remote.py PORT [GUID] STEP...   It prints what it learnt and exits 0 when all went.
"""

import http.client
import random
import socket
import struct
import sys
import threading

CONTAINERS = {b"mlog", b"cmcp", b"mdcl"}


def dmap(data):
    """Tags to values, containers as lists of (tag, value) pairs."""
    items = []
    at = 0
    while at + 8 <= len(data):
        tag, length = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + length]
        items.append((tag, dmap(body) if tag in CONTAINERS else body))
        at += 8 + length
    return items


def find(items, tag):
    for name, value in items:
        if name == tag:
            return value
    return None


def number(body):
    return int.from_bytes(body, "big")


class Box:
    def __init__(self, port, guid):
        self.port = port
        self.guid = guid
        self.session = None

    def request(self, method, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        if self.session is not None:
            path += ("&" if "?" in path else "?") + "session-id=%d" % self.session
        headers = {"Viewer-Only-Client": "1"}
        connection.request(method, path, body=body, headers=headers)
        answer = connection.getresponse()
        data = answer.read()
        connection.close()
        return answer.status, data

    def login(self):
        status, data = self.request("GET", "/login?pairing-guid=%s" % self.guid)
        if status != 200:
            raise SystemExit("login answered %d" % status)
        self.session = number(find(find(dmap(data), b"mlog"), b"mlid"))

    def prompt(self, revision):
        status, data = self.request("GET", "/ctrl-int/1/controlpromptupdate?prompt-id=%d" % revision)
        if status != 200:
            raise SystemExit("controlpromptupdate answered %d" % status)
        update = find(dmap(data), b"cmcp")
        fields = {}
        for tag, entry in update:
            if tag == b"mdcl":
                fields[find(entry, b"cmce").decode()] = find(entry, b"cmcv").decode()
        return number(find(update, b"miid")), fields

    def entry(self, revision, entries):
        body = b""
        for code, text in entries:
            data = text.encode()
            body += code.encode() + struct.pack(">I", len(data)) + data
        status, _ = self.request("POST", "/ctrl-int/1/controlpromptentry?prompt-id=%d" % revision, body)
        if status != 204:
            raise SystemExit("controlpromptentry answered %d" % status)


def scrambled(words, key):
    reversed_key = struct.unpack("<I", struct.pack(">I", key))[0]
    return b"".join(struct.pack(">I", (word ^ reversed_key) & 0xFFFFFFFF) for word in words)


def button(kind, value, key):
    return scrambled([20, 0x00010000, kind, value, 0], key)


def main():
    port = int(sys.argv[1])
    steps = sys.argv[2:]
    guid = "0x0123456789ABCDEF"
    if steps and steps[0].startswith("0x"):
        guid, steps = steps[0], steps[1:]
    box = Box(port, guid)
    box.login()

    # The update that the port request brings: prompt-id 1 is held while there is no prompt;
    # an answer that is not ours gives the revision to wait on next.
    own_key = random.randrange(1, 1 << 31)
    title = "Python remote"
    answer = {}

    def wait_for_ours():
        revision = 1
        for _ in range(20):
            revision, fields = box.prompt(revision)
            if fields.get("kKeybMsgKey_MessageType") == "5" and fields.get("kKeybMsgKey_Title") == title:
                answer.update(fields)
                return

    held = threading.Thread(target=wait_for_ours)
    held.start()
    box.entry(1, [("cmbe", "DRPortInfoRequest"), ("cmte", "%d,%s" % (own_key, title))])
    held.join(30)
    fields = answer
    if not fields:
        raise SystemExit("no receiver set-up came")
    channel_port = (int(fields["kKeybMsgKey_String"]) ^ own_key) & 0xFFFFFFFF
    key = (int(fields["kKeybMsgKey_SubText"]) ^ own_key) & 0xFFFFFFFF
    print("port %d key %d title %s" % (channel_port, key, fields.get("kKeybMsgKey_Title")), flush=True)

    channel = socket.create_connection(("127.0.0.1", channel_port), timeout=30)
    channel.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    for step in steps:
        kind, _, argument = step.partition(":")
        if kind == "text":
            box.entry(1, [("cmbe", argument)])
            continue
        if kind == "several":
            channel.sendall(b"".join(button(int(t), 1, key) for t in argument.split(",")))
            continue
        parts = argument.split(":")
        frame = button(int(parts[0]), int(parts[1]) if len(parts) > 1 else 1, key)
        if kind == "frame":
            channel.sendall(frame)
        elif kind == "split":
            for byte in frame:
                channel.sendall(bytes([byte]))
        else:
            raise SystemExit("unknown step %s" % step)
    channel.close()
    print("sent %d steps" % len(steps), flush=True)
    return 0


if __name__ == "__main__":
    # What went wrong goes where the caller reads the remote's story.
    sys.stderr = sys.stdout
    sys.exit(main())
