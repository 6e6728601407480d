"""One corpus file drawn by sldtool as the player would show it alone on a
slide: wrapped into a one-slide show (a manifest and `sldtool pack`),
its natural size read back with `sldtool info --json`, and the slide
rendered at that size with the picture in its top-left corner, so the slide
is the picture (a clip: its opening picture, where the player puts its
panel)."""

import json
import os
import re
import struct
import subprocess

TIMEOUT = 120  # seconds for one sldtool call; longer counts as a hang
MAX_SIDE = 4096  # a larger picture is drawn shrunk to fit, as on a smaller slide

# A white 1 x 1 background tiled over the slide, so nothing but the picture
# shows (without one the slide gets a black line along its top and left).
WHITE_BMP = (b"BM" + struct.pack("<IHHI", 58, 0, 0, 54) +  # file header: size, reserved, pixel offset
             struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 0, 0, 0, 0) +  # 1 x 1, 24 bits, 4 bytes
             b"\xff\xff\xff\x00")  # one white pixel, its row padded to 4 bytes


class Refused(Exception):
    """sldtool exit status 1: the file is refused with a message."""


class Failed(Exception):
    """sldtool crashed, hung or exited with another status."""


def sldtool(tool, args):
    try:
        p = subprocess.run([tool] + args, capture_output=True, text=True, timeout=TIMEOUT,
                           env=dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen")))
    except subprocess.TimeoutExpired:
        raise Failed(f"{args[0]}: no answer in {TIMEOUT} s")
    message = " / ".join(line for line in p.stderr.splitlines()
                         if line.strip() and not line.startswith("QStandardPaths:"))[:400]
    if p.returncode == 1:
        raise Refused(f"{args[0]}: {message}")
    if p.returncode != 0:
        raise Failed(f"{args[0]}: exit status {p.returncode}: {message}")
    return p.stdout


def twips(rtf, word, default):
    m = re.search(rb"\\" + word.encode() + rb"(-?\d+)", rtf)
    return int(m.group(1)) if m else default


def rtf_geometry(path, refs_dir, rel):
    """Page and margins in 96-dpi pixels: LibreOffice's own page layout where
    corpus.sh --references recorded it, else the document's \\paperw ...
    \\margb with the defaults a reader takes when the document names none."""
    recorded = os.path.join(refs_dir, rel + ".page.json")
    if os.path.exists(recorded):
        with open(recorded) as f:
            return json.load(f)
    with open(path, "rb") as f:
        head = f.read(65536)
    px = lambda t: round(t / 15)  # 1440 twips an inch, 96 pixels an inch
    return {"width": px(twips(head, "paperw", 12240)), "height": px(twips(head, "paperh", 15840)),
            "left": px(twips(head, "margl", 1800)), "right": px(twips(head, "margr", 1800)),
            "top": px(twips(head, "margt", 1440)), "bottom": px(twips(head, "margb", 1440))}


def clip_size(path):
    """The clip's picture size as ffprobe reads it; where it reads none, the
    clip is still tried, on a slide of the size the clips are made at."""
    try:
        out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height", "-of", "csv=p=0", path], capture_output=True, text=True).stdout
    except OSError:
        out = ""
    w, _, h = out.strip().partition(",")
    return (int(w), int(h)) if w.isdigit() and h.isdigit() else (320, 240)


def manifest_for(case, work, refs_dir):
    """The one-slide manifest and the render size (None: the picture's)."""
    # Tiled from the top-left corner on a slide of its size, a picture is
    # drawn once at its natural size, pixel for pixel (fitted, an odd width
    # or height would lose a pixel to the player's centring).
    item = {"type": case.kind, "file": os.path.relpath(case.path, work), "flags": ["tile_horz", "tile_vert"]}
    frames = [{"name": "GRAPHIC"}]
    size = None
    if case.kind == "rtf":
        g = rtf_geometry(case.path, refs_dir, case.rel)
        # The text frame is the page's text area, in pixels (thousandths).
        frames.append({"name": "TEXT", "units": ["horz_pixels", "vert_pixels"],
                       "rect": [1000 * g["left"], 1000 * g["top"], 1000 * (g["width"] - g["right"]),
                                1000 * (g["height"] - g["bottom"])]})
        item = {"type": "rtf", "file": item["file"], "frame": "TEXT"}
        size = (g["width"], g["height"])
    elif case.kind == "clip":
        size = clip_size(case.path)
        item["flags"] = ["align_left", "align_top", "auto_play"]
    return {"background": "white.bmp", "frames": frames, "slides": [{"items": [item]}]}, size


def picture_size(tool, show):
    info = json.loads(sldtool(tool, ["info", show, "--json"]))
    for record in info["parts"][1]["records"]:
        if "width" in record:
            return record["width"], record["height"]
    raise Failed("info lists no picture on the slide")


def draw(tool, case, work, refs_dir):
    """Renders the case to work/ours.png; returns the picture's natural size."""
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "white.bmp"), "wb") as f:
        f.write(WHITE_BMP)
    manifest, size = manifest_for(case, work, refs_dir)
    with open(os.path.join(work, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
    show = os.path.join(work, "show.sld")
    sldtool(tool, ["pack", os.path.join(work, "manifest.json"), "-o", show, "--allow-outside"])
    natural = size or picture_size(tool, show)
    scale = min(1.0, MAX_SIDE / max(natural[0], natural[1], 1))
    if scale < 1 and case.kind in ("bitmap", "metafile"):
        # Tiled, a picture larger than the slide would show only its
        # top-left corner: fitted from the top-left corner instead, it is
        # shrunk into the slide whole.
        item = manifest["slides"][0]["items"][0]
        item["flags"] = ["align_left", "align_top"]
        with open(os.path.join(work, "manifest.json"), "w") as f:
            json.dump(manifest, f, indent=1)
        sldtool(tool, ["pack", os.path.join(work, "manifest.json"), "-o", show, "--allow-outside"])
    render = [max(1, round(natural[0] * scale)), max(1, round(natural[1] * scale))]
    args = ["render", show, "--slide", "1", "--size", f"{render[0]}x{render[1]}", "-o",
            os.path.join(work, "ours.png")]
    if case.kind == "clip":
        args.append("--clip-frame")
    sldtool(tool, args)
    return natural
