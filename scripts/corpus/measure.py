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
   they are, as the player draws a bitmap opaque), A is scaled to R's size, and both are scaled down by one factor until the longer side is at
   most PROFILE.side pixels (a page of text is judged at about half size, so
   a glyph one pixel off does not count).
3. Both are blurred with a Gaussian of PROFILE.sigma pixels, which turns a
   one-pixel shift of an edge into a small difference spread over a few
   pixels.
4. A pixel differs when its largest channel difference exceeds
   PROFILE.threshold (of 255).
5. The picture is drawn right when the share of differing pixels is at most
   PROFILE.share, else drawn wrong.

The profiles, one per kind of file:

  bitmap    side 1024, sigma 0,   threshold 24, share 0.5 %
            (decoding is exact: only 5- and 6-bit channel rounding is
            forgiven, and no blur hides a wrong row)
  clip      side 1024, sigma 0.5, threshold 32, share 1 %
            (the same decoder as the reference's ffmpeg, or a close one)
  metafile  side 512,  sigma 1,   threshold 64, share 2 %
  rtf       side 512,  sigma 1.5, threshold 64, share 2 %
            (drawn by another engine: anti-aliasing differs everywhere,
            fonts are hinted differently; a missing shape, a wrong colour,
            a line of text broken elsewhere or a picture at the wrong place
            stays well above 2 %)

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


PROFILES = {
    "bitmap": Profile(side=1024, sigma=0.0, threshold=24, share=0.005),
    "clip": Profile(side=1024, sigma=0.5, threshold=32, share=0.01),
    "metafile": Profile(side=512, sigma=1.0, threshold=64, share=0.02),
    "rtf": Profile(side=512, sigma=1.5, threshold=64, share=0.02),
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
    """Steps 4 and 5: differing pixels, and the difference picture's bytes."""
    n = len(a) // 3
    diff = bytearray(3 * n)
    differing = 0
    for i in range(0, 3 * n, 3):
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        if d > threshold:
            differing += 1
            diff[i] = 255
        else:
            grey = 160 + (b[i] + b[i + 1] + b[i + 2]) // 8  # the reference, faded
            diff[i] = diff[i + 1] = diff[i + 2] = grey
    return differing, bytes(diff)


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
    differing, diff = count_differing(a, b, profile.threshold)
    share = differing / (w * h)
    if diff_png:
        write_png(diff_png, w, h, diff)
    return {"right": size_ok and share <= profile.share, "share": round(share, 5), "size_ok": size_ok,
            "ours_size": list(our_size), "ref_size": list(ref_size)}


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
