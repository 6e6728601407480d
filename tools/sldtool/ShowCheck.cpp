#include "ShowCheck.h"

#include "PartReads.h"

#include "demo/DemoAVI.h"
#include "demo/DemoClasses.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "platform/media/ClipProbe.h"
#include "platform/metafile/MetafilePicture.h"
#include "platform/picture/DrawBudget.h"
#include "platform/rtf/RichTextEngine.h"
#include "present/RichText.h"
#include "present/SlideRenderer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace sldtool {

using namespace sld;

namespace {

constexpr int kProbeSide = 2048;  // pictures are drawn at most this large

// A clip that cannot be played: listed as a problem, but the player passes
// over it (the clip counts as finished), so its slide is not damaged.
class TClipProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture the player shows only in part, or not at all, though the slide
// itself is sound: listed as a problem that does not damage the slide.
class TPictureProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What went wrong playing a metafile, empty when nothing did.
std::string MetafileTrouble(const PlayResult& result)
{
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    if (result.emfPlusOnly)
        add("the metafile cannot be drawn: it holds only EMF+ records, which are not played");
    for (const PlayProblem& p : result.skipped)
        add("metafile " + DescribePlayProblem(p) + " (passed over, playback goes on)");
    if (result.skippedCount > result.skipped.size())
        add(std::to_string(result.skippedCount - result.skipped.size()) + " more malformed metafile records");
    if (result.stopped)
        add("metafile playback ends at " + DescribePlayProblem(result.stop));
    return out;
}

QSize probeSize(int w, int h)
{
    QSize s(std::max(w, 1), std::max(h, 1));
    if (s.width() > kProbeSide || s.height() > kProbeSide)
        s.scale(kProbeSide, kProbeSide, Qt::KeepAspectRatio);
    return s.expandedTo(QSize(1, 1));
}

// The part read by the player's own reader, watched record by record: the
// reader goes on past a record that cannot be decoded, since the framing
// holds, and every item built is decoded further.
class TPartChecker : public TPartObserver {
public:
    TPartChecker(TShowCheck& report, TRichTextEngine& rtf, TPartCheck& pc)
        : m_report(report), m_rtf(rtf), m_pc(pc) {}

    void Check(const TDemoPayload& payload)
    {
        try {
            payload.LoadPart(m_pc.index, *this);
        } catch (const TDemoDataError&) {
            // Listed where the reader refused the part.
        } catch (const std::exception& e) {
            // Not damage (a clip file that cannot be made): the player
            // fails on it just the same. Failed has listed it at its record.
            if (!m_failedListed) {
                m_className.clear();
                problem(-1, -1, e.what());
            }
        }
    }

    // The clip that decides the slide's state: the last one drawn.
    std::optional<TSlideTiming> timing;
    // A problem the player does not get past: it cannot show the slide.
    bool damaged = false;

private:
    void Built(const TRecordPlace& place, const TRecordHeader&, TExtendedRecord& record) override
    {
        at(place);
        ++m_pc.records;
        if (record.FKeptZeros != 0)
            m_pc.notes.push_back("record " + std::to_string(place.Record) + " at decompressed offset " +
                                 std::to_string(place.Offset) + ": its last kept part is cut short by the record's end, " +
                                 std::to_string(record.FKeptZeros) +
                                 " bytes missing; kept with zeros in their place, as the player keeps it");
        try {
            decodeItem(record);
        } catch (const TBudgetError&) {
            // Not the item's fault: the slide's composing lists it.
        } catch (const TClipProblem& e) {
            problem(place.Record, place.Offset, e.what(), false);
        } catch (const TPictureProblem& e) {
            problem(place.Record, place.Offset, e.what(), false);
        } catch (const std::exception& e) {
            problem(place.Record, place.Offset, e.what());
        }
    }

