// Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/,
// with the project's own writers: items saved by their classes, parts (also
// as they decompress) and payloads by the payload writer, pictures by the
// BMP encoder and the test metafile writer. The tiny AVI that make-seeds.sh
// makes with ffmpeg comes as the second argument.
//   sld_fuzz_seeds <corpus dir> [clip.avi]
// The files are kept small (a few hundred bytes each): the fuzzer grows
// them itself.

#include "demo/DemoAVI.h"
#include "demo/DemoClasses.h"
#include "demo/DemoFrame.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"
#include "platform/metafile/MetafilePicture.h"
#include "platform/picture/BitmapPicture.h"

#include "MetafileWriter.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once by main from the first argument, before the first Put; each seed's path is built
// beneath it.
fs::path g_root;

void Put(const std::string& target, const std::string& name, const void* data, std::size_t size)
{
    // A missing target directory is created here and an existing one is left as it is. The stream
    // truncates, so a second run replaces a seed of the same name and leaves other files in the
    // corpus alone.
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}
void Put(const std::string& target, const std::string& name, const Bytes& b) { Put(target, name, b.data(), b.size()); }
// The length comes from size(), not from a terminator, so the zero bytes inside a metafile held in
// a std::string are written too.
void Put(const std::string& target, const std::string& name, const std::string& s) { Put(target, name, s.data(), s.size()); }
void Put(const std::string& target, const std::string& name, const QByteArray& b) { Put(target, name, b.constData(), std::size_t(b.size())); }

QByteArray SmallBmp24()
{
    QImage image(4, 3, QImage::Format_RGB32);
    // Red runs from 0 to 180 and green from 0 to 160, so no two of the twelve pixels share a
    // colour and a swapped row or column would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(60 * x, 80 * y, 200));
    return sld::EncodeBmp(image);
}

QByteArray SmallBmp8()
{
    // Five pixels at one byte each do not fill a multiple of four, so a BMP row of this width
    // needs padding. The modulo keeps each index within the three-entry colour table: row 0 is 0 1
    // 2 0 1.
    QImage image(5, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, uint((x + y) % 3));
    return sld::EncodeBmp(image);
}

QByteArray SmallBmp1()
{
    // Nine pixels at one bit each run one bit into a second byte, so a row ends in a partly used
    // byte.
    QImage image(9, 2, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int x = 0; x < 9; ++x)
        image.setPixel(x, x % 2, 1);
    return sld::EncodeBmp(image);
}

std::string SmallWmf()
{
    mftest::WmfWriter w(0, 0, 400, 300, 1440);
    w.setWindowOrg(0, 0);
    w.setWindowExt(400, 300);
    w.setBkMode(1);
    // WMF create records carry no handle: an object takes the lowest free slot. Pen, brush and
    // font therefore become 0, 1 and 2 by their order here, and moving a create call would make
    // the selectObject calls pick other objects.
    w.createPen(0, 2, 0x102030);
    w.selectObject(0);
    w.createBrush(0, 0x00FF00);
    w.selectObject(1);
    w.rectangle(10, 10, 200, 150);
    w.ellipse(50, 50, 350, 250);
    w.polygon({{0, 0}, {100, 20}, {40, 90}});
    w.createFont(-40, 700, false, 238, "Arial");
    w.selectObject(2);
    w.setTextColor(0x0000FF);
    // The escapes are single bytes of code page 1250, spelling "Zażółć"; a UTF-8 literal would
    // give two bytes for each accented letter.
    w.textOut(20, 200, "Za\xbf\xf3\xb3\xe6");
    w.stretchDib(300, 10, 40, 30, mftest::Dib24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}), 2, 2);
    return w.finish();
}

std::string SmallEmf()
{
    mftest::EmfWriter e(199, 149, 5000, 3800);
    // The mapping mode goes first, because GDI ignores window and viewport extents while a fixed
    // mapping mode is set.
    e.setMapMode(8);
    e.setWindowExt(200, 150);
    e.setViewportExt(200, 150);
    // Unlike WMF, EMF names the handle in the create record. Numbering starts at 1 because index 0
    // is reserved for the metafile itself.
    e.createPen(1, 0, 3, 0xFF0000);
    e.selectObject(1);
    e.createBrush(2, 0, 0x00FFFF);
    e.selectObject(2);
    e.rectangle(5, 5, 100, 80);
    // Only what lies between beginPath and endPath joins the path, and it must be ended before it
    // can be stroked and filled. The curve starts at the moveTo point; its three points are two
    // controls and an end.
    e.beginPath();
    e.moveTo(10, 10);
    e.polyBezierTo({{50, 0}, {80, 60}, {120, 40}});
    e.closeFigure();
    e.endPath();
    e.strokeAndFillPath();
    e.createFont(3, -20, 400, true, u"Liberation Sans");
    e.selectObject(3);
    e.extTextOutW(10, 100, 0, nullptr, u"Slajd ąę", {});
    e.stretchDiBits(150, 10, 30, 20, mftest::Dib24Header(2, 1), mftest::Dib24Bits({{0x123456, 0x654321}}),
                    2, 1);
    return e.finish();
}

Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, which main treats just like a missing
    // clip argument.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record's body as the record target takes it: the class selector byte
