#pragma once
// Writes small placeable WMF and EMF files record by record, laid out as
// Microsoft's [MS-WMF] and [MS-EMF] describe them, for tests and for the
// sample pictures. Only what the fixtures need is here.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mftest {

using Point = std::pair<int, int>;

// Little-endian byte buffer.
struct Bytes {
    std::string data;
    Bytes& u8(std::uint8_t v);
    Bytes& u16(std::uint16_t v);
    Bytes& i16(std::int16_t v) { return u16(std::uint16_t(v)); }
    Bytes& u32(std::uint32_t v);
    Bytes& i32(std::int32_t v) { return u32(std::uint32_t(v)); }
    Bytes& f32(float v);
    Bytes& raw(const std::string& s);
    Bytes& pad(std::size_t multiple);
};

// A packed DIB: 40-byte BITMAPINFOHEADER and bits, 24 bits per pixel,
// bottom-up, from rows of 0xRRGGBB values listed top row first.
std::string Dib24(const std::vector<std::vector<std::uint32_t>>& rowsTopFirst);
// The same split into header and bits, for EMF records.
std::string Dib24Header(int width, int height);
std::string Dib24Bits(const std::vector<std::vector<std::uint32_t>>& rowsTopFirst);

// COLORREF from 0xRRGGBB.
std::uint32_t Cref(std::uint32_t rgb);

class WmfWriter {
public:
    // The placeable header's bounding box and units per inch.
    WmfWriter(int left, int top, int right, int bottom, int unitsPerInch);

    // One record: function and its parameter bytes as stored.
    void record(std::uint16_t function, const Bytes& params);
    // Parameters written as 16-bit words in record order (often last-first).
    void words(std::uint16_t function, std::initializer_list<int> params);

    void setWindowOrg(int x, int y) { words(0x020B, {y, x}); }
    void setWindowExt(int w, int h) { words(0x020C, {h, w}); }
    void setViewportOrg(int x, int y) { words(0x020D, {y, x}); }
    void setViewportExt(int w, int h) { words(0x020E, {h, w}); }
    void setMapMode(int m) { words(0x0103, {m}); }
    void setBkMode(int m) { words(0x0102, {m}); }
    void setPolyFillMode(int m) { words(0x0106, {m}); }
    void setTextAlign(int a) { words(0x012E, {a}); }
    void setBkColor(std::uint32_t rgb);
    void setTextColor(std::uint32_t rgb);
    void moveTo(int x, int y) { words(0x0214, {y, x}); }
    void lineTo(int x, int y) { words(0x0213, {y, x}); }
    void rectangle(int l, int t, int r, int b) { words(0x041B, {b, r, t, l}); }
    void ellipse(int l, int t, int r, int b) { words(0x0418, {b, r, t, l}); }
    void roundRect(int l, int t, int r, int b, int w, int h) { words(0x061C, {h, w, b, r, t, l}); }
    void pie(int l, int t, int r, int b, Point s, Point e);
    void intersectClipRect(int l, int t, int r, int b) { words(0x0416, {b, r, t, l}); }
    void polygon(const std::vector<Point>& pts);
    void polyline(const std::vector<Point>& pts);
    void polyPolygon(const std::vector<std::vector<Point>>& polys);
    // Objects go to the lowest free slot of the table, as GDI numbers them.
    void createPen(int style, int width, std::uint32_t rgb);
    void createBrush(int style, std::uint32_t rgb, int hatch = 0);
    void createFont(int height, int weight, bool italic, int charSet, const std::string& face,
                    int escapement = 0);
    void selectObject(int index) { words(0x012D, {index}); }
    void deleteObject(int index) { words(0x01F0, {index}); }
    void saveDc() { words(0x001E, {}); }
    void restoreDc(int n) { words(0x0127, {n}); }
    void textOut(int x, int y, const std::string& text8);
    void extTextOut(int x, int y, int options, const int* rect, const std::string& text8,
                    const std::vector<int>& dx);
    // META_STRETCHDIB with SRCCOPY.
    void stretchDib(int x, int y, int w, int h, const std::string& packedDib, int srcW, int srcH);

    std::string finish();   // adds the end record and both headers

private:
    Bytes m_records;
    int m_box[4];
    int m_inch;
    int m_objects = 0;
    std::uint32_t m_largest = 3;
};

