// One record body per class through its reading constructor: the first byte
// chooses the class (ids 1 to 6), the rest is the body. A record that reads
// is saved again, which walks the writers over whatever the reader kept,
// and what was saved must read back to the very same bytes: reading and
// writing agree on every part a class takes or keeps.

#include "support/FuzzTarget.h"

#include "demo/BaseType.h"
#include "demo/DemoClasses.h"
#include "demo/MemoryStream.h"
#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"
#include "platform/tempfile/TempFile.h"

#include <stdexcept>
#include <vector>

namespace sld::fuzz::record {

constexpr std::size_t MaxSavedZeros = std::size_t(1) << 20;

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    TRecordHeader header;
    header.ClassId = std::uint16_t(data[0] % 6 + 1);
    header.Size = std::int32_t(RecordHeaderSize + size - 1);
    TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
    try {
        auto record = CreateRecord(stream, header);
        if (!record)
            return 0;
        // A kept part cut short is saved whole, its missing bytes written as
        // zeros: a few input bytes can declare two gigabytes of them, which
        // the round trip would only spend memory on.
        if (record->FKeptZeros > MaxSavedZeros)
            return 0;
        const std::vector<std::uint8_t> saved = record->SaveToBytes();
        // A clip record deletes its file when it goes; the second reading
        // writes it anew.
        record.reset();
        TRecordHeader again;
        again.ClassId = header.ClassId;
        again.Size = std::int32_t(saved.size());
        TMemoryStream savedBody(std::vector<std::uint8_t>(saved.begin() + RecordHeaderSize, saved.end()));
        if (CreateRecord(savedBody, again)->SaveToBytes() != saved)
            throw std::logic_error("a saved record does not read back to the same bytes");
    } catch (const ReadError&) {
    } catch (const PictureError&) {
    } catch (const ERecordError&) {
    } catch (const EFCreateError&) {
        // A clip record with two file images: the second file exists.
    }
    return 0;
}

} // namespace sld::fuzz::record

SLD_FUZZ_REGISTER(record, false)
