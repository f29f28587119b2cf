#!/usr/bin/env python3
"""Packs a native build's res/ for the page in two packages: the loading screen's own files (its
layout and whatever the layout names: its pictures and the bar's frame) and the rest,
fetched once the loading screen is drawing. Then writes the page's index.html with the sizes of
what it downloads, so its progress bar knows the whole before the first byte, and with its style
sheet and its script (page.css, host.js beside it) inside: the page starts the program as soon as
it is read, instead of after two more requests and a layout in between.

A package: a 4-byte little-endian length, that many bytes of JSON
{"files": [[path, offset, size], ...]}, then the files' bytes (offsets count from there).

  web_package.py RES_DIR SITE_DIR PAGE_HTML
"""
import json
import os
import struct
import sys

FIRST_LAYOUT = 'res/csb/Loading.csb'
# Where a layout's bare frame names are found (the game's own search paths, in its order).
FRAME_DIRS = ['res', 'res/csb', 'res/csb2', 'res/csb/widget']
FILE_ENDINGS = ('.png', '.jpg', '.jpeg', '.ttf', '.otf', '.csb', '.plist', '.mp3', '.wav')


def named_files(node):
    """Every string in a layout that names a file."""
    if isinstance(node, dict):
        for value in node.values():
            yield from named_files(value)
    elif isinstance(node, list):
        for value in node:
            yield from named_files(value)
    elif isinstance(node, str) and node.lower().endswith(FILE_ENDINGS):
        yield node


def first_files(top):
    """The loading layout and the files it names, as paths under `top` (the folder of res/)."""
    with open(os.path.join(top, FIRST_LAYOUT), encoding='utf-8') as f:
        layout = json.load(f)
    files = [FIRST_LAYOUT]
    for name in named_files(layout):
        candidates = [name] if name.startswith('res/') else [d + '/' + name for d in FRAME_DIRS]
        found = next((c for c in candidates if os.path.isfile(os.path.join(top, c))), None)
        if found is None:
            sys.exit(f'web_package: {FIRST_LAYOUT} names {name}, which is not in {top}/res')
        if found not in files:
            files.append(found)
    return files


def write_package(top, paths, out):
    index, offset = [], 0
    for p in paths:
        size = os.path.getsize(os.path.join(top, p))
        index.append(['/' + p, offset, size])
        offset += size
    head = json.dumps({'files': index}, separators=(',', ':')).encode()
    with open(out, 'wb') as f:
        f.write(struct.pack('<I', len(head)))
        f.write(head)
        for p in paths:
            with open(os.path.join(top, p), 'rb') as src:
                f.write(src.read())
    return os.path.getsize(out)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    res, site, page = sys.argv[1:]
    top = os.path.dirname(os.path.abspath(res.rstrip('/')))
    every = sorted(os.path.relpath(os.path.join(d, f), top).replace(os.sep, '/')
                   for d, _, names in os.walk(os.path.join(top, 'res')) for f in names)
    first = first_files(top)
    rest = [p for p in every if p not in first]
    os.makedirs(site, exist_ok=True)
    sizes = {'first.data': write_package(top, first, os.path.join(site, 'first.data')),
             'game.data': write_package(top, rest, os.path.join(site, 'game.data'))}
    wasm = os.path.join(site, 'blockgame.wasm')
    sizes['blockgame.wasm'] = os.path.getsize(wasm) if os.path.exists(wasm) else 0
    with open(page, encoding='utf-8') as f:
        html = f.read()
    if '@DOWNLOAD_SIZES@' not in html:
        sys.exit(f'web_package: {page} has no @DOWNLOAD_SIZES@')
    html = html.replace('@DOWNLOAD_SIZES@', json.dumps(sizes, sort_keys=True))
    with open(os.path.join(site, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(inline_page_files(html, os.path.dirname(os.path.abspath(page))))


def inline_page_files(html, folder):
    """The page with its style sheet and its script written inside it."""
    for tag, name, element in [('<link rel="stylesheet" href="page.css">', 'page.css', 'style'),
                               ('<script src="host.js"></script>', 'host.js', 'script')]:
        if tag not in html:
            sys.exit(f'web_package: the page has no {tag}')
        with open(os.path.join(folder, name), encoding='utf-8') as f:
            text = f.read()
        if f'</{element}' in text.lower():
            sys.exit(f'web_package: {name} holds </{element}, which would end it early inside the page')
        html = html.replace(tag, f'<{element}>\n{text}</{element}>')
    return html


if __name__ == '__main__':
    main()
