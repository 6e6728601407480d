// The cache that keeps tiles from slide to slide: a byte cap, the longest
// unused image dropped first, an image keyed by its picture's serial and
// size.
#include "platform/picture/PictureCache.h"

#include <gtest/gtest.h>

namespace {

using namespace sld;

TEST(PictureCache, DropsTheLongestUnusedPastItsCap)
{
    // Room for two 10 x 10 images (400 bytes each).
    TPictureCache cache(800);
    QImage a(10, 10, QImage::Format_ARGB32_Premultiplied), b = a.copy(), c = a.copy();
    cache.Keep(1, a.size(), a);
    cache.Keep(2, b.size(), b);
    EXPECT_FALSE(cache.Find(1, a.size()).isNull());   // 1 used last now
    cache.Keep(3, c.size(), c);                        // 2 goes
    EXPECT_TRUE(cache.Find(2, b.size()).isNull());
    EXPECT_FALSE(cache.Find(1, a.size()).isNull());
    EXPECT_FALSE(cache.Find(3, c.size()).isNull());
    EXPECT_TRUE(cache.Find(3, QSize(5, 5)).isNull());  // another size is another picture
    EXPECT_EQ(cache.Bytes(), 800u);
    // Larger than half the cap, or of a picture without a serial: not kept.
    cache.Keep(4, QSize(15, 15), QImage(15, 15, QImage::Format_ARGB32_Premultiplied));
    cache.Keep(0, a.size(), a);
    EXPECT_TRUE(cache.Find(4, QSize(15, 15)).isNull());
    EXPECT_TRUE(cache.Find(0, a.size()).isNull());
}

} // namespace
