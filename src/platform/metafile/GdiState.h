#pragma once
// The graphics state a metafile's records change, as GDI keeps it in a
// device context: the selected pen, brush and font (held by value, so that
// deleting a selected object changes nothing drawn afterwards), colours and
// modes, the page mapping and world transform, the current position and the
// clip region. The object table holds the objects the records create.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVector>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace sld {

// Pen styles (low bits), caps, joins and type of an extended pen.
enum : std::uint32_t {
    kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5,
    kPsInsideFrame = 6, kPsUserStyle = 7, kPsAlternate = 8, kPsStyleMask = 0xF,
    kPsEndCapSquare = 0x100, kPsEndCapFlat = 0x200, kPsEndCapMask = 0xF00,
    kPsJoinBevel = 0x1000, kPsJoinMiter = 0x2000, kPsJoinMask = 0xF000,
    kPsGeometric = 0x10000,
};

// Brush styles and hatches.
enum : std::uint32_t {
    kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3, kBsDibPattern = 5,
    kBsDibPatternPt = 6,
};

struct GdiPen {
    std::uint32_t style = kPsSolid;
    double width = 0;              // logical units; 0 is one device pixel
    std::uint32_t color = 0;       // COLORREF
    std::vector<double> userDashes;  // PS_USERSTYLE, logical units
};

struct GdiBrush {
    std::uint32_t style = kBsSolid;
    std::uint32_t color = 0xFFFFFF;
    std::uint32_t hatch = 0;
    QImage pattern;                // BS_PATTERN / BS_DIBPATTERN
    bool monochrome = false;       // pattern takes text and background colours
};

struct GdiFont {
    int height = 0;                // logical units; < 0 character height, > 0 cell height
    int width = 0;
    int escapement = 0;            // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int pitchAndFamily = 0;        // low bits pitch, high nibble family (FF_ROMAN...)
    QString face;
};

struct GdiPalette {
    std::vector<std::uint32_t> entries;   // COLORREFs
};

struct GdiRegion {
    QRegion region;                // in logical units as stored
};

using GdiObject = std::variant<GdiPen, GdiBrush, GdiFont, GdiPalette, GdiRegion>;

// Mapping modes.
enum : int {
    kMmText = 1, kMmLoMetric = 2, kMmHiMetric = 3, kMmLoEnglish = 4, kMmHiEnglish = 5,
    kMmTwips = 6, kMmIsotropic = 7, kMmAnisotropic = 8,
};

// Text alignment bits.
enum : std::uint32_t {
    kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaHorzMask = 6, kTaBottom = 8,
    kTaBaseline = 24, kTaVertMask = 24,
};

struct GdiDcState {
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    std::optional<GdiPalette> palette;
    std::uint32_t textColor = 0x000000;
    std::uint32_t bkColor = 0xFFFFFF;
    bool bkOpaque = true;           // OPAQUE (2) rather than TRANSPARENT (1)
    std::uint32_t textAlign = 0;
    bool winding = false;           // WINDING (2) rather than ALTERNATE (1)
    int rop2 = 13;                  // R2_COPYPEN
    bool clockwise = false;         // arc direction
    int mapMode = kMmText;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    QTransform world;               // EMF world transform
    QPointF position{0, 0};         // current position, logical
    std::optional<QRegion> clip;    // device pixels of the destination; none = unclipped
    int textCharExtra = 0;
    bool stretchHalftone = false;   // SetStretchBltMode(HALFTONE)
    double miterLimit = 10;
};

} // namespace sld
