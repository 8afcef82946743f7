# Prints the text of a PDF made by cups-filters' texttopdf: each page's lines from the top,
# pages apart by a form feed. texttopdf writes its text as glyph numbers of an embedded
# TrueType font without a ToUnicode map, so each glyph is read back through the font's own
# character map (fontTools). Enough PDF for that filter's output: numbered objects, Flate
# streams, pages drawn through form XObjects or their own contents.
import io
import re
import sys
import zlib

from fontTools.ttLib import TTFont

data = open(sys.argv[1], "rb").read()  # a PJL header before the PDF is passed over
objects = {int(m.group(1)): m.group(2)
           for m in re.finditer(rb"(\d+) 0 obj(.*?)endobj", data, re.S)}


def stream(number):
    head, raw = objects[number].split(b"stream", 1)
    raw = raw.lstrip(b"\r\n")
    return zlib.decompressobj().decompress(raw) if b"/FlateDecode" in head else raw


def reference(text, key):
    match = re.search(rb"/" + key + rb"\s+(\d+) 0 R", text)
    return int(match.group(1)) if match else None


font_file = next(n for n in (reference(b, b"FontFile2") for b in objects.values()) if n)
font = TTFont(io.BytesIO(stream(font_file)))
glyph_order = font.getGlyphOrder()
char_of_glyph = {}
for code, name in sorted(font.getBestCmap().items()):
    char_of_glyph.setdefault(name, chr(code))


def decode(hex_text):
    hex_text = re.sub(rb"\s", b"", hex_text)
    return "".join(char_of_glyph.get(glyph_order[int(hex_text[i:i + 4], 16)], "\ufffd")
                   for i in range(0, len(hex_text), 4))


def lines_of(content, resources):
    """(y, text) of each text object drawn by `content`, its form XObjects included."""
    lines = []
    for name in re.findall(rb"/(\w+)\s+Do", content):
        number = reference(resources, name)
        if number is not None:
            lines += lines_of(stream(number), objects[number])
    for block in re.findall(rb"\bBT\b(.*?)\bET\b", content, re.S):
        y = float(re.search(rb"[-\d.]+\s+([-\d.]+)\s+Td", block).group(1))
        text = "".join(decode(h) for h in re.findall(rb"<([0-9A-Fa-f\s]*)>\s*Tj", block))
        lines.append((y, text))
    return lines


catalog = next(b for b in objects.values() if re.search(rb"/Type\s*/Catalog", b))
pages = objects[reference(catalog, b"Pages")]
kids = [int(n) for n in re.findall(rb"(\d+) 0 R", re.search(rb"/Kids\s*\[(.*?)\]", pages, re.S).group(1))]
texts = []
for kid in kids:
    page = objects[kid]
    lines = lines_of(stream(reference(page, b"Contents")), page)
    texts.append("".join(text + "\n" for _, text in sorted(lines, key=lambda line: -line[0])))
sys.stdout.write("\f".join(texts))
