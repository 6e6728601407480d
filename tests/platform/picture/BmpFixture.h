#pragma once
// Builds BMP file images field by field for the picture tests.

#include <QByteArray>
#include <QList>
#include <QRgb>

#include <cstdint>

namespace bmpfixture {

inline void le16(QByteArray& b, std::uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void le32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

struct Bmp {
    std::int32_t width = 3;
    std::int32_t height = 2;  // negative: rows stored top first
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
    QList<QRgb> palette;
    QList<std::uint32_t> masks;  // red, green, blue (and alpha) for bit fields
    QByteArray pixels;           // as stored, rows padded to 4 bytes
    bool coreHeader = false;     // the 12-byte OS/2 header
    // 40, or a longer header (56, 108 for V4, 124 for V5) that holds the
    // four masks at its offset 40 instead of after it.
    std::uint32_t infoSize = 40;
    int coloursUsed = -1;        // -1: the palette's size
};

inline QByteArray build(const Bmp& f)
{
    QByteArray info;
    if (f.coreHeader) {
        le32(info, 12);
        le16(info, std::uint16_t(f.width));
        le16(info, std::uint16_t(f.height));
        le16(info, 1);
        le16(info, f.bits);
    } else {
        le32(info, f.infoSize);                  // info header size
        le32(info, std::uint32_t(f.width));
        le32(info, std::uint32_t(f.height));
        le16(info, 1);                           // planes
        le16(info, f.bits);
        le32(info, f.compression);
        le32(info, std::uint32_t(f.pixels.size()));  // image size
        le32(info, 3780);                        // 96 dpi
        le32(info, 3780);
        le32(info, std::uint32_t(f.coloursUsed < 0 ? f.palette.size() : f.coloursUsed));  // colours used
        le32(info, 0);                           // colours important
        if (f.infoSize > 40) {
            for (int i = 0; i < 4; ++i)          // red, green, blue, alpha masks
                le32(info, i < f.masks.size() ? f.masks[i] : 0);
            info.append(QByteArray(int(f.infoSize) - int(info.size()), '\0'));  // rest of the header
        }
    }
    if (f.coreHeader || f.infoSize == 40)
        for (std::uint32_t m : f.masks)
            le32(info, m);
    for (QRgb c : f.palette) {
        info.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (!f.coreHeader)
            info.append('\0');
    }
    QByteArray out("BM");
    le32(out, std::uint32_t(14 + info.size() + f.pixels.size()));  // file size
    le32(out, 0);                                                  // reserved
    le32(out, std::uint32_t(14 + info.size()));                    // pixel data offset
    return out + info + f.pixels;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace bmpfixture
