#pragma once
// The drawing side shared by the WMF and EMF players: a GDI device context
// emulated on a QPainter. Coordinates given to it are logical; it maps them
// through the world transform (EMF), the page mapping (mapping mode, window
// and viewport) and finally from the picture's reference device into the
// destination rectangle. Geometry is mapped here and drawn with the caller's
// own painter transform, so that hatches and cosmetic dashes keep their size
// in pixels as GDI draws them.

#include "platform/metafile/GdiState.h"
#include "platform/picture/DrawBudget.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <span>

class QPainter;

namespace sld {

// How a blit mixes with what is there beyond its raster operation.
struct GdiBlitBlend {
    double opacity = 1;                          // AlphaBlend's constant alpha
    bool perPixelAlpha = false;                  // AC_SRC_ALPHA: the image's own alpha
    std::optional<std::uint32_t> transparent;    // TransparentBlt's colour key, COLORREF
};

class GdiCanvas {
public:
    using BlitBlend = GdiBlitBlend;
    struct Device {
        QTransform toDest;      // reference device units -> destination pixels
        QRectF dest;            // destination rectangle, nothing is drawn outside
        double pixelsPerMmX = 96 / 25.4;   // reference device, for the metric modes
        double pixelsPerMmY = 96 / 25.4;
    };

    // Every record played and every pixel painted is charged to budget.
    GdiCanvas(QPainter& painter, const Device& device, const GdiDcState& initial, TDrawBudget& budget);
    ~GdiCanvas();
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    GdiDcState& state() { return m_st; }
    TDrawBudget& budget() { return m_budget; }
    // Charges the pixels of r (destination pixels) that can show.
    void chargePaint(const QRectF& r);
    // Charges a line along path of the given width: its length times its
    // width, at most the pixels of its box that can show.
    void chargeStroke(const QPainterPath& path, double width);
    // Charges pixels, at most as many as can show.
    void chargeArea(double pixels);
    // Holds image's bytes against the budget until playback ends (a
    // pattern brush's bitmap stays in the object table).
    void keepForPlayback(const QImage& image);

    // DC stack. Depth is bounded; RestoreDC with a level that does not exist
    // changes nothing.
    void saveDc();
    void restoreDc(int level);

    // Objects. WMF puts a new object in the lowest free slot; EMF names it.
    // Indexes outside the table are ignored.
    void setTableLimit(std::size_t limit) { m_tableLimit = limit; }
    void createObjectLowest(GdiObject obj);
    void createObjectAt(std::uint32_t index, GdiObject obj);
    void selectObject(std::uint32_t index);
    void selectStockObject(std::uint32_t stock);
    // The stock brushes, WHITE_BRUSH (0) to NULL_BRUSH (5); none for other numbers.
    static std::optional<GdiBrush> StockBrush(std::uint32_t stock);
    void deleteObject(std::uint32_t index);
    void setPaletteEntries(std::uint32_t index, std::uint32_t start, std::span<const std::uint32_t> entries);

    // Mapping.
    void setMapMode(int mode);
    void setWindowOrg(QPointF p) { m_st.windowOrg = p; }
    void setViewportOrg(QPointF p) { m_st.viewportOrg = p; }
    void setWindowExt(QSizeF s) { setExtent(m_st.windowExt, s); }
    void setViewportExt(QSizeF s) { setExtent(m_st.viewportExt, s); }
    void offsetWindowOrg(QPointF d) { m_st.windowOrg += d; }
    void offsetViewportOrg(QPointF d) { m_st.viewportOrg += d; }
    void scaleWindowExt(double xn, double xd, double yn, double yd)
    {
        scaleExtent(m_st.windowExt, xn, xd, yn, yd);
    }
    void scaleViewportExt(double xn, double xd, double yn, double yd)
    {
        scaleExtent(m_st.viewportExt, xn, xd, yn, yd);
    }
    void setWorld(const QTransform& t) { m_st.world = t; }
    void modifyWorld(const QTransform& t, int mode);
    QTransform logicalToDest() const;

    // Clipping: rectangles in logical units, regions in device units.
    void intersectClipRect(const QRectF& r);
    void excludeClipRect(const QRectF& r);
    void offsetClip(QPointF logicalDelta);
    void selectClipRegion(const std::optional<QRegion>& deviceRegion, int mode);
    void selectClipLogicalRegion(const std::optional<QRegion>& logicalRegion);
    void selectClipPath(int mode);

