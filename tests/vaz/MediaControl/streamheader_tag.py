#!/usr/bin/env python3
"""Writes an ID3v2.4 tag with one private frame carrying a stream header, as the HLS segments do.

Usage: streamheader_tag.py OUT HEADER_FILE [OWNER]
The frame's data is two bytes (0x00 0x01) and then the header file's bytes.
"""

import sys

from mutagen.id3 import ID3, PRIV


def main():
    out, header = sys.argv[1], sys.argv[2]
    owner = sys.argv[3] if len(sys.argv) > 3 else 'com.duzuraz.hls.streamheader'
    with open(header, 'rb') as f:
        data = b'\x00\x01' + f.read()
    open(out, 'wb').close()
    tag = ID3()
    tag.add(PRIV(owner=owner, data=data))
    tag.save(out, v2_version=4, padding=lambda info: 0)


if __name__ == '__main__':
    main()
