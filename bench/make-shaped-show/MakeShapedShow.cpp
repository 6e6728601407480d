// make-shaped-show: builds, from generated content, a presentation of the
// shape the shows in use have: 43 parts and 219 records (99 bitmaps of 1, 8
// and 24 bits up to full-screen size, 42 rich texts, 40 plain texts, 20 clips
// made by the ffmpeg program, 17 frame definitions, 1 metafile); its largest
// slide inflates to about 9.7 MB, nearly all one clip, and the whole payload
// is about 11.5 MB.
//
//   make-shaped-show <player executable> <output executable> <output payload>
//
// The content is fixed (a seeded generator), so every run builds the same
// show apart from what the ffmpeg build puts into its clips. Slide 0 keeps
// the left 4 % of the screen free of items, so whoever watches the screen
// sees the background colour ShapedBackground there once the slide is shown.
#include "ShapedShow.h"

#include "demo/DemoAVI.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"
#include "platform/picture/BitmapPicture.h"
#include "platform/picture/Graphic.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sld::TDemoFrame;

// One generator feeds every text and drawing, so the content depends on the order of the draws: an
// extra call to rng or pick anywhere changes everything built after it.
std::mt19937 rng(20260518);

// Both ends are included: pick(5, 14) takes rng() % 10, 0 to 9, and adds 5. hi must not be below
// lo, since hi == lo - 1 would divide by zero. Plain modulo is used because mt19937's numbers are
// fixed by the standard, while those of the library's distributions are not.
int pick(int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); }

// Throws when the file cannot be opened, which main turns into exit code 1. An empty file gives an
// empty array without an error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// ------------------------------------------------------------ frames

struct FrameSpec {
    const char* name;
    int left, top, right, bottom;  // 1/100000 of the drawing area
    // 0, with an empty font name, in the frames that hold pictures, clips or rich text; the plain
    // texts go only into TITLE, FOOTER and LEFT.
    int fontSize;
    const char* font;
};

// None but FULL reaches into the left 4 % (the start-up probe's column).
const FrameSpec kFrames[17] = {
    {"TITLE", 6000, 2000, 94000, 11000, 28, "Arial"},
    {"TEXT", 6000, 14000, 52000, 60000, 14, "Times New Roman"},
    {"GRAPHIC", 54000, 14000, 94000, 60000, 0, ""},
    {"LOGO", 80000, 88000, 98000, 98000, 0, ""},
    {"FOOTER", 6000, 90000, 78000, 98000, 10, "Arial"},
    {"LEFT", 6000, 62000, 48000, 88000, 12, "Times New Roman"},
    {"RIGHT", 52000, 62000, 94000, 88000, 12, "Times New Roman"},
    {"TOPLEFT", 6000, 14000, 30000, 36000, 0, ""},
    {"TOPRIGHT", 70000, 14000, 94000, 36000, 0, ""},
    {"BOTTOMLEFT", 6000, 66000, 30000, 88000, 0, ""},
    {"BOTTOMRIGHT", 70000, 66000, 94000, 88000, 0, ""},
    {"CENTER", 32000, 30000, 68000, 70000, 0, ""},
    {"WIDE", 6000, 40000, 94000, 60000, 16, "Courier New"},
    {"SIDEBAR", 80000, 14000, 98000, 86000, 11, "Arial"},
    {"RTFMAIN", 6000, 14000, 64000, 88000, 0, ""},
    {"RTFSIDE", 66000, 14000, 94000, 60000, 0, ""},
    {"FULL", 0, 0, 100000, 100000, 0, ""},
};

std::unique_ptr<sld::TDemoFrameDef> frameDef(const FrameSpec& s)
{
    auto d = std::make_unique<sld::TDemoFrameDef>();
    d->FName = s.name;
    d->FRect = {s.left, s.top, s.right, s.bottom};
    d->FFontSize = s.fontSize;
    d->FCodePage = 1250;
    d->FFontName = s.font;
    return d;
}

// ------------------------------------------------------------ texts

const char* kWords[] = {
    "prezentacja", "slajd", "obraz", "tekst", "dźwięk", "film", "rozwiązanie", "wydajność",
    "pamięć", "ekran", "użytkownik", "przycisk", "następny", "poprzedni", "koniec", "zaczyna",
    "pokazuje", "całość", "część", "dane", "plik", "zapis", "odczyt", "szybko", "łatwo",
    "źródło", "żółty", "gęś", "jaźń", "system", "program", "okno", "ramka", "rysunek",
    "wiersz", "akapit", "czcionka", "kolor", "tło", "wynik", "pomiar", "czas", "i", "w",
    "na", "z", "do", "oraz", "się", "jest", "nie", "to", "dla", "przez",
};

