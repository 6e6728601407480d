#!/usr/bin/env python3
"""What LibreOffice made of a corpus file, read from its ODF export, in
96-dpi pixels, printed as JSON:

  office_geometry.py page DOC.odt   the first page's size and margins, as
                                    LibreOffice laid out an imported RTF
                                    document (the page layout of the master
                                    page the first paragraph asks for, else
                                    of "Standard")
  office_geometry.py frame DOC.odg  the rectangle in which LibreOffice placed
                                    an opened metafile on its page (its PNG
                                    export is the whole page), and whether
                                    it shrank the picture to fit the page
"""

import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
      "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
UNITS = {"cm": 96 / 2.54, "mm": 96 / 25.4, "in": 96.0, "pt": 96 / 72, "pc": 16.0, "px": 1.0}


def pixels(length):
    m = re.fullmatch(r"(-?[\d.]+)([a-z]+)", length or "0cm")
    return round(float(m.group(1)) * UNITS[m.group(2)]) if m else 0


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


def first_master(content, styles):
    """The master page named by the first paragraph's style, if any."""
    masters = {}
    for root in (styles, content):
        for s in root.iter(q("style:style")):
            if s.get(q("style:master-page-name")):
                masters[s.get(q("style:name"))] = s.get(q("style:master-page-name"))
    body = content.find("office:body/office:text", NS)
    for el in body.iter() if body is not None else []:
        if el.tag in (q("text:p"), q("text:h")):
            return masters.get(el.get(q("text:style-name")))
    return None


def page_layout(styles, name):
    for layout in styles.iter(q("style:page-layout")):
        if layout.get(q("style:name")) == name:
            return layout.find("style:page-layout-properties", NS)
    return None


def page(content, styles):
    master_name = first_master(content, styles) or "Standard"
    layout_name = None
    for m in styles.iter(q("style:master-page")):
        if m.get(q("style:name")) == master_name:
            layout_name = m.get(q("style:page-layout-name"))
    p = page_layout(styles, layout_name)
    if p is None:
        raise ValueError(f"no page layout for master page {master_name}")
    return {k: pixels(p.get(q("fo:" + a))) for k, a in
            (("width", "page-width"), ("height", "page-height"), ("left", "margin-left"),
             ("right", "margin-right"), ("top", "margin-top"), ("bottom", "margin-bottom"))}


def frame(content, styles):
    shape = content.find(".//draw:frame", {"draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"})
    if shape is None:
        raise ValueError("no picture frame on the page")
    svg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
    box = {k: pixels(shape.get("{%s}%s" % (svg, a))) for k, a in
           (("x", "x"), ("y", "y"), ("width", "width"), ("height", "height"))}
    p = None
    for layout in styles.iter(q("style:page-layout")):
        p = layout.find("style:page-layout-properties", NS)
        break
    if p is not None:
        room_w = pixels(p.get(q("fo:page-width"))) - pixels(p.get(q("fo:margin-left"))) - \
            pixels(p.get(q("fo:margin-right")))
        room_h = pixels(p.get(q("fo:page-height"))) - pixels(p.get(q("fo:margin-top"))) - \
            pixels(p.get(q("fo:margin-bottom")))
        box["fitted"] = box["width"] >= room_w - 1 or box["height"] >= room_h - 1
    return box


def main(argv):
    if len(argv) != 3 or argv[1] not in ("page", "frame"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        with zipfile.ZipFile(argv[2]) as z:
            styles = ET.fromstring(z.read("styles.xml"))
            content = ET.fromstring(z.read("content.xml"))
        print(json.dumps((page if argv[1] == "page" else frame)(content, styles)))
    except (ValueError, KeyError, OSError, zipfile.BadZipFile, ET.ParseError) as e:
        print(f"office_geometry.py: {argv[2]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
