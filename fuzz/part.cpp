// One decompressed part: the input is compressed here and carried as the
// only slide of a payload, so LoadPart's cutting of records (class id,
// size, body) and the records' reading see bytes the fuzzer chose rather
// than whatever survives inflating a mutated zlib stream. A part that loads
// is saved, and loading it a second time must give a frame that saves to
// the same bytes.

#include "support/FuzzTarget.h"

#include "demo/DemoError.h"
#include "demo/Payload.h"
#include "demo/PayloadWriter.h"
#include "platform/tempfile/TempFile.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace sld::fuzz::part {

constexpr std::size_t MaxSavedZeros = std::size_t(1) << 20;

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> part(data, size);
    TPayloadWriter writer;
    // An empty common part (terminator only), then the input as slide 0.
    const std::uint8_t terminator[2] = {0, 0};
    writer.AddPart(std::span<const std::uint8_t>(terminator, 2));
    writer.AddCompressedPart(CompressPart(part, 1));
    TDemoPayload payload;
    payload.LoadBareBytes(writer.Build());
    try {
        auto frame = payload.LoadPart(1);
        // A kept part cut short is saved whole, its missing bytes written as
        // zeros: a few input bytes can declare two gigabytes of them, which
        // the round trip would only spend memory on (as in the record target).
        std::size_t zeros = 0;
        for (const auto& record : *frame)
            zeros += record->FKeptZeros;
        if (zeros > MaxSavedZeros)
            return 0;
        const std::vector<std::uint8_t> saved = EncodePart(*frame);
        // The first frame's clip file goes before the second writes its own.
        frame.reset();
        if (EncodePart(*payload.LoadPart(1)) != saved)
            throw std::logic_error("a part loaded twice saves to different bytes");
    } catch (const TDemoDataError&) {
    } catch (const EFCreateError&) {
        // Two clip records in one part: see the payload target.
    }
    return 0;
}

} // namespace sld::fuzz::part

SLD_FUZZ_REGISTER(part, false)
