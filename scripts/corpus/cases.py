"""The files of the corpus, each with its kind, its row in the summary and
the reference pictures that count as a right drawing of it."""

import os
import re
from dataclasses import dataclass, field

KINDS = {".bmp": "bitmap", ".dib": "bitmap", ".wmf": "metafile", ".emf": "metafile", ".rtf": "rtf",
         ".avi": "clip"}


@dataclass
class Case:
    kind: str  # bitmap, metafile, rtf or clip
    group: str  # the summary row: the file's folder, relative to the corpus
    rel: str  # the file relative to the corpus (or "clips/NAME.avi")
    path: str  # the file itself
    refs: list = field(default_factory=list)  # pictures any one of which is right

    @property
    def slug(self):
        return re.sub(r"[^A-Za-z0-9._-]+", "_", self.rel)


def bmpsuite_references(html_dir):
    """{image path relative to the suite: [reference PNGs]} from the suite's
    bmpsuite.html, whose third column shows the correct display (several
    pictures where the suite allows several)."""
    page = os.path.join(html_dir, "bmpsuite.html")
    if not os.path.exists(page):
        return None
    refs = {}
    with open(page, encoding="utf-8") as f:
        text = f.read()
    for row in re.findall(r"<tr>(.*?)</tr>", text, re.S):
        cells = re.findall(r"<td[^>]*>(.*?)</td>", row, re.S)
        if len(cells) >= 3:
            refs[cells[0].strip()] = [os.path.join(html_dir, src)
                                      for src in re.findall(r'<img src="([^"]+)"', cells[2])]
    return refs


def bitmap_references(path):
    """References of a bitmap in a g/, q/, b/ folder beside an html/ one:
    the suite page's, else the PNG of the same name."""
    folder = os.path.dirname(path)
    html = os.path.join(os.path.dirname(folder), "html")
    if not os.path.isdir(html):
        return []
    key = os.path.basename(folder) + "/" + os.path.basename(path)
    mapping = bitmap_references.cache.get(html)
    if mapping is None:
        mapping = bmpsuite_references(html) or {}
        bitmap_references.cache[html] = mapping
    if mapping:
        return [p for p in mapping.get(key, []) if os.path.exists(p)]
    png = os.path.join(html, os.path.splitext(os.path.basename(path))[0] + ".png")
    return [png] if os.path.exists(png) else []


bitmap_references.cache = {}


def made_reference(refs_dir, rel):
    """A reference made by corpus.sh --references (LibreOffice or ffmpeg)."""
    png = os.path.join(refs_dir, rel + ".png")
    return [png] if os.path.exists(png) else []


def find_cases(corpus, clips_dir, refs_dir, only=None):
    cases = []
    for top in ("bmp", "metafiles", "rtf"):
        root = os.path.join(corpus, top)
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                kind = KINDS.get(os.path.splitext(name)[1].lower())
                if kind is None or kind == "clip":
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, corpus)
                refs = bitmap_references(path) if kind == "bitmap" else made_reference(refs_dir, rel)
                cases.append(Case(kind, os.path.dirname(rel), rel, path, refs))
    if clips_dir and os.path.isdir(clips_dir):
        for name in sorted(os.listdir(clips_dir)):
            if name.lower().endswith(".avi"):
                rel = "clips/" + name
                cases.append(Case("clip", "clips", rel, os.path.join(clips_dir, name),
                                  made_reference(refs_dir, rel)))
    if only:
        cases = [c for c in cases if any(o in c.rel for o in only)]
    return cases
