#!/usr/bin/env python3
"""Runs `bargen --check` over damaged copies of an archive and counts the runs that end by a
signal (an abort, a crash) instead of an answer: a player's own archive may hold anything, and the
check must name what is wrong with it, never stop on it.

Each copy takes one to three damages, most of them inside one entry (the index rewritten to fit,
so that the damage reaches the pack and entry readers behind it): bytes flipped or set to edge
values, 32-bit numbers set to edge values, bytes inserted, a range deleted or repeated, the entry
cut short; or the archive file itself cut short or flipped anywhere.

    check_mutations.py --bargen build/tools/bargen --archive build/data/data.bar --count 400

Prints one line per run that ended by a signal (its seed and damages, the copy kept under
--keep), then the counts; the exit status is 1 when any run ended by a signal.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile


def read_index(data):
    (count,) = struct.unpack_from(">h", data, 0)
    at = 2
    entries = []
    for _ in range(max(count, 0)):
        (length,) = struct.unpack_from(">H", data, at)
        name = data[at + 2 : at + 2 + length]
        offset, size = struct.unpack_from(">ii", data, at + 2 + length)
        entries.append([name, bytearray(data[offset : offset + size])])
        at += 2 + length + 8
    return entries


def write_archive(entries):
    index_size = 2 + sum(2 + len(name) + 8 for name, _ in entries)
    out = bytearray(struct.pack(">h", len(entries)))
    offset = index_size
    for name, body in entries:
        out += struct.pack(">H", len(name)) + name + struct.pack(">ii", offset, len(body))
        offset += len(body)
    for _, body in entries:
        out += body
    return out


EDGE_BYTES = [0x00, 0x01, 0x7F, 0x80, 0xFF]
EDGE_WORDS = [0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 1000000]


def damage_entry(rng, body):
    """Damages body in place; returns what was done."""
    if not body:
        body += bytes(rng.randrange(256) for _ in range(rng.randint(1, 8)))
        return "filled an empty entry"
    at = rng.randrange(len(body))
    kind = rng.randrange(8)
    if kind == 0:
        n = rng.randint(1, 8)
        for i in range(at, min(at + n, len(body))):
            body[i] ^= 1 << rng.randrange(8)
        return f"flipped bits in {n} bytes at {at}"
    if kind == 1:
        value = rng.choice(EDGE_BYTES)
        body[at] = value
        return f"byte {at} := {value:#x}"
    if kind == 2 and len(body) >= 4:
        at = min(at, len(body) - 4)
        value = rng.choice(EDGE_WORDS)
        fmt = rng.choice([">I", "<I"])
        struct.pack_into(fmt, body, at, value)
        return f"word {at} := {value:#x} ({'big' if fmt[0] == '>' else 'little'}-endian)"
    if kind == 3 and len(body) >= 2:
        at = min(at, len(body) - 2)
        value = rng.choice(EDGE_WORDS) & 0xFFFF
        struct.pack_into(rng.choice([">H", "<H"]), body, at, value)
        return f"short {at} := {value:#x}"
    if kind == 4:
        n = rng.randint(1, 16)
        body[at:at] = bytes(rng.randrange(256) for _ in range(n))
        return f"inserted {n} bytes at {at}"
    if kind == 5:
        n = rng.randint(1, max(1, min(64, len(body) - at)))
        del body[at : at + n]
        return f"deleted {n} bytes at {at}"
    if kind == 6:
        n = rng.randint(1, max(1, min(64, len(body) - at)))
        body[at:at] = body[at : at + n]
        return f"repeated {n} bytes at {at}"
    del body[at:]
    return f"cut at {at}"


def mutate(rng, original, entries):
    """A damaged copy of the archive and the list of what was done."""
    done = []
    if rng.random() < 0.1:
        data = bytearray(original)
        if rng.random() < 0.5:
            cut = rng.randrange(len(data))
            done.append(f"archive cut at {cut}")
            return bytes(data[:cut]), done
        for _ in range(rng.randint(1, 4)):
            at = rng.randrange(len(data))
            data[at] ^= 1 << rng.randrange(8)
            done.append(f"archive byte {at} flipped")
        return bytes(data), done
    copy = [[name, bytearray(body)] for name, body in entries]
    for _ in range(rng.randint(1, 3)):
        # Half the damages pick an entry by its size, half any entry alike, so that the small
        # entries (the pool, the text pack, the media types) are damaged as often as the large.
        weights = [len(body) + 64 for _, body in copy] if rng.random() < 0.5 else None
        name, body = rng.choices(copy, weights=weights)[0]
        done.append(f"{name.decode('utf-8', 'replace')}: {damage_entry(rng, body)}")
    return bytes(write_archive(copy)), done


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bargen", required=True)
    parser.add_argument("--archive", required=True)
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--keep", help="folder to keep the copies that ended by a signal in")
    args = parser.parse_args()

    with open(args.archive, "rb") as f:
        original = f.read()
    entries = read_index(original)
    counts = {"clean": 0, "findings": 0, "signal": 0, "timeout": 0, "other": 0}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "data.bar")
        for run in range(args.count):
            seed = args.seed * 1000003 + run
            rng = random.Random(seed)
            data, done = mutate(rng, original, entries)
            with open(path, "wb") as f:
                f.write(data)
            try:
                result = subprocess.run([args.bargen, "--check", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        timeout=args.timeout)
                status = result.returncode
            except subprocess.TimeoutExpired:
                counts["timeout"] += 1
                print(f"run {run} (seed {seed}): no answer within {args.timeout} s: {'; '.join(done)}")
                continue
            if status == 0:
                counts["clean"] += 1
            elif status == 1:
                counts["findings"] += 1
            elif status < 0 or status >= 128:
                counts["signal"] += 1
                last = result.stderr.decode("utf-8", "replace").strip().splitlines()[-1:] or [""]
                print(f"run {run} (seed {seed}): ended by signal {-status if status < 0 else status - 128}: {'; '.join(done)}: {last[0]}")
                if args.keep:
                    os.makedirs(args.keep, exist_ok=True)
                    with open(os.path.join(args.keep, f"seed-{seed}.bar"), "wb") as f:
                        f.write(data)
            else:
                counts["other"] += 1
                print(f"run {run} (seed {seed}): exit status {status}: {'; '.join(done)}")
    print(f"{args.count} damaged archives: {counts['signal']} ended by a signal, {counts['timeout']} without an answer, "
          f"{counts['findings']} with findings, {counts['clean']} passed, {counts['other']} other exit statuses")
    return 1 if counts["signal"] or counts["timeout"] or counts["other"] else 0


if __name__ == "__main__":
    sys.exit(main())
