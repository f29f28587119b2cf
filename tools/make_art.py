#!/usr/bin/env python3
"""Writes the SVG source of every picture the game ships, one file per picture.

The pictures are drawn by the modules in assets/art/*.py (registered with artkit.picture) and by
hand-drawn files assets/art/<group>/<name>.svg. A group is a sprite sheet ("cube", "item", "main",
"popup", "aniad_zarovel", "aniad_zarovel_subsys") or a folder of loose textures ("BG9", "widget").

  make_art.py --list                 print "<group> <picture name> <width> <height>" per picture
                                     (for CMake; 0 0 for a hand-drawn file)
  make_art.py --out DIR              write DIR/<group>/<stem>.svg, touching only changed files

Only changed files are rewritten, so the build re-renders just the pictures whose source changed.
"""

import argparse
import glob
import importlib
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
HERE = os.path.dirname(os.path.abspath(__file__))
ART_DIR = os.path.normpath(os.path.join(HERE, "..", "assets", "art"))


def load_pictures(art_dir):
    sys.path.insert(0, art_dir)
    import artkit

    for module in sorted(glob.glob(os.path.join(art_dir, "*.py"))):
        name = os.path.splitext(os.path.basename(module))[0]
        if name != "artkit":
            importlib.import_module(name)
    pictures = [(g, n, w, h, draw, None) for g, n, w, h, draw in artkit.PICTURES]
    for svg in sorted(glob.glob(os.path.join(art_dir, "*", "*.svg"))):
        grp = os.path.basename(os.path.dirname(svg))
        stem = os.path.splitext(os.path.basename(svg))[0]
        pictures.append((grp, stem + ".png", 0, 0, None, svg))
    seen = set()
    for grp, name, *_ in pictures:
        if (grp, name) in seen:
            sys.exit("make_art: %s/%s is defined twice" % (grp, name))
        seen.add((grp, name))
    return artkit, pictures


def write_if_changed(file_name, content):
    try:
        with open(file_name, encoding="utf-8") as fh:
            if fh.read() == content:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(file_name), exist_ok=True)
    with open(file_name + ".tmp", "w", encoding="utf-8") as fh:
        fh.write(content)
    os.replace(file_name + ".tmp", file_name)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--out")
    parser.add_argument("--art-dir", default=ART_DIR)
    parser.add_argument("--stamp", help="file touched after a successful run")
    args = parser.parse_args()

    artkit, pictures = load_pictures(args.art_dir)
    if args.list:
        for grp, name, width, height, *_ in pictures:
            print(grp, name, width, height)
        return
    if not args.out:
        parser.error("--out or --list is required")
    changed = 0
    for grp, name, width, height, draw, source in pictures:
        if source:
            with open(source, encoding="utf-8") as fh:
                content = fh.read()
        else:
            artkit.reset_ids()
            content = artkit.document(width, height, draw())
        target = os.path.join(args.out, grp, os.path.splitext(name)[0] + ".svg")
        changed += write_if_changed(target, content)
    if args.stamp:
        with open(args.stamp, "w") as fh:
            fh.write("%d pictures\n" % len(pictures))
    print("make_art: %d pictures, %d changed" % (len(pictures), changed))


if __name__ == "__main__":
    main()
