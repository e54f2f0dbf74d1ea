#!/usr/bin/env python3
"""Fails when a room of src/ includes a header of a room above it.

The rooms are listed from the bottom up: each may include the rooms below it and never one above,
so that a newcomer can read the program from its foundations to its start-up without meeting a
loop.
"""
import pathlib
import re
import sys

ROOMS = [
    "process",  # the process-wide values set once, and stopping at once
    "config",  # the compiled-in configuration and the capability table
    "navigation",  # home origin checks, link policy, probe and offline screen, last page, deep links
    "page",  # the page's own commands and the scripts injected into it
    "updates",  # the update check, its notice and install_update
    "dock",  # the Dock menu
    "menu",  # the menu model, set_menu, the menu bar and the menu and Dock actions
    "app",  # start-up, setup, the run loop's events and the command dispatcher
]
INCLUDE = re.compile(r'#include "src/([a-z_]+)/')


def main(src: pathlib.Path) -> int:
    rank = {room: i for i, room in enumerate(ROOMS)}
    faults = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in rank:
            faults.append(f"src/{folder.name}/ is not a known room: give it its place in {__file__}")
            continue
        for file in sorted(folder.rglob("*")):
            if not file.is_file():
                continue
            for number, line in enumerate(file.read_text().splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target not in rank or rank[target] > rank[folder.name]:
                    faults.append(f"{file.relative_to(src.parent)}:{number}: {folder.name} includes {target}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
