#!/usr/bin/env python3
"""A manual page in step with its program's --help: the same options with the
same value names, and the version of --version in the page's title line.
  man_in_step.py PAGE PROGRAM [ARG...]"""
import re
import subprocess
import sys


def help_options(text):
    """(names, value) of each option line of CLI11's help."""
    found = set()
    for line in text.splitlines():
        m = re.match(r"^  (-[^ ,]+(?:, -[^ ,]+)*)( [A-Z][A-Z:]*)?(?:  |$)", line)
        if m:
            found.add((tuple(sorted(m.group(1).split(", "))), (m.group(2) or "").strip()))
    return found


def page_options(page):
    """(names, value) of each tagged paragraph of the OPTIONS section."""
    found = set()
    section = None
    lines = page.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
            continue
        if section != "OPTIONS" or line.strip() != ".TP" or i + 1 >= len(lines):
            continue
        tag = lines[i + 1]
        words = re.findall(r'"[^"]*"|\S+', re.sub(r"^\.[A-Z]+\s*", "", tag))
        words = [w.strip('"').replace("\\-", "-").strip(", ") for w in words]
        words = [x for w in words for x in w.split()]
        names = tuple(sorted(w for w in words if w.startswith("-")))
        values = [w for w in words if re.fullmatch(r"[A-Z][A-Z:]*", w)]
        found.add((names, values[0] if values else ""))
    return found


def main():
    page_path, program = sys.argv[1], sys.argv[2:]
    page = open(page_path, encoding="utf-8").read()
    shown = subprocess.run(program + ["--help"], capture_output=True, text=True, check=True).stdout
    version = subprocess.run(program + ["--version"], capture_output=True, text=True, check=True).stdout.split()[-1]
    in_help, in_page = help_options(shown), page_options(page)
    faults = [f"only in --help: {' '.join(n)} {v}".rstrip() for n, v in sorted(in_help - in_page)]
    faults += [f"only in {page_path}: {' '.join(n)} {v}".rstrip() for n, v in sorted(in_page - in_help)]
    title = next((line for line in page.splitlines() if line.startswith(".TH")), "")
    if version not in title.split('"')[1::2] and f" {version}" not in title:
        faults.append(f"the title line '{title}' does not carry the version {version}")
    if not in_help:
        faults.append("--help shows no options")
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"{len(in_help)} options in step, version {version}")


main()
