// The item classes: pictures, clips, frames.
#include "demo/DemoAVI.h"
#include "demo/DemoFrame.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "platform/io/ByteReader.h"
#include "platform/metafile/MetafilePicture.h"
#include "platform/picture/BitmapPicture.h"
#include "platform/tempfile/TempFile.h"

#include "RecordFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace sld;
using namespace recfix;

namespace {

// Converts Qt's signed char bytes to the fixture's byte vector, so file contents and encoded
// pictures compare directly with expected bytes.
Bytes toBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// Width and height differ, so a decoder that swapped them would fail the size checks in the bitmap
// tests.
Bytes tinyBmp()
{
    QImage img(5, 3, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    return toBytes(EncodeBmp(img));
}

// A placeable WMF of 1440 x 720 units at 1440 units per inch (96 x 48
// pixels), holding only its header and the end record.
Bytes tinyWmf()
{
    Bytes head = u32(0x9AC6CDD7) + u16(0) +              // key, handle
                 u16(0) + u16(0) + u16(1440) + u16(720) +  // bounding box
                 u16(1440) + u32(0);                       // units per inch, reserved
    // The check sum XORs the ten little-endian 16-bit words before it. Here the two 1440s cancel
    // and zeros add nothing, leaving 0xCDD7 ^ 0x9AC6 ^ 0x02D0 = 0x55C1. It is taken before the sum
    // itself is appended, so a field added to the header must go in above this loop.
    unsigned sum = 0;
    for (std::size_t i = 0; i < head.size(); i += 2)
        sum ^= unsigned(head[i] | (head[i + 1] << 8));
    head = head + u16(sum);
    // Sizes count 16-bit words: 9 for this header plus 3 for the end record give the 12 declared.
    // The end record is also the largest record, hence 3.
    const Bytes wmf = u16(1) + u16(9) + u16(0x300) + u32(12) +  // type, header words, version, size in words
                      u16(0) + u32(3) + u16(0) +                // objects, largest record, parameters
                      u32(3) + u16(0);                          // end record
    return head + wmf;
}

// The parts stand in the order in which the items write them: flags, frame name, image, then the 0
// that ends the body. The tests comparing saved bytes depend on this order and on the name being
// the default one.
Bytes graphicBody(const Bytes& image, std::uint32_t flags = 0)
{
    return knownPart(2, u32(flags)) + stringPart(10000, u"GRAPHIC") + bigPart(160, image) + bytes({0});
}

TEST(BitmapItem, DecodesAndSavesTheSameBytes)
{
    const Bytes body = graphicBody(tinyBmp(), dfTileHorz | dfTileVert);
    auto item = readAs<TDemoBitmap>(1, body);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->FGraphic->Width(), 5);
    EXPECT_EQ(item->FGraphic->Height(), 3);
    EXPECT_EQ(item->FFlags, dfTileHorz | dfTileVert);
    // The size field counts its own header too: 2 bytes of class id and 4 of size, hence 6 more
    // than the body.
    EXPECT_EQ(item->SaveToBytes(), u16(1) + u32(std::uint32_t(6 + body.size())) + body);
}

TEST(BitmapItem, WithoutFlagsOrFrameHasTheDefaults)
{
    auto item = readAs<TDemoBitmap>(1, bigPart(160, tinyBmp()) + bytes({0}));
    EXPECT_EQ(item->FFlags, 0u);
    EXPECT_EQ(item->FFrameName, "GRAPHIC");
}

TEST(BitmapItem, OtherBigPartIsSkipped)
{
    // Kind 161 must be stepped over by its length, or its data bytes 1 and 2 would be taken for
    // the start of further parts and the picture behind it would be lost. Unlike the parts a text
    // record keeps, it leaves nothing in FKeptParts.
    auto item = readAs<TDemoBitmap>(1, bigPart(161, bytes({1, 2})) + bigPart(160, tinyBmp()) + bytes({0}));
    EXPECT_TRUE(item->FKeptParts.empty());
    EXPECT_EQ(item->FGraphic->Width(), 5);
}

TEST(BitmapItem, UndecodablePictureRaisesPictureError)
{
    // The part itself is complete, so reading it succeeds; the four bytes start like a bitmap but
    // are too few for its header, and the failure comes from decoding.
    EXPECT_THROW(readAs<TDemoBitmap>(1, graphicBody(bytes({'B', 'M', 0, 0}))), PictureError);
}

TEST(BitmapItem, PictureRunningPastTheRecordIsAReadError)
{
    // The part declares 1000 bytes, far more than this small image supplies, so the error is one
    // of reading the record and not of the picture.
    Bytes body = bytes({160}) + u32(1000) + tinyBmp();
    EXPECT_THROW(readAs<TDemoBitmap>(1, body), ReadError);
}

TEST(MetafileItem, KnowsItsNaturalSizeAndSavesTheSameBytes)
{
    const Bytes body = graphicBody(tinyWmf());
    auto item = readAs<TDemoMetafile>(2, body);
    ASSERT_TRUE(item);
    ASSERT_TRUE(dynamic_cast<TMetafilePicture*>(item->FGraphic.get()));
    EXPECT_EQ(item->FGraphic->Width(), 96);
    EXPECT_EQ(item->FGraphic->Height(), 48);
    EXPECT_EQ(item->SaveToBytes(), u16(2) + u32(std::uint32_t(6 + body.size())) + body);
}

TEST(MetafileItem, NeitherWmfNorEmfRaisesPictureError)
{
    // The record's class decides which decoder is used: a valid bitmap inside a metafile record is
    // still refused.
    EXPECT_THROW(readAs<TDemoMetafile>(2, graphicBody(tinyBmp())), PictureError);
}

// A file that cannot be opened gives the same empty result as an empty file. The callers compare
// with non-empty clips, so a missing file still fails them.
Bytes readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return toBytes(f.readAll());
}

