// The corpus run's comparer (scripts/corpus/measure.py) on tiny pictures
// drawn here, and corpus.sh itself on a corpus of three bitmaps made here
// and on a few files of the shared corpus when it is there.
#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using tooltest::ToolRun;

const QString kMeasure = SLD_SOURCE_DIR "/scripts/corpus/measure.py";
const QString kCorpusSh = SLD_SOURCE_DIR "/corpus.sh";
const QString kSharedCorpus = SLD_SOURCE_DIR "/../shared/corpus";

constexpr int kRight = 0;  // measure.py's exit status for drawn right
constexpr int kWrong = 3;  // and for drawn wrong

// Why the comparer cannot run here, or empty when it can.
QString missingTools()
{
    for (const char* tool : {"python3", "convert", "identify"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QString(tool) + " is missing (python3 and ImageMagick run the comparer)";
    return {};
}

QImage white(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Thin anti-aliased strokes and a disc, like a line drawing or a few glyphs,
// drawn dx pixels to the right and `scale` times larger.
QImage drawing(double dx, bool withDisc = true, QColor disc = Qt::blue, int scale = 1)
{
    QImage img = white(96 * scale, 64 * scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(dx, 0);
    p.setPen(QPen(Qt::black, 1.0));
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(8 + 6 * i, 8), QPointF(14 + 6 * i, 56));
    if (withDisc) {
        p.setBrush(disc);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(68, 32), 18, 18);
    }
    return img;
}

// A page of four lines of text-like marks on white, mostly blank, its text
// `scale` times as large and moved by (dx, dy) pixels.
QImage page(int dx = 0, int dy = 0, double scale = 1.0)
{
    QImage img = white(400, 500);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(40 + dx, 40 + dy);
    p.scale(scale, scale);
    p.setPen(QPen(Qt::black, 1.2));
    for (int line = 0; line < 4; ++line)
        for (int c = 0; c < 30; ++c) {
            const double x = 9.0 * c;
            const double y = 16.0 * line;
            p.drawLine(QPointF(x, y), QPointF(x + 3 + c % 4, y + 10));  // a glyph's stroke
            if (c % 3 == 0)
                p.drawEllipse(QPointF(x + 4, y + 6), 2.5, 3.5);  // a bowl
        }
    return img;
}

// A bitmap of four flat colour blocks, of odd width and height (the player
// fits such a picture into one pixel less); `shade` is added to the red
// block.
QImage blocks(int shade = 0, QColor third = Qt::green)
{
    QImage img = white(41, 21);
    QPainter p(&img);
    p.fillRect(0, 0, 10, 21, QColor(200 + shade, 0, 0));
    p.fillRect(10, 0, 10, 21, Qt::black);
    p.fillRect(20, 0, 10, 21, third);
    p.fillRect(30, 0, 11, 21, QColor(128, 128, 128));
    return img;
}

struct MeasureRow {
    const char* name;  // what the row checks
    const char* kind;  // measure.py's profile
    std::function<QImage()> ours;
    std::function<QImage()> reference;
    int verdict;  // kRight or kWrong
};

void PrintTo(const MeasureRow& row, std::ostream* os) { *os << row.name; }

class Measure : public testing::TestWithParam<MeasureRow> {};

TEST_P(Measure, TellsAVisiblyWrongPictureFromRenderingNoise)
{
    if (const QString why = missingTools(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const MeasureRow& row = GetParam();
    const QString dir = sldtest::scratchDir(QString("corpus-measure-") + row.name);
    ASSERT_TRUE(row.ours().save(dir + "/ours.png"));
    ASSERT_TRUE(row.reference().save(dir + "/ref.png"));
    const ToolRun r = tooltest::runProgram("python3", {kMeasure, row.kind, dir + "/ours.png", dir + "/ref.png",
                                                       dir + "/diff.png"});
    EXPECT_EQ(r.exitCode, row.verdict) << r.out.toStdString() << r.err.toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(verdict["right"].toBool(), row.verdict == kRight) << r.out.toStdString();
    const QImage diff(dir + "/diff.png");
    ASSERT_FALSE(diff.isNull()) << "no difference picture";
    // The difference picture marks the differing pixels red; a right
    // drawing has at most its share of them.
    const int red = sldtest::countColour(diff, diff.rect(), qRgb(255, 0, 0));
    if (row.verdict == kWrong && verdict["size_ok"].toBool()) {
        EXPECT_GT(red, 0);
    }
    if (row.verdict == kRight) {
        EXPECT_LE(red, diff.width() * diff.height() / 10) << "a right drawing with most pixels marked";
    }
}

const MeasureRow kMeasureRows[] = {
    {"SamePictureIsRight", "metafile", [] { return drawing(0); }, [] { return drawing(0); }, kRight},
    {"StrokesHalfAPixelOffAreRight", "metafile", [] { return drawing(0.5); }, [] { return drawing(0); }, kRight},
    {"StrokesOnePixelOffAreRight", "metafile", [] { return drawing(1); }, [] { return drawing(0); }, kRight},
    {"MissingDiscIsWrong", "metafile", [] { return drawing(0, false); }, [] { return drawing(0); }, kWrong},
    {"DiscInAnotherColourIsWrong", "metafile", [] { return drawing(0, true, Qt::red); },
     [] { return drawing(0); }, kWrong},
    {"DrawnTwiceAsLargeIsWrongBySize", "metafile", [] { return drawing(0, true, Qt::blue, 2); },
     [] { return drawing(0); }, kWrong},
    {"TextMovedAFewPixelsIsRightAsText", "rtf", [] { return page(7, 6); }, [] { return page(); }, kRight},
    {"TextLargerOnAMostlyBlankPageIsWrong", "rtf", [] { return page(0, 0, 1.15); }, [] { return page(); },
     kWrong},
    {"TextMovedFarIsWrong", "rtf", [] { return page(0, 40); }, [] { return page(); }, kWrong},
    {"BitmapChannelRoundedBy7IsRight", "bitmap", [] { return blocks(7); }, [] { return blocks(0); }, kRight},
    {"BitmapBlockInAnotherColourIsWrong", "bitmap", [] { return blocks(0, Qt::cyan); }, [] { return blocks(0); },
     kWrong},
    {"BitmapStrokesOnePixelOffAreWrong", "bitmap", [] { return drawing(1); }, [] { return drawing(0); }, kWrong},
};

INSTANTIATE_TEST_SUITE_P(Rows, Measure, testing::ValuesIn(kMeasureRows),
                         [](const auto& info) { return std::string(info.param.name); });

QJsonArray results(const QString& out)
{
    QFile f(out + "/results.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

QString classOf(const QJsonArray& rows, const QString& rel)
{
    for (const QJsonValue& v : rows)
        if (v["rel"].toString() == rel)
            return v["class"].toString();
    return "absent";
}

ToolRun corpusRun(const QStringList& args)
{
    return tooltest::runProgram("bash", QStringList{kCorpusSh, "--build", SLD_BINARY_DIR} + args, 280000);
}

// A corpus of three bitmaps in the suite's layout, g/ beside html/, where a
// reference is the PNG of the same name: one drawn as its reference shows
// it, one whose reference shows another colour, one that is no bitmap.
TEST(CorpusRun, SortsItsFilesAndShowsThemOnThePage)
{
    if (const QString why = missingTools(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString dir = sldtest::scratchDir("corpus-run-own");
    const QString suite = dir + "/corpus/bmp/own+suite";
    ASSERT_TRUE(QDir().mkpath(suite + "/g") && QDir().mkpath(suite + "/html"));
    ASSERT_TRUE(blocks().save(suite + "/g/blocks.bmp", "BMP"));
    ASSERT_TRUE(blocks().save(suite + "/html/blocks.png"));
    ASSERT_TRUE(blocks().save(suite + "/g/recoloured.bmp", "BMP"));
    ASSERT_TRUE(blocks(0, Qt::cyan).save(suite + "/html/recoloured.png"));
    ASSERT_TRUE(tooltest::writeBytes(suite + "/g/junk.bmp", {'B', 'M', 1, 2, 3}));

    const ToolRun r = corpusRun({"--corpus", dir + "/corpus", "--out", dir + "/out"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = results(dir + "/out");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(classOf(rows, "bmp/own+suite/g/blocks.bmp"), "right");
    EXPECT_EQ(classOf(rows, "bmp/own+suite/g/recoloured.bmp"), "wrong");
    EXPECT_EQ(classOf(rows, "bmp/own+suite/g/junk.bmp"), "refused");
    // The summary row: tried, right, wrong, of them wrong in size, refused,
    // failed, no reference.
    EXPECT_TRUE(r.out.contains(QRegularExpression(R"(bmp/own\+suite/g\s+3\s+1\s+1\s+0\s+1\s+0\s+0)")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QRegularExpression(R"(all \d+ s)"))) << "the run's time";

    QFile page(dir + "/out/index.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* picture : {"ours.png", "ref.png", "diff.png"}) {
        const QString path = QString("cases/bmp_own_suite_g_recoloured.bmp/") + picture;
        EXPECT_TRUE(html.contains("src=\"" + path + "\"")) << path.toStdString();
        EXPECT_TRUE(QFile::exists(dir + "/out/" + path)) << path.toStdString();
    }
    // Ours is the bitmap as drawn on the slide, pixel for pixel.
    EXPECT_TRUE(sldtest::imagesMatch(QImage(dir + "/out/cases/bmp_own_suite_g_blocks.bmp/ours.png"), blocks(),
                                     {0, 0.0}, "corpus-run-ours"));
}

// The BMP suite's own page names each image's references.
TEST(CorpusRun, TakesTheBmpSuitesReferencesFromItsPage)
{
    if (!QFile::exists(kSharedCorpus + "/bmp/jsummers+bmpsuite/html/bmpsuite.html"))
        GTEST_SKIP() << "no shared corpus at " << kSharedCorpus.toStdString();
    if (const QString why = missingTools(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString dir = sldtest::scratchDir("corpus-run-shared");
    // pal8-0.bmp and pal8.bmp have one reference, pal8.png, on the page.
    const ToolRun r = corpusRun({"--corpus", kSharedCorpus, "--out", dir + "/out", "--only",
                                 "jsummers+bmpsuite/g/pal8-0.bmp", "--only", "jsummers+bmpsuite/g/pal8.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = results(dir + "/out");
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& v : rows) {
        EXPECT_EQ(v["class"].toString(), "right") << v["rel"].toString().toStdString();
        EXPECT_TRUE(v["ref"].toString().endsWith("html/pal8.png")) << v["ref"].toString().toStdString();
    }
}

} // namespace
