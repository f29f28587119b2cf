#!/usr/bin/env python3
"""Fails on any include under src/ that points up or sideways in the stack of rooms.

    check_layers.py [ROOT]     ROOT holds src/ (default: the repository)

The rooms, lowest first (README: the folder picture):
    platform <- telemetry <- bridge <- effects <- pieces <- board <- classic, movemode <- shell
    <- desktop, web, bridge/libgame
bridge/libgame is the phone library's own folder beside the bridge: it holds the phone's entry,
which launches the game, so it sits at the top beside the desktop and the browser.
A room includes itself and the rooms below it; classic and movemode never include each other.
Inside the platform, rules <- base <- scene <- backend (platform/rules: the pure part every rules
folder may use, such as the random draws). A pure rules folder (`<room>/rules/`) includes only
other rules folders of rooms it could include, so the rules build and test without the platform.
Both spellings are read: "board/x.hpp" and <board/x.hpp> (src/ is on the include path, so the
second finds our file too); an angle-bracket include whose first folder is no room of ours (the
standard library, SDL2/, rapidjson/) is not checked. A folder missing
from the table is an error too: a new room needs its place in the stack before it is used.
server/ (telemetry-server, a program of its own) includes its own files and platform/base at most.
Prints one line per offending include as FILE:LINE: ... and exits 1 when there is any.
"""

import pathlib
import re
import sys

# The rooms, lowest first; the rooms of one level never include each other.
STACK = [["platform"], ["telemetry"], ["bridge"], ["effects"], ["pieces"], ["board"], ["classic", "movemode"],
         ["shell"], ["desktop", "web", "bridge/libgame"]]
# Inside the platform, lowest first.
PLATFORM = ["platform/rules", "platform/base", "platform/scene", "platform/backend"]


def below_table():
    """Room -> the rooms it may include (besides itself): every room of a lower level."""
    table = {room: PLATFORM[:i] for i, room in enumerate(PLATFORM)}
    lower = []
    for level in STACK:
        for room in level:
            if room != "platform":
                table[room] = list(lower)
        lower += level
    return table


BELOW = below_table()
ROOMS = {room for level in STACK for room in level}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
SOURCES = (".cpp", ".hpp", ".h", ".cc", ".inl")


def room_of(parts):
    """The room of a path inside src/ given as its parts: 'board', 'board/rules', 'platform/scene'."""
    if not parts:
        return None
    if parts[0] == "platform":
        return "platform/" + parts[1] if len(parts) > 2 else "platform"
    if parts[0] == "bridge" and len(parts) > 2 and parts[1] == "libgame":
        return "bridge/libgame"
    if len(parts) > 2 and parts[1] == "rules":
        return parts[0] + "/rules"
    return parts[0]


def strip_rules(room):
    if room == "platform/rules":
        return room  # a room of the platform's own, not the rules of a room
    return room[: -len("/rules")] if room.endswith("/rules") else room


def below(lower, room):
    """Whether `lower` (a room without /rules) is `room` itself or under it in the stack."""
    if lower == room:
        return True
    return any(lower == b or (b == "platform" and lower.split("/")[0] == "platform") for b in BELOW[room])


def refusal(source, target):
    """Why room `source` may not include room `target`, or None when it may."""
    if source.endswith("/rules"):
        if not target.endswith("/rules"):
            return "a rules folder includes only the standard library and other rules"
    if below(strip_rules(target), strip_rules(source)):
        return None
    return f"{target} is not below {source}"


def known(room):
    return room in BELOW or strip_rules(room) in BELOW


def includes(path):
    """(line number, included path, whether quoted) of each include in a source file."""
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            quoted = match.group(1) is not None
            yield number, pathlib.PurePosixPath(match.group(1) if quoted else match.group(2)), quoted


def check(root):
    src = root / "src"
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        rel = path.relative_to(src)
        source = room_of(rel.parts)
        if not known(source):
            problems.append(f"{path.relative_to(root)}:1: folder {rel.parts[0]}/ has no place in the stack")
            continue
        for number, included, quoted in includes(path):
            if quoted and len(included.parts) == 1:
                continue  # a file next to this one: same room
            if not quoted and included.parts[0] not in ROOMS:
                continue  # the standard library or a system library
            target = room_of(included.parts)
            if not known(target) and target != "platform":
                problems.append(f"{path.relative_to(root)}:{number}: includes {included}, which is in no room")
                continue
            reason = refusal(source, target)
            if reason:
                problems.append(f"{path.relative_to(root)}:{number}: {source} includes {included}: {reason}")
    return problems + check_server(root)


# What a server/ source may include besides its own files (bare names).
SERVER_MAY_INCLUDE = ["platform/base"]


def check_server(root):
    """server/ stands beside the game: nothing of the game's rooms, at most the platform's base."""
    server = root / "server"
    problems = []
    if not server.is_dir():
        return problems
    for path in sorted(server.rglob("*")):
        if path.suffix not in SOURCES or not path.is_file():
            continue
        for number, included, quoted in includes(path):
            if quoted and (len(included.parts) == 1 or (path.parent / included).is_file()):
                continue  # the server's own files
            if not quoted and included.parts[0] not in ROOMS:
                continue  # the standard library or a system library (boost/, curl/)
            if any(str(included).startswith(room + "/") for room in SERVER_MAY_INCLUDE):
                continue
            problems.append(f"{path.relative_to(root)}:{number}: server includes {included}: "
                            "telemetry-server takes nothing of the game but platform/base")
    return problems


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    if not (root / "src").is_dir():
        print(f"check_layers: no src/ under {root}", file=sys.stderr)
        return 2
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the stack of rooms")
        return 1
    print("check_layers: every include points down the stack")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
