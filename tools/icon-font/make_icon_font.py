#!/usr/bin/python3
"""Draws Paneloom's six window and tab-strip glyphs as outlines and writes them as a small WOFF font.

The interface asks for these code points in the Segoe icon fonts first; on machines without them this
font draws the same six symbols. Run it again after changing a glyph:

    /usr/bin/python3 tools/icon-font/make_icon_font.py

It needs fontTools (Debian: python3-fonttools). The output is byte-for-byte reproducible.
"""
import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

UNITS_PER_EM = 1000
ASCENT = 800
DESCENT = -200
ADVANCE = 1000
# Glyphs are centred on the middle of the line box, so a flex-centred button centres them too.
CX = ADVANCE / 2
CY = (ASCENT + DESCENT) / 2
HALF = 460  # half the width of a glyph's box
STROKE = 100  # one pixel at the 10 px size the window buttons use
# 1904-01-01 based seconds, fixed so that the output does not change from run to run.
TIMESTAMP = 3_786_825_600

OUTPUT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "src", "styles", "fonts", "paneloom-icons.woff"
)


def signed_area(contour):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(contour, contour[1:] + contour[:1])) / 2


def oriented(contour, outer):
    """TrueType fills clockwise contours and cuts holes with counter-clockwise ones."""
    clockwise = signed_area(contour) < 0
    return contour if clockwise == outer else contour[::-1]


