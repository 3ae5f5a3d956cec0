#!/usr/bin/python3
"""Makes the trainer's interface font: Noto Sans CJK SC, Regular and Bold, cut down to the
characters the program's own texts use, under a family name of its own, with its licence.

  make_ui_font.py --texts LIST --regular TTC --bold TTC --licence OFL.txt --out FOLDER

LIST names the files whose characters the font must hold (the program's sources, where its
captions, messages and tags are written). Every character in them counts, comments included,
and so do \\uXXXX escapes: a few glyphs too many cost nothing, a missing one costs a fallback.
Writes FOLDER/KeyvoraUI-Regular.otf, FOLDER/KeyvoraUI-Bold.otf and FOLDER/KeyvoraUI-OFL.txt.
"""
import argparse
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

FAMILY = "Keyvora UI"
# What every window can show besides its captions: the figures and the marks of the drills.
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F)) + "√×↓，：\u3000"
ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")


def characters_of(paths):
    found = set(ALWAYS)
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        found.update(c for c in text if ord(c) > 0x7E)
        for short, long in ESCAPE.findall(text):
            found.add(chr(int(short or long, 16)))
    return {c for c in found if not 0xD800 <= ord(c) <= 0xDFFF}


def simplified_chinese_face(ttc_path):
    for face in TTCollection(ttc_path).fonts:
        if face["name"].getDebugName(6).startswith("NotoSansCJKsc-"):
            return face
    sys.exit(f"{ttc_path}: no Noto Sans CJK SC face in it")


def rename(face, style):
    """A cut-down font is a modified version: it gets a family name of its own, which also keeps
    it apart from the full font that fontconfig knows under the original name."""
    names = face["name"]
    original = names.getDebugName(3)
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 10, 16, 17)]
    postscript = "KeyvoraUI-" + style
    for name_id, text in ((1, FAMILY), (2, style), (3, f"{postscript};subset of {original}"),
                          (4, f"{FAMILY} {style}"), (6, postscript),
                          (10, "The characters of Keyvora's interface, cut from Noto Sans CJK SC.")):
        names.setName(text, name_id, 3, 1, 0x409)
    cff = face["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FamilyName = FAMILY
    top.FullName = f"{FAMILY} {style}"


def make_face(ttc_path, style, text, out_path):
    face = simplified_chinese_face(ttc_path)
    options = subset.Options()
    options.name_IDs = ["*"]          # keeps the copyright, trademark and licence records
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(face)
    rename(face, style)
    face.recalcTimestamp = False      # the same sources make the same file
    face.save(out_path + ".tmp")
    os.replace(out_path + ".tmp", out_path)
    return face


def write_licence(face, licence_path, out_path):
    names = face["name"]
    with open(licence_path, encoding="utf-8") as f:
        ofl = f.read()
    header = (f"{FAMILY} (KeyvoraUI-Regular.otf, KeyvoraUI-Bold.otf) is a subset of Noto Sans CJK SC,\n"
              f"{names.getDebugName(5).split(';')[0].lower()}, holding the characters of Keyvora's interface.\n\n"
              f"Copyright {names.getDebugName(0)}\n"
              f"{names.getDebugName(7)}\n\n"
              "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
              "This license is copied below, and is also available with a FAQ at:\n"
              "https://openfontlicense.org\n\n")
    with open(out_path + ".tmp", "w", encoding="utf-8") as f:
        f.write(header + ofl)
    os.replace(out_path + ".tmp", out_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--texts", required=True, help="file listing the files to take characters from")
    parser.add_argument("--regular", required=True)
    parser.add_argument("--bold", required=True)
    parser.add_argument("--licence", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.texts, encoding="utf-8") as f:
        paths = [line.strip() for line in f if line.strip()]
    text = "".join(sorted(characters_of(paths)))
    os.makedirs(args.out, exist_ok=True)
    regular = make_face(args.regular, "Regular", text, os.path.join(args.out, "KeyvoraUI-Regular.otf"))
    make_face(args.bold, "Bold", text, os.path.join(args.out, "KeyvoraUI-Bold.otf"))
    write_licence(regular, args.licence, os.path.join(args.out, "KeyvoraUI-OFL.txt"))


if __name__ == "__main__":
    main()