    // Lines and shapes, logical units.
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& pts);
    void polylineTo(const QPolygonF& pts);
    void polygon(const QPolygonF& pts);
    void polyPolygon(const std::vector<QPolygonF>& polys);
    void polyPolyline(const std::vector<QPolygonF>& polys);
    void polyBezier(const QPolygonF& pts);
    void polyBezierTo(const QPolygonF& pts);
    void rectangle(const QRectF& r);
    void roundRect(const QRectF& r, QSizeF corner);
    void ellipse(const QRectF& r);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void arc(const QRectF& r, QPointF start, QPointF end, ArcKind kind);
    void setPixel(QPointF p, std::uint32_t color);
    // AngleArc: a line from the current position to the arc's start, then
    // the arc; degrees counter-clockwise.
    void angleArc(QPointF centre, double radius, double startDeg, double sweepDeg);
    // PolyDraw: PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, | PT_CLOSEFIGURE 1.
    void polyDraw(const QPolygonF& pts, std::span<const std::uint8_t> types);

    // Regions filled with a brush (the current one when none is given),
    // or inverted. Device regions are in reference-device units.
    void fillRegion(const QRegion& region, bool deviceUnits, const std::optional<GdiBrush>& brush);
    void invertRegion(const QRegion& region, bool deviceUnits);

    // GradientFill: vertices in logical units with their colours; a
    // rectangle shades from its first corner's colour to its second's
    // across (horizontal) or down (vertical); a triangle blends its three.
    struct GradientVertex {
        QPointF at;
        QColor color;
    };
    void gradientRect(const GradientVertex& a, const GradientVertex& b, bool vertical);
    void gradientTriangle(const GradientVertex& a, const GradientVertex& b, const GradientVertex& c);

    // Paths (EMF).
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();

    // Text: reference point and optional rectangle in logical units, dx
    // advances in logical units (one per code unit of text). advanced: the
    // record's graphics mode is GM_ADVANCED, where text turns with the world
    // transform; in GM_COMPATIBLE it stays upright.
    enum : std::uint32_t { kEtoOpaque = 2, kEtoClipped = 4 };
    void textOut(QPointF ref, const QString& text, const std::vector<double>& dx,
                 std::uint32_t options, const std::optional<QRectF>& rect, bool advanced = false);

    // Bitmaps. dest in logical units; src in image pixels counted from the
    // image's top. A null image means a pattern-only raster operation.
    void blit(const QRectF& dest, const QImage& image, const QRectF& src, std::uint32_t rop,
              const BlitBlend& blend = {});
    const GdiObject* object(std::uint32_t index) const;

    std::uint32_t resolveColor(std::uint32_t colorRef) const;
    // The colours a DIB with palette indexes (usage DIB_PAL_COLORS, 1)
    // refers to: the selected palette, or GDI's default one; nullptr for
    // DIB_RGB_COLORS.
    const std::vector<std::uint32_t>* dibPalette(std::uint32_t usage) const;

private:
    void addToPathOrDraw(const QPainterPath& logical, bool close, bool fill, bool stroke);
    // A path already in destination pixels: recorded while a path is open,
    // drawn otherwise.
    void addDestOrDraw(const QPainterPath& dest, bool fill, bool stroke);
    void drawDest(const QPainterPath& destPath, bool fill, bool stroke);
    void applyClip();
    // Combines r, in destination pixels, with the clip (RGN_AND 1 to RGN_COPY 5).
    void combineClip(const QRegion& r, int mode);
    void setExtent(QSizeF& extent, QSizeF s);
    void scaleExtent(QSizeF& extent, double xn, double xd, double yn, double yd);
    bool prepareRop2();
    QPen destPen() const;
    QBrush destBrush() const;
    QRectF shapeRect(const QRectF& logical) const;   // GDI's right/bottom exclusion
    QRegion destRectRegion(const QRectF& logical) const;
    QRegion toDestRegion(const QRegion& region, bool deviceUnits) const;
    bool axisAligned() const;
    QPointF currentDest() const;

    QPainter& m_p;
    Device m_dev;
    TDrawBudget& m_budget;
    QRectF m_visible;   // the part of the destination that can show
    std::vector<TDrawBudget::THeld> m_kept;
    GdiDcState m_st;
    std::vector<GdiDcState> m_stack;
    std::vector<std::optional<GdiObject>> m_objects;
    std::size_t m_tableLimit = 65536;
    QRegion m_destRegion;
    bool m_clipDirty = true;
    bool m_inPath = false;
    bool m_havePath = false;
    QPainterPath m_path;      // in destination pixels, as GDI keeps device paths
};

QColor ToQColor(std::uint32_t colorRef);

} // namespace sld
