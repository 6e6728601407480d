// Parts inflated whole into one buffer, and records read in place from it.
#include "demo/DemoAVI.h"
#include "demo/MemoryStream.h"
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"
#include "platform/io/ByteReader.h"

#include "RecordFixture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>

using namespace sld;
using namespace recfix;

namespace {

Bytes noise(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = std::uint8_t(rng());
    return b;
}

// A clip record whose file image is data; then the terminator.
Bytes clipPart(const Bytes& data)
{
    return record(ClassIdAVI, bigPart(KindFileImage, data)) + bytes({0, 0});
}

struct SizeCase {
    const char* name;
    Bytes part;  // decompressed
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

// The first try is sized from the compressed length; parts that expand far
// more than that must still come out whole.
std::vector<SizeCase> sizeCases()
{
    return {
        {"TerminatorOnly", bytes({0, 0})},
        {"IncompressibleClip", clipPart(noise(300000, 1))},
        {"ZerosExpandingAThousandfold", clipPart(Bytes(4 << 20, 0))},
        {"MixedAroundTheFirstGuess", clipPart(noise(70000, 2) + Bytes(900000, 7) + noise(5000, 3))},
    };
}

class InflateSizes : public testing::TestWithParam<SizeCase> {};

TEST_P(InflateSizes, PartComesOutWholeAndItsClipIntact)
{
    const Bytes& part = GetParam().part;
    TDemoPayload p;
    p.LoadBareBytes([&] {
        TPayloadWriter w;
        w.AddPart(bytes({0, 0}));
        w.AddPart(part);
        return w.Build();
    }());
    EXPECT_EQ(p.DecompressPart(1), part);
    const auto frame = p.LoadPart(1);
    if (part.size() > 2) {
        ASSERT_EQ(frame->Count(), 1);
        auto* clip = dynamic_cast<TDemoAVI*>(frame->GetItem(0));
        ASSERT_NE(clip, nullptr);
        QFile file(QString::fromStdString(clip->FFileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // record header (6), big part kind and length (5), then the image
        const Bytes image(part.begin() + 11, part.end() - 3);
        EXPECT_EQ(Bytes(written.begin(), written.end()), image);
    } else {
        EXPECT_EQ(frame->Count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, InflateSizes, testing::ValuesIn(sizeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InflateBuffer, RefusesOutputBeyondItsLimitAsDamage)
{
    const Bytes stream = CompressPart(Bytes(1 << 20, 0));
    TInflateBuffer buffer;
    // Exactly the limit fits; one byte less does not, even in a buffer that
    // has grown larger before.
    EXPECT_EQ(buffer.Inflate(stream, stream.size(), 3, 1 << 20).size(), std::size_t(1) << 20);
    try {
        buffer.Inflate(stream, stream.size(), 3, (1 << 20) - 1);
        FAIL() << "inflated beyond the limit";
    } catch (const TDemoDataError& e) {
        EXPECT_STREQ(e.what(), DamagedDataMessage);
        EXPECT_EQ(e.Part(), 3);
        EXPECT_EQ(e.Offset(), (1 << 20) - 1);  // placed where the room ends
    }
}

// The work an inflating reports is what bounds a tool's work over many
// parts: the compressed bytes read and the bytes that came out.
TEST(InflateBuffer, CountsTheBytesItReadsAndWrites)
{
    const Bytes data = noise(50000, 6) + Bytes(100000, 0);
    const Bytes stream = CompressPart(data);
    TInflateBuffer buffer;
    // The bytes behind the stream are not read.
    buffer.Inflate(stream + bytes({1, 2, 3}), stream.size(), 1);
    EXPECT_EQ(buffer.Work().In, stream.size());
    EXPECT_EQ(buffer.Work().Out, data.size());
    // Cut in half: zlib, placing the damage, reads it all.
    const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(stream.size() / 2));
    std::optional<TDemoDataError> damage;
    const auto prefix = buffer.Inflate(cut, cut.size(), 1, MaxInflatedPart, &damage);
    ASSERT_TRUE(damage);
    EXPECT_EQ(buffer.Work().In, cut.size());
    EXPECT_EQ(buffer.Work().Out, prefix.size());
    // Beyond the limit: the limit, and every byte offered.
    EXPECT_THROW(buffer.Inflate(stream, stream.size(), 1, 1000), TDemoDataError);
    EXPECT_EQ(buffer.Work().In, stream.size());
    EXPECT_EQ(buffer.Work().Out, 1000u);
}

TEST(InflateBuffer, GrowsByDoublingWithoutAReservation)
{
    // Zeros expand about a thousandfold: from the first guess (four times
    // the compressed size) the room must double many times.
    const Bytes zeros(4 << 20, 0);
    const Bytes stream = CompressPart(zeros);
    TInflateBuffer buffer(false);
    const auto out = buffer.Inflate(stream, stream.size(), 1);
    EXPECT_EQ(Bytes(out.begin(), out.end()), zeros);
    EXPECT_GE(buffer.Capacity(), zeros.size());
    EXPECT_LT(buffer.Capacity(), 2 * zeros.size());
}

TEST(InflateBuffer, ReusedForASmallerPartGivesOnlyThatPart)
{
    TInflateBuffer buffer(false);
    const Bytes big = noise(200000, 5), small = bytes({1, 2, 3});
    const Bytes bigStream = CompressPart(big), smallStream = CompressPart(small);
    const auto first = buffer.Inflate(bigStream, bigStream.size(), 1);
    EXPECT_EQ(Bytes(first.begin(), first.end()), big);
    const std::size_t grown = buffer.Capacity();
    const auto second = buffer.Inflate(smallStream, smallStream.size(), 2);
    EXPECT_EQ(Bytes(second.begin(), second.end()), small);
    EXPECT_EQ(buffer.Capacity(), grown);  // kept, not made anew
}

TEST(InflateBuffer, DamageIsPlacedWhereTheDataGoesBad)
{
    // 100000 incompressible bytes stored first, then a damaged tail: zlib
    // gets past the first block before it fails.
    Bytes stream = CompressPart(noise(100000, 4) + Bytes(50000, 1), 1);
    stream.resize(stream.size() - 10);
    try {
        TInflateBuffer().Inflate(stream, stream.size(), 2);
        FAIL() << "a cut stream inflated";
    } catch (const TDemoDataError& e) {
        EXPECT_EQ(e.Part(), 2);
        EXPECT_GE(e.Offset(), 100000) << e.Where();
    }
}

TEST(MemoryStreamView, ReadsInPlaceAndCopiesOnlyToWrite)
{
    const Bytes source = bytes({1, 2, 3, 4, 5});
    TMemoryStream s = TMemoryStream::View(source);
    EXPECT_EQ(s.Size(), 5u);
    s.Seek(1);
    const auto view = s.ReadView(3);
    EXPECT_EQ(view.data(), source.data() + 1);  // no copy
    std::uint8_t b = 0;
    EXPECT_EQ(s.Read(&b, 4), 1u);
    EXPECT_EQ(b, 5);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_THROW(s.ReadView(1), ReadError);
    s.Seek(0);
    s.WriteU8(9);
    EXPECT_EQ(s.Bytes(), bytes({9, 2, 3, 4, 5}));
    EXPECT_EQ(source, bytes({1, 2, 3, 4, 5}));  // the viewed bytes are left alone
}

} // namespace
