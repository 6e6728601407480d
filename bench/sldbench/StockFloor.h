#pragma once
// The floor of a slide change: what any player must at least do for a part,
// done the obvious way. The part is inflated with stock zlib into a buffer
// of its known size, its clip (if any) written to a file, opened and its
// first picture decoded, its pictures decoded from their BMP images.
// Nothing is composed.

#include "demo/Payload.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sld::bench {

// The whole part inflated by stock zlib's inflate into out, which must be
// large enough; returns the bytes produced.
std::size_t InflateWithZlib(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out);
// The payload from the start of part's zlib stream on.
std::span<const std::uint8_t> PartStream(const TDemoPayload& Payload, int Part);

class TStockFloor {
public:
    // Inflates every part once to learn its size.
    explicit TStockFloor(const TDemoPayload& Payload);

    void Run(int Part);
    std::size_t InflatedSize(int Part) const { return FSizes[std::size_t(Part)]; }

private:
    const TDemoPayload& FPayload;
    std::vector<std::size_t> FSizes;
    std::string FClipPath;
};

} // namespace sld::bench
