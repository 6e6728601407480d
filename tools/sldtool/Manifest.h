#pragma once
// The presentation manifest (JSON), read by pack and written by extract.
//
// {
//   "title": "Text of the window title",        optional: a text item with
//                                                align_left + title_background
//   "background": "back.bmp",                    optional: a bitmap item with
//                                                title_background
//   "frames": [FRAME, ...],                      frame definitions
//   "common": [ITEM or FRAME, ...],              further common records, in order
//   "slides": [{"items": [ITEM, ...]}, ...]      one entry per slide
// }
// ITEM:  {"type": "text" | "rtf" | "bitmap" | "metafile" | "clip",
//         "flags": ["align_left", ...] or a number (or names and numbers),
//         "frame": "TEXT", "file": "relative/path" or "text": "inline text",
//         "kept_parts": "hex" or "kept_parts_file": "relative/path"}
// FRAME: {"type": "frame", "name": "...", "rect": [l, t, r, b], "font_size": 0,
//         "code_page": 1250, "units": ["horz_pixels", ...] or a number,
//         "font_name": "Arial", "kept_parts": "hex" or "kept_parts_file": "..."}
// Files are relative to the manifest's folder, and must be regular files
// inside it (links resolved) unless --allow-outside lifts the folder rule. Texts are UTF-8; RTF files
// are taken byte for byte. Pictures: BMP, WMF, EMF, and PNG/JPEG, which are
// converted to BMP. Clips: AVI.

#include "SafeFiles.h"

#include "demo/DemoFrame.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

namespace sldtool {

struct TPresentation {
    std::unique_ptr<sld::TDemoFrame> common;
    std::vector<std::unique_ptr<sld::TDemoFrame>> slides;
};

// Builds the records a manifest describes, reading the files it names under
// `rule`; throws InputError naming the entry that is wrong.
TPresentation ReadManifest(const QJsonObject& manifest, const TInputRule& rule);

// Flags and units as the manifest names them (names, and a number for any
// bits without a name).
QJsonValue FlagsToJson(std::uint32_t flags);
QJsonValue UnitsToJson(std::uint32_t units);

} // namespace sldtool