    void Failed(const TRecordPlace& place, const std::exception& error) override
    {
        at(place);
        problem(place.Record, place.Offset, error.what());
        m_failedListed = true;
    }

    void Skipped(const TRecordPlace& place, const TRecordHeader& header) override
    {
        m_pc.notes.push_back("record " + std::to_string(place.Record) + " at decompressed offset " +
                             std::to_string(place.Offset) + ": unknown class id " + std::to_string(header.ClassId) +
                             ", skipped as the player skips it");
    }

    bool Undecodable(const TRecordPlace& place, const TDemoDataError& error) override
    {
        at(place);
        problem(place.Record, error.Offset(), error.Detail());
        return true;
    }

    void Refused(const TRecordPlace* place, const TDemoDataError& error) override
    {
        if (place)
            at(*place);
        else
            m_className.clear();
        problem(place ? place->Record : -1, error.Offset(), error.Detail());
    }

    void DamageUnread(const TDemoDataError& error) override
    {
        m_pc.notes.push_back(error.Detail() + ", after the terminator, at decompressed offset " +
                             std::to_string(error.Offset()) + "; the player does not read that far");
    }

    void at(const TRecordPlace& place)
    {
        const char* name = place.ClassId ? ClassNameOf(place.ClassId) : nullptr;
        m_className = name ? name : "";
    }

    void problem(int record, std::int64_t offset, std::string what, bool damages = true)
    {
        m_report.problems.push_back({m_pc.index, record, record < 0 ? "" : m_className, offset, std::move(what)});
        damaged = damaged || damages;
    }

    void decodeItem(TExtendedRecord& record)
    {
        if (auto* pic = dynamic_cast<TDemoGraphic*>(&record)) {
            const TGraphic& g = *pic->FGraphic;
            if (g.Empty() || g.Width() <= 0 || g.Height() <= 0)
                throw std::runtime_error("the picture is empty");
            // The items of a part are drawn within one slide's budget, so
            // that a part of many costly pictures costs check no more than
            // the player; once it is spent the pictures are left to the
            // slide's composing, which lists the slide as over its budget.
            if (m_budget.Exceeded())
                return;
            QImage surface(probeSize(g.Width(), g.Height()), QImage::Format_RGB32);
            surface.fill(Qt::white);
            QPainter painter(&surface);
            std::string trouble;
            try {
                if (const auto* meta = dynamic_cast<const TMetafilePicture*>(&g))
                    trouble = MetafileTrouble(meta->Play(painter, surface.rect(), m_budget));
                else
                    g.StretchDraw(painter, surface.rect(), m_budget);
            } catch (const TBudgetError&) {
                throw;
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("the picture cannot be drawn: ") + e.what());
            }
            if (!trouble.empty())
                throw TPictureProblem(trouble);
        } else if (auto* rtf = dynamic_cast<TDemoRTFText*>(&record)) {
            PrepareRichText(m_rtf, RichTextBytes(rtf->FText), 96);
            QImage surface(1024, 768, QImage::Format_RGB32);
            QPainter painter(&surface);
            if (!m_budget.Exceeded())
                DrawRichText(m_rtf, painter, TPixelRect{0, 0, 1024, 768}, 96, 96, &m_budget);
        } else if (auto* clip = dynamic_cast<TDemoAVI*>(&record)) {
            timing = TSlideTiming{(clip->FFlags & dfAutoPlay) ? TClipKind::AutoPlay : TClipKind::Waiting, false, 0};
            if (clip->FFileName.empty())
                throw TClipProblem("the clip item holds no clip");
            TClipProbe probe;
            try {
                // Refused by the same rule as the player's media player.
                probe = ProbeClip(clip->FFileName);
            } catch (const std::exception& e) {
                throw TClipProblem(std::string("the clip cannot be played: ") + e.what());
            }
            timing->playable = true;
            timing->clipUs = probe.DurationUs;
        }
    }