// The explicit length 12 is needed because the literal holds zero bytes, at which a plain C string
// would end. The 20 fill bytes tell one clip from another.
Bytes fakeAvi(char fill) { return toBytes(QByteArray("RIFF\x08\0\0\0AVI ", 12) + QByteArray(20, fill)); }

TEST(ClipItem, WritesItsPrivateClipFileAndDeletesItWhenDestroyed)
{
    const Bytes clipA = fakeAvi('a');
    auto item = readAs<TDemoAVI>(4, knownPart(2, u32(dfAutoPlay)) + bigPart(160, clipA) + bytes({0}));
    ASSERT_TRUE(item);
    // Opened through the directory's handle; the file lies where it was made.
    const std::string byName = PrivateTempDir() + "DEMOTMP_$!$.AVI";
    EXPECT_EQ(item->FFileName, PrivateTempDirHandlePath() + "DEMOTMP_$!$.AVI");
    EXPECT_TRUE(item->FTempCreated);
    EXPECT_EQ(item->FFlags, dfAutoPlay);
    EXPECT_EQ(readFile(item->FFileName), clipA);
    EXPECT_EQ(readFile(byName), clipA);
    EXPECT_EQ(item->ClipSize(), std::int64_t(clipA.size()));
    // Saving copies the file back into kind 160.
    const Bytes saved = item->SaveToBytes();
    // The clip is the last part written, so it ends one byte before the end of the record, where
    // the terminating 0 stands.
    EXPECT_EQ(Bytes(saved.end() - long(clipA.size()) - 1, saved.end() - 1), clipA);

    // A second clip alive at the same time (a slide with two) gets a file of
    // its own next to the first, and destroying one leaves the other's.
    const Bytes clipB = fakeAvi('b');
    auto second = readAs<TDemoAVI>(4, bigPart(160, clipB) + bytes({0}));
    EXPECT_EQ(second->FFileName, PrivateTempDirHandlePath() + "DEMOTMP_$!$_2.AVI");
    EXPECT_EQ(readFile(second->FFileName), clipB);
    EXPECT_EQ(readFile(item->FFileName), clipA);
    item.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(byName)));
    EXPECT_EQ(readFile(second->FFileName), clipB);
    // The freed name is the next clip's again.
    auto third = readAs<TDemoAVI>(4, bigPart(160, clipA) + bytes({0}));
    EXPECT_EQ(third->FFileName, PrivateTempDirHandlePath() + "DEMOTMP_$!$.AVI");
    // The path is copied first because the string belongs to the item that the next line destroys.
    const std::string secondPath = second->FFileName;
    second.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(secondPath)));
    EXPECT_EQ(readFile(third->FFileName), clipA);
}