def rectangle(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def frame(x0, y0, x1, y1, width):
    """An outlined rectangle: the outer edge and the hole inside it."""
    return [
        oriented(rectangle(x0, y0, x1, y1), outer=True),
        oriented(rectangle(x0 + width, y0 + width, x1 - width, y1 - width), outer=False),
    ]


def stroke_polyline(points, width):
    """The outline of an open polyline stroked with butt caps and mitred joins."""
    h = width / 2

    def normal(p, q):
        dx, dy = q[0] - p[0], q[1] - p[1]
        length = math.hypot(dx, dy)
        return (-dy / length, dx / length)

    normals = [normal(p, q) for p, q in zip(points, points[1:])]

    def offset(side):
        out = [(points[0][0] + side * h * normals[0][0], points[0][1] + side * h * normals[0][1])]
        for i in range(1, len(points) - 1):
            n1, n2 = normals[i - 1], normals[i]
            mx, my = n1[0] + n2[0], n1[1] + n2[1]
            m = math.hypot(mx, my)
            mx, my = mx / m, my / m
            reach = h / (mx * n1[0] + my * n1[1])
            out.append((points[i][0] + side * reach * mx, points[i][1] + side * reach * my))
        last = normals[-1]
        out.append((points[-1][0] + side * h * last[0], points[-1][1] + side * h * last[1]))
        return out

    return [oriented(offset(1) + offset(-1)[::-1], outer=True)]


def cross(arm, width):
    """A plus sign as one outline, so no two contours overlap."""
    h = width / 2
    pts = [
        (-h, arm), (h, arm), (h, h), (arm, h), (arm, -h), (h, -h),
        (h, -arm), (-h, -arm), (-h, -h), (-arm, -h), (-arm, h), (-h, h),
    ]
    return [oriented([(CX + x, CY + y) for x, y in pts], outer=True)]


def saltire(reach, width):
    """An X as one outline: four diagonal arms of the given reach from the centre."""
    h = width / 2
    d = h / math.sqrt(2)
    notch = h * math.sqrt(2)
    pts = []
    # Going round: the notch above the centre, then each arm's two end corners and the next notch.
    for sx, sy, nx, ny in ((1, 1, 1, 0), (1, -1, 0, -1), (-1, -1, -1, 0), (-1, 1, 0, 1)):
        if not pts:
            pts.append((0, notch))
        pts.append((sx * reach - sy * d, sy * reach + sx * d))
        pts.append((sx * reach + sy * d, sy * reach - sx * d))
        if (nx, ny) != (0, 1):
            pts.append((nx * notch, ny * notch))
    return [oriented([(CX + x, CY + y) for x, y in pts], outer=True)]


def close_glyph():
    return saltire(HALF - STROKE / 2 / math.sqrt(2), STROKE)


def plus_glyph():
    return cross(HALF, STROKE)


def chevron_down_glyph():
    w = HALF
    return stroke_polyline([(CX - w, CY + w / 2), (CX, CY - w / 2), (CX + w, CY + w / 2)], STROKE * 1.1)


def minimise_glyph():
    return [oriented(rectangle(CX - HALF, CY - STROKE / 2, CX + HALF, CY + STROKE / 2), outer=True)]


def maximise_glyph():
    return frame(CX - HALF, CY - HALF, CX + HALF, CY + HALF, STROKE)


def restore_glyph():
    left, bottom, right, top = CX - HALF, CY - HALF, CX + HALF, CY + HALF
    shift = 180
    front = frame(left, bottom, right - shift, top - shift, STROKE)
    h = STROKE / 2
    # The window behind shows only above and right of the front one.
    back = stroke_polyline(
        [
            (left + shift + h, top - shift),
            (left + shift + h, top - h),
            (right - h, top - h),
            (right - h, bottom + shift + h),
            (right - shift, bottom + shift + h),
        ],
        STROKE,
    )
    return front + back


GLYPHS = {
    0xE8BB: close_glyph,
    0xE710: plus_glyph,
    0xE70D: chevron_down_glyph,
    0xE921: minimise_glyph,
    0xE922: maximise_glyph,
    0xE923: restore_glyph,
}


def draw(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo(tuple(round(v) for v in contour[0]))
        for point in contour[1:]:
            pen.lineTo(tuple(round(v) for v in point))
        pen.closePath()
    return pen.glyph()


def build():
    names = [".notdef"] + [f"uni{code:04X}" for code in GLYPHS]
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (ADVANCE, 0)}
    for code, make in GLYPHS.items():
        contours = make()
        name = f"uni{code:04X}"
        glyphs[name] = draw(contours)
        metrics[name] = (ADVANCE, round(min(x for c in contours for x, _ in c)))

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({code: f"uni{code:04X}" for code in GLYPHS})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT, lineGap=0)
    fb.setupHead(unitsPerEm=UNITS_PER_EM, created=TIMESTAMP, modified=TIMESTAMP, fontRevision=1.0)
    fb.setupNameTable(
        {
            "familyName": "Paneloom Icons",
            "styleName": "Regular",
            "uniqueFontIdentifier": "Paneloom Icons Regular 1.000",
            "fullName": "Paneloom Icons Regular",
            "psName": "PaneloomIcons-Regular",
            "version": "Version 1.000",
            "copyright": "Paneloom's own artwork",
        }
    )
    fb.setupOS2(
        usWeightClass=400,
        fsType=0,
        sTypoAscender=ASCENT,
        sTypoDescender=DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=-DESCENT,
        achVendID="PNLM",
        ulUnicodeRange2=1 << (60 - 32),  # Private Use Area
    )
    fb.setupPost()
    fb.font.flavor = "woff"
    return fb.font


def check(path):
    """Reads the written font back: exactly the six code points, each drawn with at least one outline."""
    font = TTFont(path)
    cmap = font.getBestCmap()
    if sorted(cmap) != sorted(GLYPHS):
        sys.exit(f"unexpected code points: {sorted(hex(c) for c in cmap)}")
    glyf = font["glyf"]
    for code, name in cmap.items():
        if glyf[name].numberOfContours < 1:
            sys.exit(f"U+{code:04X} has no outline")


def main():
    path = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else OUTPUT)
    build().save(path)
    check(path)
    print(f"{path}: {os.path.getsize(path)} bytes, {len(GLYPHS)} glyphs")


if __name__ == "__main__":
    main()
