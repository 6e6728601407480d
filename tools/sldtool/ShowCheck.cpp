#include "ShowCheck.h"

#include "demo/DemoAVI.h"
#include "demo/DemoClasses.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "platform/codepage/CodePage.h"
#include "platform/io/ByteReader.h"
#include "platform/media/ClipProbe.h"
#include "platform/rtf/RichTextEngine.h"
#include "present/RichText.h"

#include <QImage>
#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace sldtool {

using namespace sld;

namespace {

constexpr int kProbeSide = 2048;  // pictures are drawn at most this large
// The check holds a whole decompressed part; stored parts stay near 10 MB,
// so a part that inflates past this is refused rather than held.
constexpr std::size_t kMaxPartBytes = std::size_t(1) << 30;

struct TInflated {
    std::vector<std::uint8_t> bytes;  // what came out before any error
    std::string error;                // empty when the stream ended properly
    std::int64_t consumed = 0;        // compressed bytes read
};

// The whole part inflated; on damage, everything up to it.
TInflated inflatePart(std::span<const std::uint8_t> input)
{
    TInflated out;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = uInt(std::min<std::size_t>(input.size(), 0x7FFFFFFF));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        const int rc = inflate(&z, Z_NO_FLUSH);
        out.bytes.insert(out.bytes.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        if (rc == Z_STREAM_END)
            break;
        if (out.bytes.size() > kMaxPartBytes) {
            out.error = "the part decompresses to more than " + std::to_string(kMaxPartBytes >> 20) +
                        " MB; the check reads no further";
            break;
        }
        if (rc == Z_BUF_ERROR && z.avail_out != 0) {
            out.error = "compressed data ends before the part's end";
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            out.error = std::string("compressed data damaged (") + (z.msg ? z.msg : "inflate error") + ")";
            break;
        }
    }
    out.consumed = std::int64_t(z.total_in);
    inflateEnd(&z);
    return out;
}

QSize probeSize(int w, int h)
{
    QSize s(std::max(w, 1), std::max(h, 1));
    if (s.width() > kProbeSide || s.height() > kProbeSide)
        s.scale(kProbeSide, kProbeSide, Qt::KeepAspectRatio);
    return s.expandedTo(QSize(1, 1));
}

class TPartChecker {
public:
    TPartChecker(TShowCheck& report, TRichTextEngine& rtf, int part) : m_report(report), m_rtf(rtf), m_part(part) {}

    void Check(const TDemoPayload& payload, TPartCheck& pc)
    {
        const std::size_t start = std::size_t(pc.offset);
        const TInflated inflated = inflatePart(std::span<const std::uint8_t>(payload.FPayload).subspan(start));
        ByteReader reader(inflated.bytes);
        int index = 0;
        for (;; ++index) {
            const std::size_t at = reader.position();
            m_className.clear();
            if (reader.remaining() < 2) {
                streamEnded(inflated, payload, pc, index, at, "a record's class id (no terminator)");
                return;
            }
            TRecordHeader header;
            header.ClassId = reader.u16();
            if (header.ClassId == ClassIdTerminator)
                break;
            const char* name = ClassNameOf(header.ClassId);
            m_className = name ? name : "";
            if (reader.remaining() < 4) {
                streamEnded(inflated, payload, pc, index, at, "a record's size");
                return;
            }
            header.Size = reader.i32();
            if (header.Size < std::int32_t(RecordHeaderSize)) {
                problem(index, at, "record size " + std::to_string(header.Size) + " is below 6");
                return;  // the records after it cannot be found
            }
            const std::size_t body = std::size_t(header.Size) - RecordHeaderSize;
            if (reader.remaining() < body) {
                if (!inflated.error.empty())
                    streamEnded(inflated, payload, pc, index, at, "a record's body");
                else
                    problem(index, at, "record size " + std::to_string(header.Size) +
                                           " runs past the part's end (" + std::to_string(reader.remaining()) +
                                           " body bytes there)");
                return;
            }
            const auto bytes = reader.take(body);
            if (!name) {
                pc.notes.push_back("record " + std::to_string(index) + " at decompressed offset " +
                                   std::to_string(at) + ": unknown class id " + std::to_string(header.ClassId) +
                                   ", skipped as the player skips it");
                continue;
            }
            checkRecord(header, bytes, index, at, pc);
        }
        // The player stops reading at the terminator, so damage behind it
        // (a broken checksum, say) never reaches it.
        if (!inflated.error.empty())
            pc.notes.push_back(inflated.error + " after the terminator, at decompressed offset " +
                               std::to_string(inflated.bytes.size()) + "; the player does not read that far");
    }

    // The clip that decides the slide's state: the last one drawn.
    std::optional<TSlideTiming> timing;

private:
    void streamEnded(const TInflated& inflated, const TDemoPayload& payload, const TPartCheck& pc, int index,
                     std::size_t at, const char* what)
    {
        if (inflated.error.empty()) {
            problem(index, std::int64_t(at), std::string("part ends inside ") + what);
            return;
        }
        const std::int64_t fileOffset = payload.FPayloadOffset + pc.offset + inflated.consumed;
        problem(index, std::int64_t(inflated.bytes.size()),
                inflated.error + " (compressed byte near file offset " + std::to_string(fileOffset) + ")");
    }

