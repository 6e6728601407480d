// Loading metafile pictures: which bytes are accepted, their natural size,
// and that saving gives back the very bytes loaded.

#include "platform/metafile/MetafilePicture.h"

#include "MetafileFixtures.h"
#include "SampleMetafiles.h"
#include "ImageCompare.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace mftest;

namespace {

QByteArray Q(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

struct SizeCase {
    const char* name;
    std::string bytes;
    bool emf;
    int width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class NaturalSize : public testing::TestWithParam<SizeCase> {};

TEST_P(NaturalSize, ComesFromTheHeader)
{
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(GetParam().bytes));
    EXPECT_FALSE(pic.Empty());
    EXPECT_EQ(pic.IsEmf(), GetParam().emf);
    EXPECT_EQ(pic.Width(), GetParam().width);
    EXPECT_EQ(pic.Height(), GetParam().height);
    EXPECT_EQ(pic.SaveToBytes(), Q(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, NaturalSize,
    testing::Values(
        // 100 units at 96 per inch: 100 pixels.
        SizeCase{"wmf_96_units_per_inch", WmfWriter(0, 0, 100, 50, 96).finish(), false, 100, 50},
        // 1440 twips per inch: 2880 x 720 twips are 2 x 0.5 inches.
        SizeCase{"wmf_twips", WmfWriter(0, 0, 2880, 720, 1440).finish(), false, 192, 48},
        // The box need not start at 0; only its extent counts.
        SizeCase{"wmf_offset_box", WmfWriter(-500, 1000, 500, 1500, 1000).finish(), false, 96, 48},
        // A 10 x 5 mm frame is 37.8 x 18.9 pixels at 96 dpi, whatever the
        // reference device's 10 pixels a millimetre.
        SizeCase{"emf_frame_at_96_dpi_not_the_device", EmfWriter(99, 99, 1000, 500, 1000, 1000, 100, 100).finish(), true, 38, 19},
        // A square inch frame on a device of 10 by 5 pixels a millimetre
        // stays square: 96 x 96, not 254 x 127.
        SizeCase{"emf_square_frame_on_unsquare_device", EmfWriter(99, 99, 2540, 2540, 1000, 1000, 100, 200).finish(), true, 96, 96},
        // 96-dpi device: 169.33 mm are 640 pixels.
        SizeCase{"emf_96_dpi_device", DiagramEmf(), true, 640, 400},
        // Without a frame the bounds, inclusive, give it.
        SizeCase{"emf_bounds_without_frame", EmfWriter(49, 29, 0, 0, 0, 0, 0, 0).finish(), true, 50, 30},
        SizeCase{"logo_wmf", LogoWmf(), false, 240, 80}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::function<void(std::string&)> spoil;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RejectedOnLoad : public testing::TestWithParam<BadCase> {};

TEST_P(RejectedOnLoad, RaisesAndKeepsThePicture)
{
    const std::string good = WmfWriter(0, 0, 100, 100, 96).finish();
    std::string bytes = GetParam().name[0] == 'e' ? Emf100().finish() : good;
    GetParam().spoil(bytes);
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(good));
    EXPECT_THROW(pic.LoadFromBytes(Q(bytes)), sld::PictureError);
    EXPECT_EQ(pic.SaveToBytes(), Q(good));
    EXPECT_EQ(pic.Width(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, RejectedOnLoad,
    testing::Values(
        BadCase{"empty", [](std::string& b) { b.clear(); }},
        BadCase{"bitmap_file", [](std::string& b) { b = "BM" + b; }},
        BadCase{"wmf_short_placeable_header", [](std::string& b) { b.resize(21); }},
        BadCase{"wmf_checksum", [](std::string& b) { b[20] ^= 1; }},
        BadCase{"wmf_zero_units_per_inch", [](std::string& b) { b = WmfWriter(0, 0, 100, 100, 0).finish(); }},
        BadCase{"wmf_no_metafile_header", [](std::string& b) { b.resize(22); }},
        BadCase{"wmf_metafile_type", [](std::string& b) { b[22] = 7; }},
        BadCase{"wmf_header_words", [](std::string& b) { b[24] = 10; }},
        BadCase{"emf_first_record_type", [](std::string& b) { b[0] = 2; }},
        BadCase{"emf_signature", [](std::string& b) { b[41] = 'X'; }},
        BadCase{"emf_header_size_beyond_file", [](std::string& b) { b[5] = 0x10; }},
        BadCase{"emf_header_size_not_a_multiple_of_4", [](std::string& b) { b[4] = 90; }},
        BadCase{"emf_truncated_header", [](std::string& b) { b.resize(60); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetafileSamples, SavedFilesAreTheGeneratorsOutput)
{
    // Regenerate with: build/bin/mkmetafile samples/metafiles
    for (auto [file, bytes] : {std::pair{"samples/metafiles/logo.wmf", LogoWmf()},
                               std::pair{"samples/metafiles/diagram.emf", DiagramEmf()}}) {
        QFile f(sldtest::sourcePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(f.readAll(), Q(bytes)) << file;
    }
}

} // namespace
