#!/usr/bin/env python3
"""Tells a visibly wrong picture from one that differs by anti-aliasing,
font hinting or colour rounding only.

The measure, for our picture A and the reference R:

1. Size check: A's natural size (the size our renderer gives the picture)
   must be within max(2 px, 3 %) of R's on each axis, else the picture is
   drawn wrong whatever its pixels are (a metafile drawn at twice its size
   is wrong even if it scales down to the reference). Where the reference
   was shrunk to fit a page (LibreOffice does that to a large metafile),
   the ratio of the sides must agree within 3 %.
2. Both are flattened on white (the slide's background; a bitmap's
   reference with transparency is also tried with its colours taken as
   they are, as the player draws a bitmap opaque), A is scaled to R's size,
   and both are scaled down by one factor until the longer side is at most
   PROFILE.side pixels.
3. Both are blurred with a Gaussian of PROFILE.sigma pixels, which turns a
   one-pixel shift of an edge, or aliased against anti-aliased edges, into
   a small difference spread over a few pixels.
4. For text only (PROFILE.shift), A is moved so that what it draws starts
   where R's does, by at most that share of the longer side: a page whose
   text sits a few pixels lower is not wrong, its lines broken elsewhere
   are.
5. A pixel differs when its largest channel difference exceeds
   PROFILE.threshold (of 255); a pixel is drawn when either picture has a
   channel darker than white by more than that.
6. The picture is drawn right when the differing pixels are at most
   PROFILE.share of the drawn ones (so a missing line on a mostly blank
   page counts as much as on a full one), else drawn wrong.

The profiles, one per kind of file:

  bitmap    side 1024, sigma 0,   threshold 24, share 0.5 %
            (decoding is exact: only 5- and 6-bit channel rounding is
            forgiven, and no blur hides a wrong row)
  clip      side 1024, sigma 0.5, threshold 32, share 1 %
            (the same codecs as the reference's ffmpeg decodes)
  metafile  side 512,  sigma 1.5, threshold 64, share 5 %
            (drawn by another engine: anti-aliasing and line widths differ
            by a pixel; a missing shape, a wrong colour or fill stays
            above 5 %)
  rtf       side 1024, sigma 1.5, threshold 64, share 10 %, shift 2 %
            (another engine and other font hinting; another font, another
            size or a line broken elsewhere differs in most of the text)

Calibrated on the corpus by eye: e.g. a line drawing of a van drawn aliased
here and anti-aliased by LibreOffice differs in 1.2 % of its drawn pixels,
a chart missing two letters and a gradient square in 7 %, a page of the
same text in the same font after alignment in under 0.1 %, the same page
in another font in 74 %.

Decoding and scaling go through ImageMagick's convert (any format in, PPM
out); the counting is done here. The difference picture is the reference
in pale grey with the differing pixels red.
"""

import json
import os
import subprocess
import sys
import zlib
import struct
from dataclasses import dataclass


@dataclass(frozen=True)
class Profile:
    side: int
    sigma: float
    threshold: int
    share: float
    shift: float = 0.0  # alignment allowed, as a share of the longer side


PROFILES = {
    "bitmap": Profile(side=1024, sigma=0.0, threshold=24, share=0.005),
    "clip": Profile(side=1024, sigma=0.5, threshold=32, share=0.01),
    "metafile": Profile(side=512, sigma=1.5, threshold=64, share=0.05),
    "rtf": Profile(side=1024, sigma=1.5, threshold=64, share=0.10, shift=0.02),
}

# ImageMagick's convert; CORPUS_CONVERT names another.
CONVERT = os.environ.get("CORPUS_CONVERT") or ("/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert")