// Takes one draw per word; with words == 0 the result is a lone full stop.
std::string sentence(int words)
{
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += ' ';
        s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    }
    // Only an ASCII first letter is raised. The UTF-8 bytes of a letter such as ź lie outside a to
    // z, so a sentence starting with "źródło" stays in lower case and no Polish capitals arise.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
        s[0] = char(s[0] - 32);
    return s + '.';
}

// Each sentence draws its length first, then its words, and the paragraph stays on one line.
std::string paragraph(int sentences)
{
    std::string p;
    for (int i = 0; i < sentences; ++i)
        p += (i ? " " : "") + sentence(pick(5, 14));
    return p;
}

std::u16string utf16(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

// RTF escapes the Polish letters as code page 1250 bytes.
std::string rtfEscaped(const std::string& utf8)
{
    // Decoding first makes each Polish letter a single QChar, which the table can match; in UTF-8
    // it would be two bytes.
    const QString text = QString::fromStdString(utf8);
    static const std::pair<char16_t, const char*> map[] = {
        {u'ą', "\\'b9"}, {u'ć', "\\'e6"}, {u'ę', "\\'ea"}, {u'ł', "\\'b3"}, {u'ń', "\\'f1"},
        {u'ó', "\\'f3"}, {u'ś', "\\'9c"}, {u'ź', "\\'9f"}, {u'ż', "\\'bf"}, {u'Ż', "\\'af"},
        {u'Ł', "\\'a3"}, {u'Ś', "\\'8c"}, {u'Ź', "\\'8f"}, {u'Ć', "\\'c6"},
    };
    std::string out;
    for (QChar c : text) {
        const char* esc = nullptr;
        for (const auto& [ch, e] : map)
            if (c.unicode() == ch)
                esc = e;
        // Letters outside the table must be in Latin-1, as toLatin1 gives 0 for others; a new word
        // in kWords with another letter needs an entry above. Braces and backslashes pass
        // unescaped, so the text must not contain them.
        out += esc ? std::string(esc) : std::string(1, char(c.toLatin1()));
    }
    return out;
}

// Builds a centred heading and then the given number of body paragraphs. The result is pure ASCII,
// which rtfText relies on.
std::string rtfDocument(int paragraphs)
{
    std::string r =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset238 Times New Roman;}"
        "{\\f1\\fswiss\\fprq2\\fcharset238 Arial;}{\\f2\\fmodern\\fprq1\\fcharset238 Courier New;}}\r\n"
        "{\\colortbl ;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green64\\blue160;"
        "\\red0\\green128\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\sa120\\qc\\b\\f1\\fs36\\cf3 " +
        rtfEscaped(sentence(4)) + "\\cf0\\b0\\par\r\n";
    for (int i = 0; i < paragraphs; ++i) {
        // 1 aligns left and the others justify; 3 also gives the last run red italics instead of
        // an underline, and 4 adds an indented Courier line after the paragraph.
        const int style = pick(0, 4);
        r += "\\pard\\sa100\\fi360";
        r += style == 0 ? "\\qj" : style == 1 ? "\\ql" : "\\qj";
        // RTF counts font sizes in half points, so 22 to 28 here means 11 to 14 points.
        r += "\\f0\\fs" + std::to_string(pick(11, 14) * 2) + " ";
        const std::string p = rtfEscaped(paragraph(pick(2, 5)));
        // A few runs in bold, italics and colour, as edited texts have.
        const std::size_t cut1 = p.size() / 3, cut2 = 2 * p.size() / 3;
        // The cuts move on to the next space, so no \'xx escape is split. With 300 bytes the
        // searches start at 100 and 200: text up to a stays plain, a to b is bold, and the rest is
        // italic or underlined.
        std::size_t a = p.find(' ', cut1), b = p.find(' ', cut2);
        // When a space is missing after a cut, or both searches find the same one, the paragraph
        // goes in without runs.
        if (a == std::string::npos || b == std::string::npos || b <= a) {
            r += p;
        } else {
            // The spaces at a and b are dropped by the substr calls and written again outside the
            // groups, because the space after a control word such as \b only ends that word and is
            // not shown.
            r += p.substr(0, a) + " {\\b " + p.substr(a + 1, b - a - 1) + "} " +
                 (style == 3 ? "{\\i\\cf2 " : "{\\ul ") + p.substr(b + 1) + "}";
        }
        r += "\\par\r\n";
        if (style == 4) {
            r += "\\pard\\li720\\sa60{\\f2\\fs20 " + rtfEscaped(sentence(6)) + "}\\par\r\n";
        }
    }
    // Closes the group that {\rtf1 opened.
    return r + "}\r\n";
}