class EmfWriter {
public:
    // bounds in device pixels (inclusive), frame in 0.01 mm (inclusive), and
    // the reference device in pixels and millimetres.
    EmfWriter(int boundsRight, int boundsBottom, int frameRight, int frameBottom,
              int devW = 1024, int devH = 768, int devMmW = 270, int devMmH = 203);

    void record(std::uint32_t type, const Bytes& params);
    // A record exactly as given, type and size included and nothing padded,
    // for fixtures whose framing is damaged.
    void rawRecord(const Bytes& whole);
    void ints(std::uint32_t type, std::initializer_list<int> params);

    void setMapMode(int m) { ints(17, {m}); }
    void setWindowOrg(int x, int y) { ints(10, {x, y}); }
    void setWindowExt(int w, int h) { ints(9, {w, h}); }
    void setViewportOrg(int x, int y) { ints(12, {x, y}); }
    void setViewportExt(int w, int h) { ints(11, {w, h}); }
    void setBkMode(int m) { ints(18, {m}); }
    void setPolyFillMode(int m) { ints(19, {m}); }
    void setTextAlign(int a) { ints(22, {a}); }
    void setTextColor(std::uint32_t rgb) { ints(24, {int(Cref(rgb))}); }
    void setBkColor(std::uint32_t rgb) { ints(25, {int(Cref(rgb))}); }
    void moveTo(int x, int y) { ints(27, {x, y}); }
    void lineTo(int x, int y) { ints(54, {x, y}); }
    void rectangle(int l, int t, int r, int b) { ints(43, {l, t, r, b}); }
    void ellipse(int l, int t, int r, int b) { ints(42, {l, t, r, b}); }
    void intersectClipRect(int l, int t, int r, int b) { ints(30, {l, t, r, b}); }
    void saveDc() { ints(33, {}); }
    void restoreDc(int n) { ints(34, {n}); }
    void beginPath() { ints(59, {}); }
    void endPath() { ints(60, {}); }
    void closeFigure() { ints(61, {}); }
    void fillPath() { ints(62, {0, 0, 0, 0}); }
    void strokePath() { ints(64, {0, 0, 0, 0}); }
    void strokeAndFillPath() { ints(63, {0, 0, 0, 0}); }
    void polygon(const std::vector<Point>& pts);
    void polyline16(const std::vector<Point>& pts);
    void polyBezierTo(const std::vector<Point>& pts);
    void polyPolygon(const std::vector<std::vector<Point>>& polys);
    // MWT_SET (4) and friends with eM11, eM12, eM21, eM22, eDx, eDy.
    void modifyWorldTransform(const float m[6], int mode);
    void setWorldTransform(const float m[6]);
    void createPen(int index, int style, int width, std::uint32_t rgb);
    void createBrush(int index, int style, std::uint32_t rgb, int hatch = 0);
    void createFont(int index, int height, int weight, bool italic, const std::u16string& face,
                    int escapement = 0, int charSet = 0);
    void selectObject(std::uint32_t index) { ints(37, {int(index)}); }
    void deleteObject(int index) { ints(40, {index}); }
    void gdiComment(const std::string& data);
    // EMR_GRADIENTFILL: vertices with 0xRRGGBB colours, shapes naming two
    // (rectangles, mode 0 horizontal, 1 vertical) or three vertices
    // (triangles, mode 2).
    struct GradientVertex {
        int x, y;
        std::uint32_t rgb;
    };
    void gradientFill(const std::vector<GradientVertex>& vertices, const std::vector<std::vector<int>>& shapes,
                      int mode);
    // graphicsMode: GM_COMPATIBLE 1 or GM_ADVANCED 2, as the record says.
    void extTextOutW(int x, int y, int options, const int* rect, const std::u16string& text,
                     const std::vector<int>& dx, int graphicsMode = 1);
    // EMR_STRETCHDIBITS with SRCCOPY.
    void stretchDiBits(int x, int y, int w, int h, const std::string& header, const std::string& bits,
                       int srcW, int srcH);

    std::string finish();

private:
    Bytes m_records;
    int m_bounds[2], m_frame[2], m_dev[4];
    int m_count = 0;
    int m_handles = 1;
};

} // namespace mftest