    TShowCheck& m_report;
    TRichTextEngine& m_rtf;
    TPartCheck& m_pc;
    std::string m_className;
    bool m_failedListed = false;
    TDrawBudget m_budget;
};

// Each slide the player could show composed as the player composes it
// (the background, the common items, the slide's items, one budget for
// them all) at 1024 x 768: a slide whose items are each fine can still
// cost more together than a slide may, and the player stops it there.
// Parts at one stream share their verdict; each composing reads its part
// again within the check's reading budget.
void ComposeSlides(const TDemoPayload& payload, TShowCheck& report, TPartReads& reads,
                   const std::vector<bool>& damagedParts)
{
    if (damagedParts.empty() || damagedParts[0] || payload.PartCount() < 2)
        return;
    std::optional<TSlideRenderer> renderer;
    try {
        renderer.emplace(payload, QSize(1024, 768), 96, 32);
    } catch (const std::exception& e) {
        report.problems.push_back({0, -1, "", -1, std::string("the common part cannot be sorted: ") + e.what()});
        return;
    }
    reads.Spent(payload.LastInflateWork());
    std::map<int, std::string> verdicts;   // first part of a stream -> its composing's problem
    for (int part = 1; part < payload.PartCount(); ++part) {
        if (damagedParts[std::size_t(part)])
            continue;
        std::optional<std::string> problem;
        if (const int same = reads.SameStreamAs(part); same >= 0) {
            if (auto it = verdicts.find(same); it != verdicts.end())
                problem = it->second;
        } else if (!reads.MayRead()) {
            continue;   // listed as not read already
        } else {
            try {
                renderer->Render(part - 1);
            } catch (const std::exception& e) {
                problem = std::string("the slide cannot be composed: ") + e.what();
                verdicts.emplace(part, *problem);
            }
            reads.Spent(payload.LastInflateWork());
        }
        if (problem) {
            report.problems.push_back({part, -1, "", -1, *problem});
            report.timing[std::size_t(part - 1)].damaged = true;
        }
    }
}

} // namespace

TShowCheck CheckShow(const TDemoPayload& payload, const std::function<void(int)>& onPart)
{
    TShowCheck report;
    report.payloadOffset = payload.FPayloadOffset;
    report.payloadSize = std::int64_t(payload.FPayload.size());
    TRichTextEngine rtf;
    TPartReads reads(payload);
    std::vector<std::optional<TSlideTiming>> clips;  // per part read: its deciding clip
    std::vector<bool> damagedParts;                  // per part read: the player cannot show it
    for (int i = 0; i < payload.PartCount(); ++i) {
        TPartCheck pc;
        pc.index = i;
        pc.offset = payload.FPartOffsets[std::size_t(i)];
        std::optional<TSlideTiming> clip;
        bool damaged = true;
        if (const int same = reads.SameStreamAs(i); same >= 0) {
            RepeatPartCheck(report, pc, same);
            clip = clips[std::size_t(same)];
            damaged = damagedParts[std::size_t(same)];
        } else if (!reads.MayRead()) {
            report.problems.push_back({i, -1, "", -1, reads.NotRead()});
        } else {
            TPartChecker checker(report, rtf, pc);
            checker.Check(payload);
            reads.Spent(payload.LastInflateWork());
            clip = checker.timing;
            damaged = checker.damaged;
        }
        clips.push_back(clip);
        damagedParts.push_back(damaged);
        if (i > 0) {
            // The common items are drawn first, so a clip of the slide's
            // own decides; a common clip serves every slide without one.
            TSlideTiming t = clip.value_or(clips[0].value_or(TSlideTiming{}));
            t.damaged = damaged;
            report.timing.push_back(t);
        }
        report.parts.push_back(std::move(pc));
        if (onPart)
            onPart(i);
    }
    ComposeSlides(payload, report, reads, damagedParts);
    // A damaged common part stops the player before any slide.
    if (!damagedParts.empty() && damagedParts[0])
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