// A record with two clip parts keeps the last, and no file of the first.
TEST(ClipItem, SecondClipPartOfOneRecordReplacesTheFirst)
{
    const Bytes clipA = fakeAvi('a');
    const Bytes clipB = fakeAvi('b');
    auto item = readAs<TDemoAVI>(4, bigPart(160, clipA) + bigPart(160, clipB) + bytes({0}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->FFileName, PrivateTempDirHandlePath() + "DEMOTMP_$!$.AVI");
    EXPECT_EQ(readFile(item->FFileName), clipB);
    // Listing the directory, rather than probing one name, also catches a first clip left under a
    // numbered name. It relies on earlier tests having removed their clips.
    EXPECT_EQ(QDir(QString::fromStdString(PrivateTempDir())).entryList(QDir::Files),
              QStringList{"DEMOTMP_$!$.AVI"});
}

TEST(ClipItem, WithoutAClipWritesNoBigPartAndDeletesNothing)
{
    TDemoAVI item;
    EXPECT_EQ(item.FFileName, "");
    const Bytes saved = item.SaveToBytes();
    // Flags and frame name are written even at their defaults, while kind 160 is left out
    // altogether instead of being written with length 0.
    EXPECT_EQ(saved, record(4, knownPart(2, u32(0)) + stringPart(10000, u"GRAPHIC")));
}

TEST(ClipItem, MissingSourceFileCannotBeWritten)
{
    TDemoAVI item;
    // The name is set by hand, without a clip having been read. Saving opens the file only then,
    // so a bad path shows up here and not earlier.
    item.FFileName = "/nonexistent/clip.avi";
    try {
        item.SaveToBytes();
        FAIL() << "no error";
    } catch (const ERecordError& e) {
        EXPECT_STREQ(e.what(), "Cannot write AVI /nonexistent/clip.avi");
    }
}

TEST(ClipItem, ClipRunningPastTheRecordMakesNoFile)
{
    const std::string path = PrivateTempDir() + "DEMOTMP_$!$.AVI";
    // A leftover from elsewhere would make the last check fail for the wrong reason, so the name
    // is cleared first.
    QFile::remove(QString::fromStdString(path));
    // The part promises 500 bytes but 32 follow.
    EXPECT_THROW(readAs<TDemoAVI>(4, bytes({160}) + u32(500) + fakeAvi('c')), ReadError);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(DemoFrame, OwnsItsItemsAndLetsOneBeTakenOut)
{
    TDemoFrame frame;
    auto a = std::make_unique<TDemoPlainText>();
    auto b = std::make_unique<TDemoBitmap>();
    // The raw pointer is taken before the moves, which leave b null. It stays valid throughout,
    // since first the frame and then taken owns the object.
    TExtendedRecord* bp = b.get();
    frame.Add(std::move(a));
    frame.Add(std::move(b));
    EXPECT_EQ(frame.Count(), 2);
    EXPECT_EQ(frame.GetItem(1), bp);
    EXPECT_EQ(frame.GetItem(2), nullptr);
    auto taken = frame.Extract(bp);
    EXPECT_EQ(taken.get(), bp);
    EXPECT_EQ(frame.Count(), 1);
    // A record no longer in the frame, or an index outside it, gives null and leaves the remaining
    // items alone.
    EXPECT_EQ(frame.Extract(bp), nullptr);
    EXPECT_EQ(frame.Extract(5), nullptr);
}

} // namespace
