// Tables as the engine prints them: each row is compared, pixel for pixel,
// with its cells' paragraphs printed one by one into the rectangles the
// cells' edges give (\trleft, \cellx, \trgaph), so cells stand side by side,
// wrap inside their own width and a row is as tall as its tallest cell.
// At 144 dots per inch a pixel is ten twips, so every edge is a whole pixel.
#include "platform/rtf/RichTextEngine.h"

#include "ImageCompare.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sld;
using sldtest::imagesMatch;

namespace {

constexpr int kDpi = 144;                       // ten twips a pixel
const TwipsRect kPage{0, 0, 6000, 3000};        // 600 x 300 pixels
const QSize kImage(600, 300);

// Times New Roman at 12 points, as every fixture writes it.
const std::string kHead = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 ";

QImage Print(const std::string& rtf, const TwipsRect& r = kPage)
{
    QImage img(kImage, QImage::Format_RGB32);
    img.fill(Qt::white);
    TRichTextEngine e;
    e.LoadFromRtf(QByteArray::fromStdString(rtf));
    QPainter p(&img);
    e.Render(p, r, kDpi, kDpi);
    return img;
}

// One cell's text where it must land: the paragraphs, printed alone from
// the text's left edge (cell edge plus gap) to its right edge, in twips.
struct Piece {
    int left, right;     // twips
    std::string body;    // RTF paragraphs
};

struct TableCase {
    const char* name;
    std::string table;           // the document's body
    std::vector<Piece> pieces;   // the same text, cell by cell
    int bottom = kPage.bottom;   // twips: where the page ends
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class TableLayout : public testing::TestWithParam<TableCase> {};

const TableCase kTables[] = {
    // Two cells, 100 twips of gap on each side of each text.
    {"CellsSideBySideAtTheirEdges",
     "\\trowd\\trgaph100\\cellx2000\\cellx5000\\pard\\intbl Left\\cell Right\\cell\\row",
     {{100, 1900, "Left"}, {2100, 4900, "Right"}}},
    // Text longer than its cell breaks inside the cell, not across the row.
    {"TextWrapsInsideItsCell",
     "\\trowd\\trgaph60\\cellx1500\\cellx4000\\pard\\intbl one two three four five six\\cell"
     " short\\cell\\row",
     {{60, 1440, "one two three four five six"}, {1560, 3940, "short"}}},
    // Three paragraphs in the first cell: the next row starts below the
    // third, in both columns.
    {"RowAsTallAsItsTallestCell",
     "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a1\\par a2\\par a3\\cell b\\cell\\row"
     "\\trowd\\cellx2000\\cellx4000\\pard\\intbl c\\cell d\\cell\\row",
     {{0, 2000, "a1\\par a2\\par a3\\par c"}, {2000, 4000, "b\\par\\par\\par d"}}},
    // \trleft moves the first cell's left edge.
    {"TrleftMovesTheFirstCell",
     "\\trowd\\trleft1000\\trgaph50\\cellx3000\\cellx5000\\pard\\intbl x\\cell y\\cell\\row",
     {{1050, 2950, "x"}, {3050, 4950, "y"}}},
    // Word's usual row: the first cell's edge as far left of the text's
    // edge as the gap, so the first cell's text starts at the text's edge.
    {"NegativeTrleftAlignsTheTextWithTheParagraphs",
     "above\\par\\trowd\\trleft-100\\trgaph100\\cellx2000\\cellx4000\\pard\\intbl x\\cell y\\cell\\row",
     {{0, 1900, "above\\par x"}, {2100, 3900, "\\par y"}}},
    // A centred row stands in the middle of the page, a right-aligned one
    // at its right edge: the 3500 twips from \trleft to the last edge
    // start at 1250.
    {"CentredRowInTheMiddle",
     "\\trowd\\trqc\\trleft500\\trgaph100\\cellx2000\\cellx4000\\pard\\intbl x\\cell y\\cell\\row",
     {{1350, 2650, "x"}, {2850, 4650, "y"}}},
    {"RightAlignedRowAtTheRightEdge",
     "\\trowd\\trqr\\trgaph100\\cellx2000\\cellx4000\\pard\\intbl x\\cell y\\cell\\row",
     {{2100, 3900, "x"}, {4100, 5900, "y"}}},
    // Rows with other edges keep their own: the second row's cell starts at
    // 3000 though the first row has an edge at 2000 only.
    {"EachRowKeepsItsOwnEdges",
     "\\trowd\\cellx2000\\cellx5000\\pard\\intbl p\\cell q\\cell\\row"
     "\\trowd\\cellx3000\\cellx5000\\pard\\intbl r\\cell s\\cell\\row",
     {{0, 2000, "p\\par r"}, {2000, 5000, "q"}, {3000, 5000, "\\par s"}}},
    // A table after a paragraph starts on the next line; text after it
    // follows its last row.
    {"ParagraphsBeforeAndAfter",
     "before\\par\\trowd\\cellx2500\\cellx5000\\pard\\intbl mine\\cell next\\cell\\row\\pard after",
     {{0, 6000, "before\\par mine\\par after"}, {2500, 5000, "\\par next"}}},
    // Formats inside a cell are the cell's own: alignment and size.
    {"CellParagraphFormats",
     "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\qr right\\cell\\pard\\intbl\\qc\\fs36 big\\cell\\row",
     {{0, 3000, "\\qr right"}, {3000, 6000, "\\qc\\fs36 big"}}},
    // A page three and a half lines high (a line is 28 pixels) below a
    // paragraph: the second cell's third line does not fit, so it and
    // everything below its top stay undrawn, in every cell.
    {"PageEndsAtTheFirstLineThatDoesNotFit",
     "before\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b1\\par b2\\par b3\\cell\\row"
     "\\pard after",
     {{0, 2000, "before\\par a"}, {2000, 4000, "\\par b1\\par b2"}}, 1000},
};

INSTANTIATE_TEST_SUITE_P(Rtf, TableLayout, testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TableLayout, CellsLandWhereTheirEdgesSay)
{
    const TableCase& c = GetParam();
    const QImage actual = Print(kHead + c.table + "}", TwipsRect{kPage.left, kPage.top, kPage.right, c.bottom});
    QImage expected(kImage, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (const Piece& piece : c.pieces) {
        TRichTextEngine e;
        e.LoadFromRtf(QByteArray::fromStdString(kHead + piece.body + "}"));
        QPainter p(&expected);
        e.Render(p, TwipsRect{piece.left, kPage.top, piece.right, c.bottom}, kDpi, kDpi);
    }
    // The same glyphs at the same whole pixels: only rounding of the
    // anti-aliased edges may differ, and no pixel by more than that.
    EXPECT_TRUE(imagesMatch(actual, expected, {16, 0.0}, QString("rtf-table-") + c.name));
}

// The longest run of black pixels on any row of img between x0 and x1.
int LongestBlackRun(const QImage& img, int x0, int x1, int* atY = nullptr)
{
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = x0; x < x1; ++x) {
            run = qGray(img.pixel(x, y)) < 64 ? run + 1 : 0;
            if (run > best) {
                best = run;
                if (atY)
                    *atY = y;
            }
        }
    }
    return best;
}

// A bottom border under both cells of a row is one black line from the
// table's left edge to the last cell's right edge; without \clbrdrb, none.
TEST(TableBorders, BottomBorderSpansTheCells)
{
    const std::string row = "\\trowd\\clbrdrb\\brdrs\\brdrw20\\cellx2000\\clbrdrb\\brdrs\\cellx4500"
                            "\\pard\\intbl a\\cell b\\cell\\row\\pard after}";
    const QImage img = Print(kHead + row);
    int y = -1;
    const int run = LongestBlackRun(img, 0, 600, &y);
    if (run < 440)
        img.save(QStringLiteral(SLD_BINARY_DIR "/tests/failures/rtf-table-border-actual.png"));
    EXPECT_NEAR(run, 450, 2);   // 4500 twips
    // Below the first line of text, above the text that follows the table.
    EXPECT_GT(y, 10);
    EXPECT_LT(y, 40);

    const std::string plain = "\\trowd\\cellx2000\\cellx4500\\pard\\intbl a\\cell b\\cell\\row\\pard after}";
    EXPECT_LT(LongestBlackRun(Print(kHead + plain), 0, 600), 30);
}

QRect BoxOf(const QImage& img, QRgb colour)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// \clcbpat fills its cell, from edge to edge and over the row's height,
// and no other cell.
TEST(TableShading, FillsItsCell)
{
    const std::string doc = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                            "\\trowd\\trgaph100\\cellx1000\\clcbpat1\\cellx3000\\cellx4000"
                            "\\pard\\intbl a\\cell b\\par b\\cell c\\cell\\row\\pard after}";
    const QImage img = Print(doc);
    const QRect red = BoxOf(img, qRgb(255, 0, 0));
    if (red != QRect(100, 0, 200, red.height()))
        img.save(QStringLiteral(SLD_BINARY_DIR "/tests/failures/rtf-table-shading-actual.png"));
    EXPECT_EQ(red.left(), 100);
    EXPECT_EQ(red.right(), 299);
    EXPECT_EQ(red.top(), 0);
    // Two lines of 28 pixels.
    EXPECT_NEAR(red.height(), 56, 1);
}

} // namespace
