// A whole slide composed as the player composes it: a payload of two parts
// (the common part and one slide) at 320 x 240, background, common items
// and the slide's items within one budget. The input is a byte whose bit 0
// says the common part comes as its zlib stream (else as the records it
// decompresses to, packed here) and bit 1 the same of the slide, the
// common part's length (4 bytes, little-endian), the common part, the
// slide. Besides crashes, a finding is a slide that spends more than its
// budget allows, or takes longer than the deadline.

#include "support/FuzzTarget.h"

#include "demo/Payload.h"
#include "demo/PayloadWriter.h"
#include "platform/picture/DrawBudget.h"
#include "present/SlideRenderer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sld::fuzz::slide {

namespace {

// Smaller than the player's, so each input stays quick under the
// sanitizers; the budget's own logic is the same at any figure.
TDrawLimits Limits()
{
    TDrawLimits l;
    l.DecodedPixels = 8u << 20;
    l.HeldBytes = 16u << 20;
    l.PaintedPixels = 32u << 20;
    l.Records = 100'000;
    return l;
}

// Composing a slide within those limits takes well under this even with
// the sanitizers; the fuzzer's own time-out (10 s) is the hard stop.
constexpr auto kDeadline = std::chrono::seconds(5);

[[noreturn]] void Finding(const char* what, unsigned long long value)
{
    std::fprintf(stderr, "slide: %s (%llu)\n", what, value);
    std::abort();
}

} // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::uint8_t flags = data[0];
    const std::size_t commonSize = std::size_t(data[1]) | std::size_t(data[2]) << 8 |
                                   std::size_t(data[3]) << 16 | std::size_t(data[4]) << 24;
    if (commonSize > size - 5)
        return 0;
    const std::span<const std::uint8_t> common(data + 5, commonSize);
    const std::span<const std::uint8_t> slide(data + 5 + commonSize, size - 5 - commonSize);
    TPayloadWriter writer;
    writer.AddCompressedPart(flags & 1 ? std::vector<std::uint8_t>(common.begin(), common.end())
                                       : CompressPart(common, 1));
    writer.AddCompressedPart(flags & 2 ? std::vector<std::uint8_t>(slide.begin(), slide.end())
                                       : CompressPart(slide, 1));
    TDemoPayload payload;
    const auto start = std::chrono::steady_clock::now();
    try {
        payload.LoadBareBytes(writer.Build());
        TSlideRenderer renderer(payload, QSize(320, 240), 96, 32);
        renderer.SetLimits(Limits());
        try {
            renderer.Render(0);
        } catch (const TBudgetError&) {
        } catch (const PictureError&) {
        }
        const TDrawBudget& spent = renderer.LastBudget();
        const TDrawLimits limits = Limits();
        if (spent.DecodedPixels() > limits.DecodedPixels)
            Finding("decoded pixels past the budget", spent.DecodedPixels());
        if (spent.PaintedPixels() > limits.PaintedPixels)
            Finding("painted pixels past the budget", spent.PaintedPixels());
        if (spent.PeakHeldBytes() > limits.HeldBytes)
            Finding("held bytes past the budget", spent.PeakHeldBytes());
        if (spent.Records() > limits.Records)
            Finding("metafile records past the budget", spent.Records());
        if (spent.HeldBytes() != 0)
            Finding("bytes left held after the slide", spent.HeldBytes());
    } catch (const TDemoDataError&) {
    }
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > kDeadline)
        Finding("composing took longer than the deadline, ms",
                std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return 0;
}

} // namespace sld::fuzz::slide

SLD_FUZZ_REGISTER(slide, true)