std::unique_ptr<sld::TDemoPlainText> plainText(const std::string& frame, const std::string& text,
                                               std::uint32_t flags)
{
    auto t = std::make_unique<sld::TDemoPlainText>();
    t->FFrameName = frame;
    t->FFlags = flags;
    t->FText = utf16(text);
    return t;
}

std::unique_ptr<sld::TDemoRTFText> rtfText(const std::string& frame, const std::string& rtf)
{
    auto t = std::make_unique<sld::TDemoRTFText>();
    t->FFrameName = frame;
    // Widening a char above 0x7F could sign-extend it to 0xFFxx; the escapes keep the RTF in
    // ASCII, so each byte keeps its value.
    t->FText.assign(rtf.begin(), rtf.end());  // one code unit per RTF byte
    return t;
}

// ------------------------------------------------------------ pictures

// Drawn like the slides' own pictures: flat areas, shapes and captions, so
// they compress as such pictures do.
QImage drawing(int w, int h, int seed)
{
    // The seed sets the background, smoothing and number of shapes, while the shapes and caption
    // come from the shared generator. The same seed therefore gives another picture when drawn at
    // another point of the run.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, seed % 2 == 0);
    QLinearGradient g(0, 0, w, h);
    // fromHsv takes hues from 0 to 359, hence the modulo: seed 10 gives 370 % 360 = 10.
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 90, 240));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 90) % 360, 160, 120));
    p.fillRect(img.rect(), seed % 7 == 0 ? QBrush(g) : QBrush(QColor::fromHsv((seed * 53) % 360, 60, 230)));
    // 12 to 21 shapes: seed 13 gives 12 + 3 = 15. They may run over the right and lower edges,
    // where the painter clips them.
    for (int i = 0; i < 12 + seed % 10; ++i) {
        p.setBrush(QColor::fromHsv(pick(0, 359), pick(80, 255), pick(80, 255)));
        p.setPen(QPen(Qt::black, pick(1, 4)));
        const QRect r(pick(0, w - 1), pick(0, h - 1), pick(w / 20 + 1, w / 3 + 1), pick(h / 20 + 1, h / 3 + 1));
        if (i % 2)
            p.drawEllipse(r);
        else
            p.drawRect(r);
    }
    // Qt substitutes another font where this one is not installed, and the captions then have
    // other pixels.
    QFont f("Liberation Sans");
    // A 90 pixel high logo would get 90 / 12 = 7 pixels, so 10 is the floor; at 1080 the caption
    // is 90 pixels high.
    f.setPixelSize(std::max(10, h / 12));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(img.rect().adjusted(w / 20, h / 20, -w / 20, -h / 20), Qt::TextWordWrap,
               QString::fromStdString(sentence(8)));
    // The painter still refers to img, so it has to finish before the image is returned.
    p.end();
    return img;
}

// Half the 1-bit pictures are dithered (scanned-looking), half are line art.
QImage withBits(const QImage& img, int bits, bool dithered = false)
{
    // The dithered flag matters only here; the 8-bit branch ignores it.
    if (bits == 1)
        return img.convertToFormat(QImage::Format_Mono,
                                   Qt::MonoOnly | (dithered ? Qt::DiffuseDither : Qt::ThresholdDither));
    if (bits == 8)
        return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    // Any other depth, 24 in the calls here, leaves the RGB32 image as it is.
    return img;
}

// The depth chosen by withBits reaches the record only through EncodeBmp, as the record loads BMP
// bytes and not the image.
std::unique_ptr<sld::TDemoBitmap> bitmap(const std::string& frame, const QImage& img, std::uint32_t flags)
{
    auto b = std::make_unique<sld::TDemoBitmap>();
    b->FFrameName = frame;
    b->FFlags = flags;
    b->FGraphic->LoadFromBytes(sld::EncodeBmp(img));
    return b;
}

// ------------------------------------------------------------ clips