    void problem(int record, std::int64_t offset, std::string what)
    {
        m_report.problems.push_back({m_part, record, record < 0 ? "" : m_className, offset, std::move(what)});
    }

    void checkRecord(const TRecordHeader& header, std::span<const std::uint8_t> body, int index, std::size_t at,
                     TPartCheck& pc)
    {
        // Read in place: the inflated part outlives the record.
        TMemoryStream scratch = TMemoryStream::View(body);
        std::unique_ptr<TExtendedRecord> record;
        try {
            record = CreateRecord(scratch, header);
        } catch (const std::exception& e) {
            problem(index, std::int64_t(at), e.what());
            return;
        }
        if (!record)
            return;
        ++pc.records;
        if (record->FKeptZeros != 0)
            pc.notes.push_back("record " + std::to_string(index) + " at decompressed offset " + std::to_string(at) +
                               ": its last kept part is cut short by the record's end, " +
                               std::to_string(record->FKeptZeros) +
                               " bytes missing; kept with zeros in their place, as the player keeps it");
        try {
            decodeItem(*record);
        } catch (const std::exception& e) {
            problem(index, std::int64_t(at), e.what());
        }
    }

    void decodeItem(TExtendedRecord& record)
    {
        if (auto* pic = dynamic_cast<TDemoGraphic*>(&record)) {
            const TGraphic& g = *pic->FGraphic;
            if (g.Empty() || g.Width() <= 0 || g.Height() <= 0)
                throw std::runtime_error("the picture is empty");
            QImage surface(probeSize(g.Width(), g.Height()), QImage::Format_RGB32);
            surface.fill(Qt::white);
            QPainter painter(&surface);
            try {
                g.StretchDraw(painter, surface.rect());
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("the picture cannot be drawn: ") + e.what());
            }
        } else if (auto* rtf = dynamic_cast<TDemoRTFText*>(&record)) {
            PrepareRichText(m_rtf, ToAnsi(rtf->FText), 96);
            QImage surface(1024, 768, QImage::Format_RGB32);
            QPainter painter(&surface);
            DrawRichText(m_rtf, painter, TPixelRect{0, 0, 1024, 768}, 96, 96);
        } else if (auto* clip = dynamic_cast<TDemoAVI*>(&record)) {
            timing = TSlideTiming{(clip->FFlags & dfAutoPlay) ? TClipKind::AutoPlay : TClipKind::Waiting, false, 0};
            if (clip->FFileName.empty())
                throw std::runtime_error("the clip item holds no clip");
            TClipProbe probe;
            try {
                probe = ProbeClip(clip->FFileName);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("the clip cannot be played: ") + e.what());
            }
            timing->playable = true;
            timing->clipUs = probe.DurationUs;
        }
    }

    TShowCheck& m_report;
    TRichTextEngine& m_rtf;
    int m_part;
    std::string m_className;
};

} // namespace

TShowCheck CheckShow(const TDemoPayload& payload, const std::function<void(int)>& onPart)
{
    TShowCheck report;
    report.payloadOffset = payload.FPayloadOffset;
    report.payloadSize = std::int64_t(payload.FPayload.size());
    TRichTextEngine rtf;
    std::optional<TSlideTiming> commonClip;
    for (int i = 0; i < payload.PartCount(); ++i) {
        TPartCheck pc;
        pc.index = i;
        pc.offset = payload.FPartOffsets[std::size_t(i)];
        const std::size_t problemsBefore = report.problems.size();
        TPartChecker checker(report, rtf, i);
        checker.Check(payload, pc);
        const bool damaged = report.problems.size() != problemsBefore;
        if (i == 0) {
            commonClip = checker.timing;
        } else {
            // The common items are drawn first, so a clip of the slide's
            // own decides; a common clip serves every slide without one.
            TSlideTiming t = checker.timing.value_or(commonClip.value_or(TSlideTiming{}));
            t.damaged = damaged;
            report.timing.push_back(t);
        }
        report.parts.push_back(std::move(pc));
        if (onPart)
            onPart(i);
    }
    // A damaged common part stops the player before any slide.
    if (!report.problems.empty() && report.problems.front().part == 0)
        for (auto& t : report.timing)
            t.damaged = true;
    return report;
}

std::string DescribeProblem(const TCheckProblem& p)
{
    std::string s;
    if (p.part < 0) {
        s = "container";
        if (p.offset >= 0)
            s += " at file offset " + std::to_string(p.offset);
        return s + ": " + p.what;
    }
    s = "part " + std::to_string(p.part) + (p.part == 0 ? " (common part)" : " (slide " + std::to_string(p.part) + ")");
    if (p.record >= 0) {
        s += ", record " + std::to_string(p.record);
        if (!p.className.empty())
            s += " (" + p.className + ")";
    }
    if (p.offset >= 0)
        s += " at decompressed offset " + std::to_string(p.offset);
    return s + ": " + p.what;
}

} // namespace sldtool
