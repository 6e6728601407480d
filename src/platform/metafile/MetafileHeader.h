#pragma once
// The headers that open the two metafile kinds: a placeable WMF (the 22-byte
// header an application puts in front of a standard metafile, followed by the
// 18-byte metafile header) and an EMF (its first record, EMR_HEADER). Reading
// them decides whether bytes are a metafile at all and what size it has.

#include <QRect>
#include <QSize>
#include <cstdint>
#include <span>

namespace sld {

struct PlaceableWmfHeader {
    QRect box;                      // bounding box in the metafile's units
    int unitsPerInch = 0;           // "Inch": logical units per inch of the box
    std::size_t recordsOffset = 0;  // first record after the 18-byte header
    int objectCount = 0;            // size of the object table
};

struct EmfHeader {
    QRect bounds;              // inclusive bounds in reference-device pixels
    QRect frame;               // inclusive frame in 0.01 mm
    QSize devicePixels;        // reference device size in pixels
    QSize deviceMillimeters;   // reference device size in millimetres
    std::uint32_t recordCount = 0;
    int handleCount = 0;
};

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"

// Both throw PictureError with the reason when the bytes are not that kind.
PlaceableWmfHeader ReadPlaceableWmfHeader(std::span<const std::uint8_t> data);
EmfHeader ReadEmfHeader(std::span<const std::uint8_t> data);

// Natural size in 96-dpi screen pixels.
QSize NaturalSize(const PlaceableWmfHeader& h);
QSize NaturalSize(const EmfHeader& h);

} // namespace sld