void ffmpeg(const QStringList& args)
{
    // waitForFinished also returns false when the program cannot be started or runs past two
    // minutes. The exit status is tested before the code because a crashed process has no
    // meaningful exit code.
    QProcess p;
    p.start("ffmpeg", QStringList{"-v", "error", "-y"} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed: " + p.readAllStandardError().toStdString());
}

// The big clip: 640 x 480 motion JPEG with grain and mono sound, about
// 9.6 MB; the others are short 160 x 120 clips of a few dozen kilobytes.
QString makeClip(const QTemporaryDir& dir, int index, bool big)
{
    // The index keeps the names apart, since all clips stay in the directory until main has
    // encoded the parts. The record holds just the path.
    const QString path = dir.filePath(QString("clip%1.avi").arg(index));
    if (big) {
        // The grain changes from frame to frame and keeps the JPEG pictures large. The sound is
        // only 22050 samples x 2 bytes x 4.9 s, about 216 kB, so the length and -q:v decide the
        // size.
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=22050", "-t", "4.9", "-vf", "noise=alls=12:allf=t",
                "-c:v", "mjpeg", "-q:v", "4", "-c:a", "pcm_s16le", "-ac", "1", path});
    } else {
        // 0.8 s at 15 frames/s is 12 frames without sound; the hue turns by 17 degrees per index,
        // so slide 3's clip is turned by 51.
        ffmpeg({"-f", "lavfi", "-i",
                QString("testsrc2=size=160x120:rate=15,hue=h=%1").arg(index * 17), "-t", "0.8",
                "-c:v", "mjpeg", "-q:v", "12", path});
    }
    return path;
}

std::unique_ptr<sld::TDemoAVI> clip(const std::string& frame, const QString& path, bool autoPlay)
{
    auto c = std::make_unique<sld::TDemoAVI>();
    c->FFrameName = frame;
    c->FFlags = autoPlay ? std::uint32_t(sld::dfAutoPlay) : 0u;
    c->FFileName = path.toStdString();
    return c;
}

// ------------------------------------------------------------ the show

const char* kPictureFrames[] = {"GRAPHIC", "TOPLEFT", "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT",
                                "CENTER", "RIGHT", "SIDEBAR"};
// Indexed by the same n % 8 as kPictureFrames, so size and frame go in pairs: 1024 x 768 always
// lands in BOTTOMRIGHT. Both tables must keep eight entries.
const QSize kPictureSizes[] = {{320, 240}, {640, 480}, {800, 600}, {200, 150}, {1024, 768},
                               {400, 300}, {160, 120}, {512, 384}};

// Gives 20 records: the 17 frame definitions, one text and two bitmaps. main starts its bitmap
// count at those two.
TDemoFrame commonPart()
{
    TDemoFrame f;
    for (const auto& s : kFrames)
        f.Add(frameDef(s));
    f.Add(plainText("TITLE", "Prezentacja wzorcowa — pomiar wydajności", sld::dfTitleBackground));
    QImage tile(96, 96, QImage::Format_RGB32);
    tile.fill(QColor(sld::bench::ShapedBackground));
    f.Add(bitmap("FULL", tile, sld::dfTitleBackground));
    f.Add(bitmap("LOGO", withBits(drawing(240, 90, 1), 8), sld::dfAlignRight | sld::dfAlignBottom));
    return f;
}

