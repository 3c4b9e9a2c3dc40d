#!/usr/bin/env python3
"""Who writes the game's statics.

A struct of statics (a struct or class in game/ that declares `tolv::Static<...>` members) owns
them, and its own files write them: the header that declares it and the .cpp files that define its
member functions. This script counts what breaks that rule:
  - writes of a static by qualified name (`Owner::name = ...`, `+=`, `++`, ...) from any other file;
  - aliases: a static declared as a reference to another (`Static<...>& name = Other::name`);
  - structs of statics that inherit from another struct (their statics are then written without
    their owner's name).
Writes through an alias count against the static's own owner.

  scripts/static-owners.py [--list] [--max N]   (from the repository root)
--list prints every foreign write with its place; --max fails (status 1) when the foreign writes
are more than N, or when there is an alias or an inheriting struct of statics.
"""
import argparse
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
GAME = "game"

DECL = re.compile(r"^\s*(class|struct)\s+(\w+)\b([^;{]*)\{", re.M)
STATIC = re.compile(r"static\s+(?:inline\s+)?tolv::Static<.*?>\s*(&?)\s*(\w+)\s*(?:\[[^\]]*\]\s*)?(=\s*([\w:]+))?\s*;")
WRITE_OPS = r"(?:=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)"


def sources():
    for base, _, files in os.walk(os.path.join(ROOT, GAME)):
        for f in files:
            if f.endswith((".h", ".cpp")):
                path = os.path.join(base, f)
                yield os.path.relpath(path, ROOT), open(path, encoding="utf-8").read()


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def body_end(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--max", type=int)
    args = parser.parse_args()

    files = {path: strip_comments(text) for path, text in sources()}
    owners = {}      # struct -> {"header": path, "statics": set, "bases": str}
    aliases = []     # (path, struct, name, target)
    alias_of = {}    # (struct, name) -> (owner, name)
    declared_bases = {}  # struct -> (header, [base names])
    for path, text in files.items():
        if not path.endswith(".h"):
            continue
        for m in DECL.finditer(text):
            name, bases = m.group(2), m.group(3)
            body = text[m.end() - 1:body_end(text, m.end() - 1)]
            statics = set()
            for s in STATIC.finditer(body):
                if s.group(1):
                    target = s.group(4) or ""
                    aliases.append((path, name, s.group(2), target))
                    if "::" in target:
                        o, n = target.rsplit("::", 1)
                        alias_of[(name, s.group(2))] = (o, n)
                    else:
                        alias_of[(name, s.group(2))] = (name, target)
                else:
                    statics.add(s.group(2))
            base_names = [b.split()[-1] for b in bases.strip().lstrip(":").split(",") if b.strip()]
            declared_bases.setdefault(name, (path, base_names))
            if statics or any(a[1] == name for a in aliases):
                entry = owners.setdefault(name, {"header": path, "statics": set()})
                entry["statics"] |= statics

    # An owner's files: its header and every file that defines one of its member functions.
    owner_files = {name: {o["header"]} for name, o in owners.items()}
    for path, text in files.items():
        if not path.endswith(".cpp"):
            continue
        for name in owners:
            # A definition starts at the beginning of its line (a call inside a body is indented).
            if re.search(r"^(?![ \t])[^\n;]*\b" + name + r"::~?\w+\s*\([^;]*$", text, re.M):
                owner_files[name].add(path)

    # A struct inherits statics when a base, or a base's base, is a struct of statics.
    def statics_bases(name, seen=()):
        found = []
        for b in declared_bases.get(name, ("", []))[1]:
            if b in seen:
                continue
            if b in owners:
                found.append(b)
            found += statics_bases(b, seen + (b,))
        return found

    inheriting = []
    for name, (header, _) in sorted(declared_bases.items()):
        bases = statics_bases(name)
        if bases:
            inheriting.append((header, name, sorted(set(bases))))

    writes = []      # (path, line, owner, static)
    names = "|".join(sorted(owners, key=len, reverse=True))
    pattern = re.compile(r"(?:(\+\+|--)\s*)?\b(" + names + r")::(\w+)\b(?:\s*\[[^\]]*\])?(\s*" + WRITE_OPS + r")?")
    for path, text in files.items():
        for m in pattern.finditer(text):
            owner, static = m.group(2), m.group(3)
            if not (m.group(1) or m.group(4)):
                continue
            if m.group(4) and m.group(4).strip() == "=" and text[m.end():m.end() + 1] == "=":
                continue
            real = alias_of.get((owner, static), (owner, static))
            if real[0] not in owners or real[1] not in owners[real[0]]["statics"]:
                continue
            if path in owner_files.get(real[0], ()):
                continue
            line = text.count("\n", 0, m.start()) + 1
            writes.append((path, line, real[0], real[1]))

    distinct = sorted({(o, s) for _, _, o, s in writes})
    print(f"structs of statics: {len(owners)}; statics: {sum(len(o['statics']) for o in owners.values())}")
    print(f"statics written from outside their owner's files: {len(distinct)} ({len(writes)} writes)")
    print(f"aliases: {len(aliases)}")
    print(f"structs of statics inheriting another: {len(inheriting)}")
    if args.list:
        for path, line, owner, static in sorted(writes):
            print(f"  write {path}:{line} {owner}::{static}")
        for path, name, static, target in aliases:
            print(f"  alias {path} {name}::{static} = {target}")
        for header, name, bases in inheriting:
            print(f"  inherits {header} {name} : {', '.join(bases)}")
    if args.max is not None and (len(writes) > args.max or aliases or inheriting):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
