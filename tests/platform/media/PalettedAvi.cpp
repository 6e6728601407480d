/*
 * Builds a small 8-bit palettised AVI in memory, raw or run-length coded, and writes it to a file.
 * Frames and palette changes are first gathered into the movie data, with an index entry for each
 * chunk. The headers are made after that, because they state the size of the largest chunk.
 * Everything is then nested as length-prefixed chunks, so inner parts must be complete before
 * outer ones are wrapped. Each frame must hold at least width times height palette indexes, top
 * row first.
 */
#include "PalettedAvi.h"

#include <QFile>

#include <cstdint>

namespace sldtest {
namespace {

void le16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void le32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The id must have four characters. The size field counts the data alone, not the pad byte: 3
// bytes of data give size 3 but take 12 bytes in the file.
QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray c(id, 4);
    le32(c, std::uint32_t(data.size()));
    c += data;
    if (data.size() & 1)
        c.append('\0');   // chunks are word aligned
    return c;
}

QByteArray list(const char* type, const QByteArray& data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}

// Rows bottom first, as DIBs store them.
QByteArray rawFrame(const TPalettedAvi& c, const std::vector<std::uint8_t>& f)
{
    // Rounds the row up to a multiple of four bytes, as DIB rows require: width 8 stays 8, width
    // 10 becomes 12, the rest filled with zeros.
    const int stride = (c.width + 3) & ~3;
    QByteArray out;
    for (int y = c.height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < c.width; ++x)
            row[x] = char(f[std::size_t(y * c.width + x)]);
        out += row;
    }
    return out;
}

// One run per pixel, end of line after each row, end of bitmap at the end.
QByteArray runLengthFrame(const TPalettedAvi& c, const std::vector<std::uint8_t>& f)
{
    QByteArray out;
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x)
            out.append(char(1)).append(char(f[std::size_t(y * c.width + x)]));
        // A zero count is an escape: 0 0 ends the line, 0 1 the bitmap. Row 0 is stored last, so
        // it gets only the latter. An 8 by 4 frame takes 4 * (8 * 2 + 2) = 72 bytes.
        out.append(char(0)).append(char(y == 0 ? 1 : 0));
    }
    return out;
}

QByteArray headers(const TPalettedAvi& c, std::uint32_t largest)
{
    const std::uint32_t frames = std::uint32_t(c.frames.size());
    QByteArray avih;
    // Whole microseconds, so 10 frames a second give 100000; a rate of zero would divide by zero.
    le32(avih, std::uint32_t(1000000 / c.framesPerSecond));  // microseconds per frame
    le32(avih, 0);                                           // max bytes per second
    le32(avih, 0);                                           // padding granularity
    le32(avih, 0x10);                                        // AVIF_HASINDEX
    le32(avih, frames);
    le32(avih, 0);                                           // initial frames
    le32(avih, 1);                                           // streams
    le32(avih, largest);                                     // suggested buffer size
    le32(avih, std::uint32_t(c.width));
    le32(avih, std::uint32_t(c.height));
    avih += QByteArray(16, '\0');                            // reserved
    QByteArray strh("vids", 4);
    strh += c.runLength ? QByteArray("mrle", 4) : QByteArray(4, '\0');  // handler
    le32(strh, c.changes.empty() ? 0 : 0x10000);             // AVISF_VIDEO_PALCHANGES
    le16(strh, 0);                                           // priority
    le16(strh, 0);                                           // language
    le32(strh, 0);                                           // initial frames
    le32(strh, 1);                                           // scale
    // Rate over scale is the frame rate, so with scale 1 each frame lasts one tick.
    le32(strh, std::uint32_t(c.framesPerSecond));            // rate
    le32(strh, 0);                                           // start
    le32(strh, frames);                                      // length
    le32(strh, largest);                                     // suggested buffer size
    le32(strh, 0xFFFFFFFF);                                  // quality
    le32(strh, 0);                                           // sample size
    le16(strh, 0); le16(strh, 0);                            // frame rectangle
    le16(strh, std::uint32_t(c.width)); le16(strh, std::uint32_t(c.height));
    QByteArray strf;
    le32(strf, 40);                                          // BITMAPINFOHEADER size
    le32(strf, std::uint32_t(c.width));
    le32(strf, std::uint32_t(c.height));                     // bottom-up
    le16(strf, 1);                                           // planes
    le16(strf, 8);                                           // bit count
    le32(strf, c.runLength ? 1 : 0);                         // BI_RLE8 or BI_RGB
    le32(strf, largest);                                     // image size
    le32(strf, 0); le32(strf, 0);                            // resolution
    le32(strf, std::uint32_t(c.palette.size()));             // colours used
    le32(strf, 0);                                           // colours important
    // The colour table is stored blue first, unlike the palette change chunks, which go red first.
    // Its length must agree with the colours used above.
    for (QRgb p : c.palette)
        strf.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append('\0');
    return list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
}

} // namespace

QByteArray BuildPalettedAvi(const TPalettedAvi& c)
{
    QByteArray movi("movi", 4);
    QByteArray index;
    std::uint32_t largest = 0;
    // The entry is made before the chunk is appended, since the current size of movi is where the
    // chunk will start. The first starts at 4, just after the tag; if it holds 32 bytes, the next
    // starts at 4 + 8 + 32 = 44.
    auto add = [&](const char* id, const QByteArray& data, std::uint32_t flags) {
        QByteArray entry(id, 4);
        le32(entry, flags);
        le32(entry, std::uint32_t(movi.size()));   // from the "movi" tag
        le32(entry, std::uint32_t(data.size()));
        index += entry;
        movi += chunk(id, data);
        largest = std::max(largest, std::uint32_t(data.size()));
    };
    for (std::size_t n = 0; n < c.frames.size(); ++n) {
        // Written ahead of its frame, so the new colours hold from that frame on: key 10 at 10
        // frames a second means from 1 s.
        if (const auto change = c.changes.find(int(n)); change != c.changes.end()) {
            QByteArray pc;
            pc.append(char(change->second.first));                    // first entry
            pc.append(char(change->second.colours.size() & 0xFF));    // entries (0: 256)
            le16(pc, 0);                                              // flags
            for (QRgb p : change->second.colours)
                pc.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p))).append('\0');
            add("00pc", pc, 0x100);   // AVIIF_NO_TIME
        }
        add(c.runLength ? "00dc" : "00db",
            c.runLength ? runLengthFrame(c, c.frames[n]) : rawFrame(c, c.frames[n]), 0x10);   // AVIIF_KEYFRAME
    }
    // The tag stood in movi only to make the index offsets right; list() adds it again, so it is
    // cut off here.
    const QByteArray body = QByteArray("AVI ", 4) + headers(c, largest) + list("movi", movi.mid(4)) +
                            chunk("idx1", index);
    return chunk("RIFF", body);
}

bool WritePalettedAvi(const QString& path, const TPalettedAvi& clip)
{
    QFile f(path);
    const QByteArray bytes = BuildPalettedAvi(clip);
    // False when the file can't be opened or takes fewer bytes than were built.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace sldtest
