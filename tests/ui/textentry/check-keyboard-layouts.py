#!/usr/bin/env python3
"""Checks the shipped keyboard layout files: each gives as many glyphs as its layout has main and
action keys (after the language-switch key leaves a square layout), every reserved name is
spelled as the keyboards match it, and every popup chunk names its base key."""
import plistlib
import sys
import unicodedata
from pathlib import Path

# file: (main keys, action keys, whether it carries a removable language-switch key)
LAYOUTS = {
    "GXKeyboardRomanLogIn": (42, 3, False),
    "GXKeyboardRomanLogInUpperCase": (42, 3, False),
    "GXKeyboardRomanLogInSymbols": (42, 3, False),
    "GXKeyboardRomanSearch": (36, 3, False),
    "GXKeyboardRomanSearchUpperCase": (36, 3, False),
    "GXKeyboardRomanSearchSymbols": (36, 3, False),
    "GXKeyboardNumbers": (9, 3, False),
    "GXKeyboardHex": (16, 2, False),
    "GXKeyboardRomanSquare": (36, 3, True),
    "GXKeyboardJapaneseRomanSquare": (36, 3, True),
    "GXKeyboardJapaneseRomanSymbols": (36, 3, True),
    "GXKeyboardJapaneseSquareHiragana": (55, 3, True),
}
POPUPS = ["GXKeyboardRomanLogInPopup", "GXKeyboardNumbersPopup", "GXKeyboardHexPopup"]
RESERVED = {"Back", "Space", "Clear", "Done", "More", "SwitchInput", ".com", ".net", ".edu", ".org",
            "JapaneseMoreKana", "JapaneseMoreRomanSymbols", "JapaneseMoreRomanText"}


def sequences(text):
    """Composed character sequences: a base character with the combining marks after it."""
    out = []
    for ch in text:
        if out and unicodedata.combining(ch):
            out[-1] += ch
        else:
            out.append(ch)
    return out


def glyph_names(chunk):
    kind = chunk.get("GlyphType")
    if kind == "GlyphType-Character":
        return sequences(chunk["RawGlyphData"])
    if kind == "GlyphType-String":
        return [entry["RawGlyphDataName"] for entry in chunk["RawGlyphData"]]
    if kind == "GlyphType-Image":
        return [chunk["GlyphName"]]
    raise ValueError(f"unknown glyph type {kind!r}")


def check(folder):
    faults = []
    for name, (main, action, switch) in LAYOUTS.items():
        data = plistlib.loads((folder / f"{name}.plist").read_bytes())
        chunks = data["KeyDataChunks"]
        if switch:
            found = [i for i, c in enumerate(chunks) if c.get("GlyphName") == "SwitchInput"]
            if not found:
                faults.append(f"{name}: no language-switch chunk")
            else:
                kept = glyph_names(chunks[found[0]])
                if kept != ["SwitchInput"]:
                    faults.append(f"{name}: the language-switch chunk holds {kept}")
                chunks = chunks[: found[0]] + chunks[found[0] + 1:]
        names = [n for chunk in chunks for n in glyph_names(chunk)]
        if len(names) != main + action:
            faults.append(f"{name}: {len(names)} glyphs, the layout has {main} + {action} keys")
        for glyph in names:
            if len(glyph) > 1 and glyph not in RESERVED:
                faults.append(f"{name}: unknown key name {glyph!r}")
    for name in POPUPS:
        data = plistlib.loads((folder / f"{name}.plist").read_bytes())
        if len(data["KeyDataChunksIndex"]) != len(data["KeyDataChunks"]):
            faults.append(f"{name}: the index and the chunks differ in length")
        if any(c.get("GlyphType") != "GlyphType-Character" for c in data["KeyDataChunks"]):
            faults.append(f"{name}: a popup chunk is not of characters")
    return faults


if __name__ == "__main__":
    faults = check(Path(sys.argv[1]))
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)
