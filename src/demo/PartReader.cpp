#include "demo/PartReader.h"

#include "demo/DemoClasses.h"
#include "platform/io/ByteReader.h"
#include "platform/picture/Graphic.h"

#include <string>

namespace sld {

namespace {

class TRecordCutter {
public:
    TRecordCutter(const TInflatedPart& part, TPartObserver* observer)
        : m_part(part), m_observer(observer), m_reader(part.Bytes)
    {
    }

    // The next record built, or null for an unknown id or a record the
    // observer lets go; false at the terminator.
    bool Next(std::unique_ptr<TExtendedRecord>& record, TRecordHeader& header);
    const TRecordPlace& Place() const { return m_place; }

private:
    [[noreturn]] void refuse(const TDemoDataError& error) const
    {
        if (m_observer)
            m_observer->Refused(&m_place, error);
        throw error;
    }
    // The data ends inside the record: where the inflating stopped early,
    // that is what the part ends on.
    [[noreturn]] void endsInside(const std::string& what, std::size_t at) const
    {
        refuse(m_part.Damage ? *m_part.Damage : TDemoDataError(what, m_part.Index, std::int64_t(at)));
    }
    std::unique_ptr<TExtendedRecord> build(std::span<const std::uint8_t> body, const TRecordHeader& header);

    const TInflatedPart& m_part;
    TPartObserver* m_observer;
    ByteReader m_reader;
    TRecordPlace m_place;
    bool m_started = false;
};

bool TRecordCutter::Next(std::unique_ptr<TExtendedRecord>& record, TRecordHeader& header)
{
    if (m_started)
        ++m_place.Record;
    m_started = true;
    m_place.Offset = std::int64_t(m_reader.position());
    m_place.ClassId = 0;
    if (m_reader.remaining() < 2)
        endsInside("part ends inside a record's class id (no terminator)", m_reader.position());
    header.ClassId = m_reader.u16();
    m_place.ClassId = header.ClassId;
    if (header.ClassId == ClassIdTerminator)
        return false;
    if (m_reader.remaining() < 4)
        endsInside("part ends inside a record's size", m_reader.position());
    header.Size = m_reader.i32();
    if (header.Size < std::int32_t(RecordHeaderSize))
        refuse(TDemoDataError("record size " + std::to_string(header.Size) + " is below 6", m_part.Index,
                              m_place.Offset));
    const std::size_t body = std::size_t(header.Size) - RecordHeaderSize;
    if (body > m_reader.remaining())
        endsInside("record size " + std::to_string(header.Size) + " runs past the part's end (" +
                       std::to_string(m_reader.remaining()) + " body bytes there)",
                   std::size_t(m_place.Offset));
    record = build(m_reader.take(body), header);
    return true;
}

std::unique_ptr<TExtendedRecord> TRecordCutter::build(std::span<const std::uint8_t> body,
                                                      const TRecordHeader& header)
{
    // The body alone, so an item can neither read past its record nor
    // disturb the framing of the next one.
    TMemoryStream stream = TMemoryStream::View(body, m_part.Owner);
    // A record's own decoding errors are damaged data too; where they
    // happened goes with them. (A clip file that cannot be created is not
    // damage and passes through as it is.)
    const auto damaged = [&](const std::exception& e) {
        const char* name = ClassNameOf(header.ClassId);
        const TDemoDataError error(std::string(name ? name : "record") + ": " + e.what(), m_part.Index,
                                   m_place.Offset);
        if (!m_observer || !m_observer->Undecodable(m_place, error))
            refuse(error);
    };
    try {
        return CreateRecord(stream, header);
    } catch (const ReadError& e) {
        damaged(e);
    } catch (const PictureError& e) {
        damaged(e);
    } catch (const ERecordError& e) {
        damaged(e);
    } catch (const std::exception& e) {
        if (m_observer)
            m_observer->Failed(m_place, e);
        throw;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TDemoFrame> ReadPartRecords(const TInflatedPart& part, std::vector<TRecordHeader>* headers,
                                            TPartObserver* observer)
{
    auto frame = std::make_unique<TDemoFrame>();
    TRecordCutter cutter(part, observer);
    std::unique_ptr<TExtendedRecord> record;
    TRecordHeader header;
    while (cutter.Next(record, header)) {
        if (!record) {
            if (observer && !ClassNameOf(header.ClassId))
                observer->Skipped(cutter.Place(), header);
            continue;
        }
        if (observer)
            observer->Built(cutter.Place(), header, *record);
        frame->Add(std::move(record));
        if (headers)
            headers->push_back(header);
    }
    // Read as a streaming reader reads, up to the terminator: damage behind
    // it (a broken check sum, a cut tail) is never reached.
    if (part.Damage && observer)
        observer->DamageUnread(*part.Damage);
    return frame;
}

} // namespace sld
