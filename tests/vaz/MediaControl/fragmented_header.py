#!/usr/bin/env python3
"""Writes a small fragmented MP4 stream header: ftyp, moov (mvhd), sidx, ssix, moof, mdat.

Usage: fragmented_header.py OUT --version {0,1} --first-offset N --earliest N
                            --references SIZE:DURATION,... --ranges COUNT,COUNT,... [--tail N]
Each reference becomes one sidx entry (SAP flag set, type 1); each --ranges count makes one ssix
sub-segment whose ranges have the sizes 100, 200, 300 ... at levels 1, 2, 3 ...
"""

import argparse
import struct


def box(kind, body):
    return struct.pack('>I4s', 8 + len(body), kind) + body


def full_box(kind, version, body):
    return box(kind, struct.pack('>I', version << 24) + body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--version', type=int, default=1)
    parser.add_argument('--first-offset', type=int, default=0)
    parser.add_argument('--earliest', type=int, default=0)
    parser.add_argument('--timescale', type=int, default=90000)
    parser.add_argument('--references', default='1000:90000,2000:90000')
    parser.add_argument('--ranges', default='')
    # A trailing "free" box of that many bytes, for files served in whole sections.
    parser.add_argument('--tail', type=int, default=0)
    args = parser.parse_args()

    references = [tuple(int(v) for v in item.split(':')) for item in args.references.split(',') if item]
    body = struct.pack('>II', 1, args.timescale)
    if args.version == 0:
        body += struct.pack('>II', args.earliest, args.first_offset)
    else:
        body += struct.pack('>QQ', args.earliest, args.first_offset)
    body += struct.pack('>HH', 0, len(references))
    for size, duration in references:
        body += struct.pack('>III', size & 0x7FFFFFFF, duration, 0x80000000 | (1 << 28))
    sidx = full_box(b'sidx', args.version, body)

    counts = [int(v) for v in args.ranges.split(',') if v]
    ssix = b''
    if counts:
        body = struct.pack('>I', len(counts))
        for count in counts:
            body += struct.pack('>I', count)
            for r in range(count):
                body += struct.pack('>I', ((r + 1) << 24) | (100 * (r + 1)))
        ssix = full_box(b'ssix', 0, body)

    ftyp = box(b'ftyp', b'iso5' + struct.pack('>I', 512) + b'iso5iso6mp41')
    moov = box(b'moov', full_box(b'mvhd', 0, bytes(96)))
    moof = box(b'moof', full_box(b'mfhd', 0, struct.pack('>I', 1)))
    mdat = box(b'mdat', bytes(64))
    with open(args.out, 'wb') as out:
        out.write(ftyp + moov + sidx + ssix + moof + mdat + (box(b'free', bytes(args.tail - 8)) if args.tail else b''))


if __name__ == '__main__':
    main()
