// Character spacing (\expnd in quarter points, \expndtw in twips) and width
// scaling (\charscalex, per cent) as printed: ten capital Ms on a red
// highlight, whose box is measured against the same text without them.
// At 144 dots per inch a pixel is ten twips.
#include "platform/rtf/RichTextEngine.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

using namespace sld;

namespace {

constexpr int kDpi = 144;
const QRgb kRed = qRgb(255, 0, 0);

// Width in pixels of the red box the body prints.
int HighlightWidth(const std::string& body, QImage* shown = nullptr)
{
    QImage img(900, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    TRichTextEngine e;
    e.LoadFromRtf(QByteArray::fromStdString(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\f0\\fs24\\highlight1 " + body + "}"));
    QPainter p(&img);
    e.Render(p, TwipsRect{0, 0, 9000, 1200}, kDpi, kDpi);
    p.end();
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == kRed) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (shown)
        *shown = img;
    return right < left ? 0 : right - left + 1;
}

struct WidthCase {
    const char* name;
    const char* body;   // ten Ms under some format
    double scale;       // expected width = plain * scale + extra
    int extra;          // pixels
    int tolerance;      // pixels
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

class CharacterWidth : public testing::TestWithParam<WidthCase> {};

const WidthCase kWidths[] = {
    // 100 twips = 10 px after each of ten characters.
    {"ExpndtwAddsTwipsAfterEachCharacter", "\\expndtw100 MMMMMMMMMM", 1.0, 100, 2},
    // \expnd8: 8 quarter points = 40 twips = 4 px, ten times.
    {"ExpndCountsQuarterPoints", "\\expnd8 MMMMMMMMMM", 1.0, 40, 2},
    // Condensed: -20 twips = -2 px each.
    {"NegativeSpacingCondenses", "\\expndtw-20 MMMMMMMMMM", 1.0, -20, 2},
    // Only the five Ms inside the group are spaced.
    {"SpacingEndsWithItsGroup", "{\\expndtw100 MMMMM}MMMMM", 1.0, 50, 2},
    {"CharscalexHalvesTheWidth", "\\charscalex50 MMMMMMMMMM", 0.5, 0, 4},
    {"CharscalexDoublesTheWidth", "\\charscalex200 MMMMMMMMMM", 2.0, 0, 6},
    {"CharscalexHundredIsNatural", "\\charscalex200\\charscalex100 MMMMMMMMMM", 1.0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Rtf, CharacterWidth, testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CharacterWidth, BoxGrowsAsTheFormatSays)
{
    const WidthCase& c = GetParam();
    const int plain = HighlightWidth("MMMMMMMMMM");
    ASSERT_GT(plain, 100);
    QImage shown;
    const int width = HighlightWidth(c.body, &shown);
    const int expected = static_cast<int>(plain * c.scale + 0.5) + c.extra;
    if (std::abs(width - expected) > c.tolerance)
        shown.save(QStringLiteral(SLD_BINARY_DIR "/tests/failures/rtf-width-") + c.name + "-actual.png");
    EXPECT_NEAR(width, expected, c.tolerance) << "plain " << plain;
}

} // namespace
