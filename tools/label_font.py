#!/usr/bin/env python3
"""Cuts the label font down to the glyphs the game can draw.

    label_font.py --font FULL.ttf --out LABELS.ttf --scenes DIR --settings FILE SOURCE_DIR...

The glyphs are gathered from every text value of the scene files (an object's "text":
{"value": ...}), every string of the settings file (the simulated networks show some of them)
and every string literal in the C++ sources under each SOURCE_DIR (the code that sets labels:
the gate's question words, the simulated ads' titles), plus the digits and the minus sign
(numbers are drawn as text). The output is written whole or not at all. Needs fontTools
(Debian package python3-fonttools).

Exit status: 0 written, 1 a file cannot be read or the font lacks a gathered glyph, 2 wrong use.
"""

import argparse
import json
import logging
import os
import pathlib
import re
import sys

# A C++ string literal, escapes included; raw strings are taken by their body.
LITERAL = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def nodes(value):
    """A JSON value and every value inside it."""
    yield value
    inner = value.values() if isinstance(value, dict) else value if isinstance(value, list) else ()
    for v in inner:
        yield from nodes(v)


def scene_texts(document):
    """Every label text of a scene file: an object's "text": {"value": ...}."""
    for n in nodes(document):
        label = n.get("text") if isinstance(n, dict) else None
        if isinstance(label, dict) and isinstance(label.get("value"), str):
            yield label["value"]


def literals(text):
    # Comments first, so an apostrophe or a quote in one does not start a literal.
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    for m in LITERAL.finditer(text):
        if m.group(3) is None:
            yield m.group(2)
        else:
            yield re.sub(r"\\(.)", lambda e: ESCAPES.get(e.group(1), e.group(1)), m.group(3))


def gather(scenes_dir, settings_file, source_dirs):
    texts = ["0123456789-"]
    for path in sorted(pathlib.Path(scenes_dir).glob("*.json")):
        texts.extend(scene_texts(json.loads(path.read_text(encoding="utf-8"))))
    settings = json.loads(pathlib.Path(settings_file).read_text(encoding="utf-8"))
    texts.extend(n for n in nodes(settings) if isinstance(n, str))
    for folder in source_dirs:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in (".cpp", ".hpp"):
                texts.extend(literals(path.read_text(encoding="utf-8")))
    # Control characters are never drawn; a space is (between words).
    return {ord(c) for t in texts for c in t if c.isprintable()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--font", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--scenes", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()
    try:
        from fontTools import subset
        from fontTools.ttLib import TTFont, TTLibError
    except ImportError:
        print("label_font: fontTools is missing (Debian package python3-fonttools)",
              file=sys.stderr)
        return 1
    try:
        wanted = gather(args.scenes, args.settings, args.sources)
        font = TTFont(args.font)
    except (OSError, ValueError, TTLibError) as e:
        print(f"label_font: {e}", file=sys.stderr)
        return 1
    lacking = sorted(wanted - set(font.getBestCmap()))
    if lacking:
        print(f"label_font: {args.font} has no glyph for " +
              " ".join(f"U+{c:04X}" for c in lacking), file=sys.stderr)
        return 1
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops are no fault
    options = subset.Options()
    options.layout_features = ["*"]  # kerning and ligatures, as the full font draws them
    options.name_IDs = ["*"]  # the copyright and licence notices stay in the file
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    font.recalcTimestamp = False  # the source's date: the same inputs give the same bytes
    tmp = args.out + ".tmp"
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    font.save(tmp)
    os.replace(tmp, args.out)
    print(f"label_font: {args.out}: {len(wanted)} characters, {os.path.getsize(args.out)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
