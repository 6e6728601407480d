#include "BudgetFixtures.h"

#include "MetafileWriter.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"

#include <QByteArray>

#include <zlib.h>

namespace budgetfix {

namespace {

using namespace sld;

QByteArray Q(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// A BITMAPINFOHEADER of a w x h picture, bottom-up.
void InfoHeader(mftest::Bytes& b, int w, int h, int bits, int compression, int colours)
{
    b.u32(40).i32(w).i32(h).u16(1).u16(std::uint16_t(bits)).u32(std::uint32_t(compression))
        .u32(0).i32(3780).i32(3780).u32(std::uint32_t(colours)).u32(0);
}

// An RLE8 DIB whose data is the end-of-bitmap code alone: every pixel
// colour 0, two bytes for any size.
std::string RleDib(int w, int h)
{
    mftest::Bytes b;
    InfoHeader(b, w, h, 8, 1, 1);
    b.u32(0x00336699);   // the one colour
    b.u8(0).u8(1);       // end of bitmap
    return b.data;
}

std::string BmpFile(const std::string& dib, std::uint32_t pixelOffset)
{
    mftest::Bytes b;
    b.u8('B').u8('M').u32(std::uint32_t(14 + dib.size())).u32(0).u32(pixelOffset);
    return b.data + dib;
}

std::unique_ptr<TDemoBitmap> Bitmap(const std::string& file, std::uint32_t flags = 0)
{
    auto item = std::make_unique<TDemoBitmap>();
    item->FGraphic->LoadFromBytes(Q(file));
    item->FFlags = flags;
    return item;
}

std::unique_ptr<TDemoMetafile> Metafile(const std::string& file, std::uint32_t flags = 0)
{
    auto item = std::make_unique<TDemoMetafile>();
    item->FGraphic->LoadFromBytes(Q(file));
    item->FFlags = flags;
    return item;
}

// The records of the metafile, its placeable header left off when bare.
std::string DibMetafile(int count)
{
    mftest::WmfWriter w(0, 0, 1000, 750, 1440);
    const std::string dib = RleDib(1800, 1800);
    for (int i = 0; i < count; ++i)
        w.stretchDib(0, 0, 1000, 750, dib, 1800, 1800);
    return w.finish();
}

Bytes Part(const TDemoFrame& frame) { return EncodePart(frame); }

TShow TwoParts(TDemoFrame& common, TDemoFrame& slide, int level = 9)
{
    return TShow{{Part(common), Part(slide)}, level};
}

} // namespace

TShow RunLengthBitmaps(int count)
{
    TDemoFrame common, slide;
    const std::string file = BmpFile(RleDib(16384, 2048), 14 + 40 + 4);
    for (int i = 0; i < count; ++i)
        slide.Add(Bitmap(file));
    return TwoParts(common, slide);
}

TShow LargeCommonPictures(int count)
{
    TDemoFrame common, slide1, slide2;
    mftest::Bytes head;
    InfoHeader(head, 16384, 2048, 1, 0, 2);
    head.u32(0x00FFFFFF).u32(0x00000000);
    const std::string file = BmpFile(head.data + std::string(16384 / 8 * 2048, '\x55'), 14 + 40 + 8);
    for (int i = 0; i < count; ++i)
        common.Add(Bitmap(file));
    // Stored fast: the parts are mostly repeated bytes.
    return TShow{{Part(common), Part(slide1), Part(slide2)}, 1};
}

TShow StretchedDibs(int count)
{
    TDemoFrame common, slide;
    slide.Add(Metafile(DibMetafile(count)));
    return TwoParts(common, slide);
}

TShow StretchedDibsInRtf(int count)
{
    // The placeable header's 22 bytes go: a rich-text picture holds the
    // bare metafile, its size in \picw and \pich (HIMETRIC).
    const std::string wmf = DibMetafile(count).substr(22);
    std::string rtf = "{\\rtf1\\ansi{\\pict\\wmetafile8\\picw26458\\pich19844\\picwgoal15000\\pichgoal11250 ";
    static const char* const hex = "0123456789abcdef";
    for (unsigned char c : wmf) {
        rtf += hex[c >> 4];
        rtf += hex[c & 15];
    }
    rtf += "}}";
    TDemoFrame common, slide;
    auto item = std::make_unique<TDemoRTFText>();
    item->FText.assign(rtf.begin(), rtf.end());
    slide.Add(std::move(item));
    return TwoParts(common, slide);
}

TShow TiledTinyMetafile()
{
    mftest::WmfWriter w(0, 0, 1, 1, 96);   // one unit, one pixel at 96 units per inch
    w.createBrush(0, 0x3366CC);
    w.selectObject(0);
    w.rectangle(0, 0, 2, 2);
    TDemoFrame common, slide;
    common.Add(Metafile(w.finish(), dfTileHorz | dfTileVert));
    return TwoParts(common, slide);
}

Bytes ZeroStream(std::size_t mib)
{
    // Blocks after a full flush refer to nothing before them, so one MiB's
    // blocks repeat; the check sum is made up from the MiB's.
    const Bytes zeros(1 << 20, 0);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes out(4 << 20);
    const auto run = [&](int flush) {
        const std::size_t before = z.total_out;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = flush == Z_FINISH ? 0 : uInt(zeros.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        return Bytes(out.begin(), out.begin() + std::ptrdiff_t(z.total_out - before));
    };
    Bytes stream = run(Z_FULL_FLUSH);        // header and the first MiB
    const Bytes again = run(Z_FULL_FLUSH);   // a MiB on its own
    for (std::size_t i = 1; i < mib; ++i)
        stream.insert(stream.end(), again.begin(), again.end());
    Bytes last = run(Z_FINISH);              // the final block, then a check sum to replace
    deflateEnd(&z);
    last.resize(last.size() - 4);
    const uLong oneMib = adler32(adler32(0, nullptr, 0), zeros.data(), uInt(zeros.size()));
    uLong sum = adler32(0, nullptr, 0);
    for (std::size_t i = 0; i < mib; ++i)
        sum = adler32_combine(sum, oneMib, z_off_t(zeros.size()));
    stream.insert(stream.end(), last.begin(), last.end());
    for (int shift : {24, 16, 8, 0})
        stream.push_back(std::uint8_t((sum >> shift) & 0xFF));
    return stream;
}

TShow DeflateBomb(std::size_t mib)
{
    TDemoFrame common;
    TShow show{{Part(common), {}}, 9, {}};
    show.packed[1] = ZeroStream(mib);
    return show;
}

Bytes Payload(const TShow& show)
{
    TPayloadWriter writer;
    for (std::size_t i = 0; i < show.parts.size(); ++i) {
        const auto packed = show.packed.find(int(i));
        writer.AddCompressedPart(packed != show.packed.end() ? packed->second
                                                             : CompressPart(show.parts[i], show.level));
    }
    return writer.Build();
}

Bytes FuzzInput(const TShow& show)
{
    std::uint8_t flags = 0;
    Bytes given[2];
    for (int i = 0; i < 2; ++i) {
        const auto packed = show.packed.find(i);
        if (packed != show.packed.end()) {
            given[i] = packed->second;
            flags |= std::uint8_t(1 << i);
        } else if (show.parts[std::size_t(i)].size() > 16 * 1024) {
            given[i] = CompressPart(show.parts[std::size_t(i)], 9);
            flags |= std::uint8_t(1 << i);
        } else {
            given[i] = show.parts[std::size_t(i)];
        }
    }
    Bytes out{flags};
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(given[0].size() >> (8 * i)));
    out.insert(out.end(), given[0].begin(), given[0].end());
    out.insert(out.end(), given[1].begin(), given[1].end());
    return out;
}

} // namespace budgetfix
