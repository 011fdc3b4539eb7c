#!/usr/bin/env python3
"""A tool's manual page names the options its --help names, no more and no
fewer, and every operand of its usage line; whatever shape the help takes.
  man_options_match_help.py PAGE PROGRAM [ARG...]"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")


def unroff(text):
    """The page's words without roff's escapes and font changes."""
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\&", "")


def help_options(text):
    """Options named at the start of a line or in a usage line's brackets."""
    found = set()
    for line in text.splitlines():
        stripped = line.strip()
        if stripped.lower().startswith("usage:") or stripped.startswith("["):
            found.update(OPTION.findall(re.sub(r"^usage:\s*\S+", "", stripped, flags=re.I)))
        elif re.match(r"^\s*-", line):
            found.update(OPTION.findall(re.split(r"\s{2,}|:\s", stripped)[0]))
    return found


def operands(text):
    """Upper-case operands of the usage line that are not an option's value."""
    usage = next((line for line in text.splitlines() if line.strip().lower().startswith("usage:")), "")
    bare = re.sub(r"\[[^\]]*\]", " ", usage)
    return set(re.findall(r"(?<![\w.-])([A-Z][A-Z0-9_.]*[A-Z0-9])(?![\w-])", bare)) - {"OPTIONS"}


def page_options(page):
    """Options tagged in the OPTIONS section."""
    found = set()
    section = None
    lines = page.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "OPTIONS" and line.strip() in (".TP", ".TQ") and i + 1 < len(lines):
            found.update(OPTION.findall(unroff(re.sub(r"^\.[A-Z]+\s*", "", lines[i + 1]))))
    return found


def main():
    page_path, program = sys.argv[1], sys.argv[2:]
    page = open(page_path, encoding="utf-8").read()
    run = subprocess.run(program + ["--help"], capture_output=True, text=True)
    shown = run.stdout + run.stderr
    in_help, in_page = help_options(shown), page_options(page)
    faults = [f"only in --help: {o}" for o in sorted(in_help - in_page)]
    faults += [f"only in {page_path}: {o}" for o in sorted(in_page - in_help)]
    synopsis = unroff(page.split(".SH SYNOPSIS", 1)[-1].split(".SH", 1)[0])
    faults += [f"operand {w} of the usage is not in the synopsis" for w in sorted(operands(shown))
               if w not in synopsis]
    if not shown.strip():
        faults.append("--help printed nothing")
    for fault in faults:
        print(fault)
    if faults:
        sys.exit(1)
    print(f"{len(in_help)} options and {len(operands(shown))} operands in step")


main()
