// Malformed metafiles: every fixture cut short at every length and with
// every single byte flipped either loads and plays or raises PictureError
// (playing may stop with TBudgetError, a flipped size asking for a bitmap
// larger than a slide may hold); nothing crashes, hangs or reads outside
// the bytes (the sanitizer build checks the last).

#include "MetafileFixtures.h"
#include "RenderHelpers.h"

#include "platform/picture/DrawBudget.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace mftest;

namespace {

int LoadAndPlay(const std::string& bytes, QImage& canvas)
{
    sld::TMetafilePicture pic;
    try {
        pic.LoadFromBytes(Q(bytes));
    } catch (const sld::PictureError&) {
        return 0;
    }
    QPainter p(&canvas);
    try {
        pic.StretchDraw(p, canvas.rect());
    } catch (const sld::TBudgetError&) {
    }
    return 1;
}

TEST(MetafileRobustness, TruncatedAndFlippedFixturesNeverCrash)
{
    QImage canvas(48, 48, QImage::Format_RGB32);
    for (const auto& [name, bytes] : AllFixtures()) {
        SCOPED_TRACE(name);
        int loaded = 0;
        for (std::size_t n = 0; n < bytes.size(); ++n)
            loaded += LoadAndPlay(bytes.substr(0, n), canvas);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            for (std::uint8_t mask : {0xFF, 0x80}) {
                std::string flipped = bytes;
                flipped[i] = char(flipped[i] ^ mask);
                loaded += LoadAndPlay(flipped, canvas);
            }
        }
        // Cutting inside the records still leaves a readable header.
        EXPECT_GT(loaded, 0);
    }
}

} // namespace