// (class id - 1), then the body after the 6-byte header.
Bytes RecordSeed(sld::TExtendedRecord& record)
{
    const Bytes whole = record.SaveToBytes();
    // The record target computes byte % 6 + 1, so id 1 is stored as 0 and id 6 as 5.
    Bytes seed{std::uint8_t(record.GetClassId() - 1)};
    // The header is dropped because the target builds its own, taking the size from the input's
    // length.
    seed.insert(seed.end(), whole.begin() + sld::RecordHeaderSize, whole.end());
    return seed;
}

Bytes Utf16(const std::u16string& text)
{
    Bytes b;
    // Low byte first, as the widefmt target reassembles it: "S" becomes 53 00. No terminator is
    // added, since that target takes its length from the input size.
    for (char16_t c : text) {
        b.push_back(std::uint8_t(c & 0xFF));
        b.push_back(std::uint8_t(c >> 8));
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir> [clip.avi]\n", argv[0]);
        return 2;
    }
    // The last argument, 0, keeps a platform the caller has already chosen. This must precede the
    // QGuiApplication, which picks its platform plugin while being constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Read after the QGuiApplication exists, because its constructor removes the Qt options it
    // recognises from argc and argv.
    g_root = argv[1];
    const Bytes clip = argc > 2 ? ReadFile(argv[2]) : Bytes();

    // Pictures.
    Put("bmp", "rgb24.bmp", SmallBmp24());
    Put("bmp", "indexed8.bmp", SmallBmp8());
    Put("bmp", "mono.bmp", SmallBmp1());
    const std::string wmf = SmallWmf();
    const std::string emf = SmallEmf();
    Put("metafile", "shapes.wmf", wmf);
    Put("metafile", "shapes.emf", emf);

    // Records, one per class.
    auto frameDef = std::make_unique<sld::TDemoFrameDef>();
    frameDef->FName = "TEXT";
    frameDef->FRect = {5000, 10000, -5000, 90000};
    frameDef->FFontSize = 20;
    frameDef->FCodePage = 1250;
    frameDef->FUnits = sld::fuHorzReference;
    frameDef->FFontName = "Arial";
    auto title = std::make_unique<sld::TDemoPlainText>();
    title->FText = u"Tytuł";
    title->FFlags = sld::dfTitleBackground;
    auto plain = std::make_unique<sld::TDemoPlainText>();
    plain->FText = u"Zażółć gęślą jaźń";
    plain->FFlags = sld::dfAlignLeft;
    auto rich = std::make_unique<sld::TDemoRTFText>();
    rich->FText = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b bold}\\par x}";
    auto bitmap = std::make_unique<sld::TDemoBitmap>();
    bitmap->FGraphic->LoadFromBytes(SmallBmp8());
    bitmap->FFlags = sld::dfTileHorz;
    auto metafile = std::make_unique<sld::TDemoMetafile>();
    metafile->FGraphic->LoadFromBytes(QByteArray::fromStdString(wmf));
    // Record seeds are taken while these pointers still own their records; the frames below take
    // them over by std::move and leave the pointers null.
    Put("record", "framedef", RecordSeed(*frameDef));
    Put("record", "plaintext", RecordSeed(*plain));
    Put("record", "rtftext", RecordSeed(*rich));
    Put("record", "bitmap", RecordSeed(*bitmap));
    Put("record", "metafile", RecordSeed(*metafile));
    // A clip record: flags, frame name, the clip file image (big part 160).
    Bytes avi{std::uint8_t(sld::ClassIdAVI - 1), 2, 4, 0, sld::dfAutoPlay, 0, 0, 0};
    // This seed is assembled by hand, not through RecordSeed, so it must follow any change to the
    // clip record's layout. Without a clip it is still written, with no file image.
    if (!clip.empty()) {
        avi.push_back(sld::KindFileImage);
        const std::uint32_t n = std::uint32_t(clip.size());
        // The length is stored little-endian: 300 bytes would be written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            avi.push_back(std::uint8_t(n >> (8 * i)));
        avi.insert(avi.end(), clip.begin(), clip.end());
    }
    avi.push_back(0);
    Put("record", "avi", avi);

    // Payloads: a common part and two slides; bare and behind an
    // "executable" whose byte 252 is free.
    sld::TDemoFrame common;
    common.Add(std::move(frameDef));
    common.Add(std::move(title));
    sld::TDemoFrame slide1;
    slide1.Add(std::move(plain));
    slide1.Add(std::move(bitmap));
    sld::TDemoFrame slide2;
    slide2.Add(std::move(rich));
    slide2.Add(std::move(metafile));
    // Stored uncompressed, because the part target compresses its input itself before loading it.
    Put("part", "common", sld::EncodePart(common));
    Put("part", "slide1", sld::EncodePart(slide1));
    Put("part", "slide2", sld::EncodePart(slide2));
    sld::TPayloadWriter writer;
    // Order matters: part 0 is the common part, and the player loads slide index n from part n +
    // 1.
    writer.AddPart(sld::EncodePart(common));
    writer.AddPart(sld::EncodePart(slide1));
    writer.AddPart(sld::EncodePart(slide2));
    const Bytes payload = writer.Build();
    Put("payload", "three-parts.sld", payload);
    // 512 bytes of code with the payload offset word at 252 left free.
    Bytes executable(512, 0x90);
    // Clears bytes 252 to 255, the end being exclusive. It has to happen before AttachPayload,
    // while the word still holds the 0x90 filler.
    std::fill(executable.begin() + 252, executable.begin() + 256, 0);
    Put("payload", "attached.exe", sld::AttachPayload(executable, payload));
    sld::TPayloadWriter empty;
    // One empty common part and one empty slide, so loading meets parts without a single record.
    empty.AddPart(sld::EncodePart(sld::TDemoFrame()));
    empty.AddPart(sld::EncodePart(sld::TDemoFrame()));
    Put("payload", "empty-parts.sld", empty.Build());

    // Formats, as UTF-16LE.
    Put("widefmt", "progress", Utf16(u"Slajd: %d / %d"));
    Put("widefmt", "widths", Utf16(u"%5d|%-5d|%.3d|%x|%p|%1:d %0:d|%*d|100%%"));
    // The indexes refer to the fixed argument array in the widefmt target: %3 is the
    // floating-point 1234.5678, %12 the currency, %16 the 64-bit integer. Reordering that array
    // changes what this seed exercises. Its digit runs stay within the four that ModestNumbers
    // lets through.
    Put("widefmt", "kinds", Utf16(u"%3:.2f %4:s %6:s %9:s %10:s %11:s %12:m %13:s %15:s %16:d %17:e %0:g %0:n %0:u"));

    // Rich text, as the RTF records hold it.
    Put("rtf", "formatting.rtf",
        std::string("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}"
                    "{\\f1\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
                    "\\pard\\qc\\f0\\fs32\\cf1 Tytu\\'b3 {\\b\\i pogrubiony}\\par"
                    "\\pard\\li720\\fi-360\\tx1440\\f1\\fs20 a\\tab b\\line c\\u261?\\par}"));
    // The goal sizes are in twips, 15 to a pixel at 96 dpi, so this 2 by 1 picture is drawn 20 by
    // 10 pixels.
    Put("rtf", "picture.rtf",
        std::string("{\\rtf1{\\pict\\dibitmap0\\picw2\\pich1\\picwgoal300\\pichgoal150 "
                    "28000000020000000100000001001800000000000800000000000000000000000000000000000000"
                    "0000ff00ff000000}\\par}"));
    std::string rtfWmf = "{\\rtf1 x{\\pict\\wmetafile8\\picw400\\pich300 ";
    static const char hex[] = "0123456789abcdef";
    // The WMF without its 22-byte placeable header, as RTF embeds it.
    for (std::size_t i = 22; i < wmf.size(); ++i) {
        // High digit first. The cast matters where char is signed: byte D7 would be -41, and
        // shifting that gives index -3 instead of 13.
        rtfWmf += hex[std::uint8_t(wmf[i]) >> 4];
        rtfWmf += hex[std::uint8_t(wmf[i]) & 15];
    }
    // Closes the picture group, then the document, leaving text on both sides of the picture.
    rtfWmf += "}y}";
    Put("rtf", "metafile.rtf", rtfWmf);

    if (!clip.empty())
        Put("media", "tiny.avi", clip);
    return 0;
}
