// The payload container: a whole file, bare payload or executable carrying
// one, loaded from bytes as the player loads its own file, then every part
// decompressed and built into its records.

#include "support/FuzzTarget.h"

#include "demo/DemoError.h"
#include "demo/Payload.h"
#include "platform/tempfile/TempFile.h"

#include <span>
#include <vector>

namespace sld::fuzz::payload {

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    TDemoPayload payload;
    try {
        if (TDemoPayload::HasPayloadHeader(file))
            payload.LoadBareBytes(std::vector<std::uint8_t>(file.begin(), file.end()));
        else
            payload.LoadExecutableBytes(file);
    } catch (const TDemoDataError&) {
        return 0;
    }
    for (int i = 0; i < payload.PartCount(); ++i) {
        try {
            const auto frame = payload.LoadPart(i);
        } catch (const TDemoDataError&) {
            // Damaged part: the player's per-slide recovery takes over.
        } catch (const EFCreateError&) {
            // A part with two clip records: the second clip file cannot be
            // created while the first still exists.
        }
    }
    return 0;
}

} // namespace sld::fuzz::payload

SLD_FUZZ_REGISTER(payload, false)