// Builds slide s, counted from 0, and adds its pictures to bitmaps. The conditions on s produce
// the totals of the whole show, so changing one changes the record counts.
TDemoFrame slidePart(int s, const QTemporaryDir& dir, const QByteArray& wmf, int& bitmaps)
{
    using namespace sld::bench;
    TDemoFrame f;
    // Other slides have at most 9 paragraphs, which leaves this one clearly the longest. It draws
    // no number for the count.
    const int paragraphs = s == LongestRtfSlide ? 28 : pick(3, 9);
    f.Add(rtfText(s % 4 == 1 ? "RTFSIDE" : "RTFMAIN", rtfDocument(paragraphs)));
    // Slides 0 to 38 give 39 plain texts, and the title in the common part is the 40th.
    if (s < 39)
        f.Add(plainText(s % 2 ? "FOOTER" : "LEFT", paragraph(pick(2, 6)),
                        s % 3 == 0 ? std::uint32_t(sld::dfAlignLeft) : s % 3 == 1 ? std::uint32_t(sld::dfAlignRight) : 0u));
    if (s == HeaviestBitmapSlide) {
        // Full-screen pictures of every depth, each fitted to the screen.
        f.Add(bitmap("FULL", drawing(1920, 1080, 900), 0));
        f.Add(bitmap("CENTER", withBits(drawing(1920, 1080, 901), 1), 0));
        f.Add(bitmap("GRAPHIC", withBits(drawing(1024, 768, 902), 8), 0));
        bitmaps += 3;
    } else {
        // Twelve slides get three pictures and 29 get two, 94 in all; with the three full-screen
        // ones and the common part's two that makes 99.
        const int count = s % 3 == 0 && s < 39 ? 3 : 2;
        for (int i = 0; i < count; ++i, ++bitmaps) {
            // Unique per picture, as i stays below 3. Slide 4's second picture has n = 13: frame
            // CENTER, 400 x 300, 8 bits, no flags.
            const int n = s * 3 + i;
            // The big clip's slide keeps its pictures small: the clip is the slide.
            const QSize size = s == BigClipSlide ? QSize(200 - 40 * i, 150 - 30 * i) : kPictureSizes[n % 8];
            // n % 3 equals i, so the first picture has 1 bit, the second 8 and the third 24;
            // slides with two pictures have no 24-bit one.
            const int bits = n % 3 == 0 ? 1 : n % 3 == 1 ? 8 : 24;
            std::uint32_t flags = n % 5 == 0 ? sld::dfAlignLeft | sld::dfAlignTop : 0;
            // Tiling replaces the alignment instead of joining it: n = 55, slide 18's second
            // picture, is divisible by both 5 and 11 and is only tiled.
            if (n % 11 == 0) {
                flags = sld::dfTileHorz | sld::dfTileVert;
            }
            f.Add(bitmap(kPictureFrames[n % 8], withBits(drawing(size.width(), size.height(), n), bits, n % 2 == 0),
                         flags));
        }
    }
    // The odd slides 1 to 39 give the 20 clips. Those with s % 4 == 3 start by themselves; the big
    // clip on slide 21 does not, as 21 % 4 is 1.
    if (s % 2 == 1 && s <= 39)
        f.Add(clip("GRAPHIC", makeClip(dir, s, s == BigClipSlide), s % 4 == 3));
    if (s == MetafileSlide) {
        auto m = std::make_unique<sld::TDemoMetafile>();
        m->FFrameName = "TOPRIGHT";
        m->FGraphic->LoadFromBytes(wmf);
        f.Add(std::move(m));
    }
    return f;
}

void writeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in the failed state too, so this one test covers opening and
    // writing.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed;
    // the tool then needs no display. The object itself is needed for drawing text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Tested after the application is made, because Qt removes the options it knows from argc and
    // argv.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-shaped-show <player> <output executable> <output payload>\n");
        return 2;
    }
    try {
        // Lives inside the try block, so the clips are deleted on an exception as well.
        QTemporaryDir dir;
        const QByteArray wmf = readFile(SLD_SOURCE_DIR "/samples/metafiles/logo.wmf");
        sld::TPayloadWriter writer;
        std::size_t records = 0, largest = 0;
        // Each part is encoded and measured as soon as it is built, so only its bytes stay in the
        // writer.
        const auto add = [&](const TDemoFrame& f) {
            const auto bytes = sld::EncodePart(f);
            largest = std::max(largest, bytes.size());
            records += std::size_t(f.Count());
            writer.AddPart(bytes);
        };
        int bitmaps = 2;
        // The common part has to be part 0, since readers take slide s from part s + 1.
        add(commonPart());
        // The slides share the generator, so they must be built in ascending order to come out the
        // same.
        for (int s = 0; s < sld::bench::ShapedSlides; ++s)
            add(slidePart(s, dir, wmf, bitmaps));
        const auto payload = writer.Build();
        writeFile(argv[3], payload);
        const QByteArray player = readFile(QString::fromLocal8Bit(argv[1]));
        writeFile(argv[2], sld::AttachPayload(std::span(reinterpret_cast<const std::uint8_t*>(player.constData()),
                                                        std::size_t(player.size())),
                                              payload));
        // A newly written file is not executable; copying the player's permissions makes the show
        // runnable.
        QFile::setPermissions(QString::fromLocal8Bit(argv[2]),
                              QFile::permissions(QString::fromLocal8Bit(argv[1])));
        std::printf("shaped show: %d parts, %zu records (%d bitmaps), payload %.2f MB, largest part "
                    "%.2f MB inflated\n",
                    writer.PartCount(), records, bitmaps, payload.size() / 1e6, largest / 1e6);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-shaped-show: %s\n", e.what());
        return 1;
    }
    return 0;
}