def size_of(path):
    """(width, height) of an image file, through ImageMagick's identify."""
    out = subprocess.run(["identify", "-format", "%w %h\n", path + "[0]"], check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def sizes_agree(ours, ref, aspect_only=False):
    """Step 1: each axis within max(2 px, 3 %) of the reference's; for a
    reference shrunk to fit a page, the ratio of the sides within 3 %."""
    if aspect_only:
        return ours[1] > 0 and ref[1] > 0 and abs(ours[0] / ours[1] - ref[0] / ref[1]) <= 0.03 * ref[0] / ref[1]
    return all(abs(a - r) <= max(2, 0.03 * r) for a, r in zip(ours, ref))


def has_alpha(path):
    out = subprocess.run(["identify", "-format", "%A", path + "[0]"], capture_output=True, text=True).stdout
    return out.strip().lower() not in ("false", "undefined", "")


def read_ppm(data):
    """(width, height, bytes) of a binary PPM (P6, maxval 255)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit PPM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * w * h]
    if len(pixels) != 3 * w * h:
        raise ValueError("short PPM")
    return w, h, pixels


def normalised(path, size, profile, opaque=False):
    """Steps 2 and 3: flattened on white (with `opaque`, its colours taken
    as they are, transparency ignored), at `size`, scaled down, blurred."""
    w, h = size
    scale = min(1.0, profile.side / max(w, h))
    sw, sh = max(1, round(w * scale)), max(1, round(h * scale))
    flatten = [] if opaque else ["-background", "white", "-alpha", "remove"]
    args = [CONVERT, path + "[0]"] + flatten + ["-alpha", "off", "-colorspace", "sRGB", "-type", "TrueColor"]
    if (w, h) != size_of(path):
        args += ["-resize", f"{w}x{h}!"]
    if (sw, sh) != (w, h):
        args += ["-resize", f"{sw}x{sh}!"]
    if profile.sigma > 0:
        args += ["-gaussian-blur", f"0x{profile.sigma}"]
    args += ["-depth", "8", "ppm:-"]
    return read_ppm(subprocess.run(args, check=True, capture_output=True).stdout)


def write_png(path, w, h, rgb):
    """A plain 8-bit RGB PNG of the given pixel bytes."""
    rows = b"".join(b"\0" + rgb[y * 3 * w:(y + 1) * 3 * w] for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def count_differing(a, b, threshold):
    """Steps 5 and 6: differing pixels, drawn pixels (not white in either
    picture, by the same threshold) and the difference picture's bytes."""
    n = len(a) // 3
    diff = bytearray(3 * n)
    differing = 0
    drawn = 0
    limit = 255 - threshold
    for i in range(0, 3 * n, 3):
        if min(a[i], a[i + 1], a[i + 2], b[i], b[i + 1], b[i + 2]) < limit:
            drawn += 1
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        if d > threshold:
            differing += 1
            diff[i] = 255
        else:
            grey = 160 + (b[i] + b[i + 1] + b[i + 2]) // 8  # the reference, faded
            diff[i] = diff[i + 1] = diff[i + 2] = grey
    return differing, drawn, bytes(diff)


def drawn_corner(w, h, px, limit):
    """The top-left corner of the box around the pixels not white (any
    channel below `limit`), or None for a blank picture."""
    rows = [y for y in range(h) if min(px[3 * w * y:3 * w * (y + 1)], default=255) < limit]
    if not rows:
        return None
    left = w
    for y in range(rows[0], rows[-1] + 1):
        row = px[3 * w * y:3 * w * (y + 1)]
        for x in range(min(left, w)):
            if min(row[3 * x:3 * x + 3]) < limit:
                left = x
                break
    return left, rows[0]


def shifted(w, h, px, dx, dy):
    """The picture moved by (dx, dy), white coming in at the edges."""
    if dx == 0 and dy == 0:
        return px
    blank = b"\xff" * (3 * w)
    out = []
    for y in range(h):
        sy = y - dy
        if not 0 <= sy < h:
            out.append(blank)
            continue
        row = px[3 * w * sy:3 * w * (sy + 1)]
        if dx > 0:
            row = b"\xff" * (3 * dx) + row[:3 * (w - dx)]
        elif dx < 0:
            row = row[3 * -dx:] + b"\xff" * (3 * -dx)
        out.append(row)
    return b"".join(out)


def aligned(w, h, a, b, profile):
    """Step 4: ours moved so that what it draws starts where the
    reference's does, when that is within the profile's shift."""
    reach = round(profile.shift * max(w, h))
    if reach == 0:
        return a, (0, 0)
    limit = 255 - profile.threshold
    ca, cb = drawn_corner(w, h, a, limit), drawn_corner(w, h, b, limit)
    if ca is None or cb is None:
        return a, (0, 0)
    dx, dy = cb[0] - ca[0], cb[1] - ca[1]
    if abs(dx) > reach or abs(dy) > reach:
        return a, (0, 0)
    return shifted(w, h, a, dx, dy), (dx, dy)


def measure(ours, ref, kind, natural=None, diff_png=None, opaque_ref=False, ref_fitted=False):
    """The verdict on `ours` against `ref` as a dict: right (bool), share,
    size_ok, sizes. `natural` is our picture's natural size when it differs
    from the size of the file `ours` (a picture shrunk to fit);
    `opaque_ref` takes the reference's colours without its transparency
    (a bitmap is drawn opaque); `ref_fitted` says the reference was shrunk
    to fit a page, so only the ratio of its sides is checked."""
    profile = PROFILES[kind]
    ref_size = size_of(ref)
    our_size = tuple(natural) if natural else size_of(ours)
    size_ok = sizes_agree(our_size, ref_size, ref_fitted)
    w, h, a = normalised(ours, ref_size, profile)
    _, _, b = normalised(ref, ref_size, profile, opaque_ref)
    a, moved = aligned(w, h, a, b, profile)
    differing, drawn, diff = count_differing(a, b, profile.threshold)
    share = differing / max(drawn, 1)
    if diff_png:
        write_png(diff_png, w, h, diff)
    return {"right": size_ok and share <= profile.share, "share": round(share, 5), "size_ok": size_ok,
            "ours_size": list(our_size), "ref_size": list(ref_size), "moved": list(moved)}


def main(argv):
    if len(argv) not in (4, 5):
        print("usage: measure.py KIND OURS.png REF.png [DIFF.png]\n"
              "prints the verdict as JSON; exit status 0 drawn right, 3 drawn wrong", file=sys.stderr)
        return 2
    kind, ours, ref = argv[1:4]
    if kind not in PROFILES:
        print(f"measure.py: KIND is one of {', '.join(PROFILES)}", file=sys.stderr)
        return 2
    verdict = measure(ours, ref, kind, diff_png=argv[4] if len(argv) == 5 else None)
    print(json.dumps(verdict))
    return 0 if verdict["right"] else 3


if __name__ == "__main__":
    sys.exit(main(sys.argv))
