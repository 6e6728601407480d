// sldtool check: every part and item decoded all the way, each problem
// listed with where it is, and the show's course in Auto mode.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "Presentation.h"
#include "Progress.h"
#include "ShowCheck.h"

namespace sldtool {

namespace {

// Drops the fraction of a second and pads the seconds after a minute to two digits: 65'900'000 us
// gives "1 min 05 s", 59'900'000 us gives "59 s".
QString seconds(std::int64_t us)
{
    const std::int64_t s = us / 1'000'000;
    if (s < 60)
        return QString("%1 s").arg(s);
    return QString("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
}

// One decimal, so 20'500'000 us gives "20.5 s". Zero stands for an unknown length in TSlideTiming,
// and is worded so instead of as "0.0 s".
QString clipLength(std::int64_t us)
{
    return us > 0 ? QString::number(double(us) / 1e6, 'f', 1) + " s" : QString("of unknown length");
}

// Words one slide's stay for the timeline. The slide number counts from 1, so slide == count picks
// out the last slide, whose tick wraps round instead of moving on.
QString stayLine(const TSlideTiming& t, const TSlideStay& s, int slide, int count)
{
    // A clip of exactly 20 s that plays at once has 20 / 10 + 1 = 3 ticks, so this reads "30 s";
    // the same clip waiting for Next has 4 and reads "40 s".
    const QString when = seconds(std::int64_t(s.ticks) * kAutoTickUs);
    const QString next = slide == count ? "goes back to slide 1" : "moves on";
    switch (s.fate) {
    case TSlideFate::OneTick:
        return when + (slide == count ? "  (no clip; the next tick goes back to slide 1)" : "  (no clip)");
    case TSlideFate::ClipHolds:
        return when + "  (clip " + clipLength(t.clipUs) + ", plays at once and holds the slide; the first tick " +
               "after its end " + next + ")";
    case TSlideFate::WaitThenHolds:
        return when + "  (clip " + clipLength(t.clipUs) + ", waits for Next: the first tick starts it, the first " +
               "tick after its end " + next + ")";
    case TSlideFate::SkippedClip:
        return when + "  (clip waits for Next, but on the last slide the tick goes back to slide 1: it is "
                      "never played in Auto mode)";
    // stayOf tests for an unplayable clip before it looks at the clip's kind, so a broken clip
    // waiting on the last slide comes here and not under SkippedClip.
    case TSlideFate::BadClip:
        return when + "  (the clip cannot be played: it counts as finished, and the next tick " + next + ")";
    // The stay has 0 ticks here, which would read as "0 s", so the time is left out.
    case TSlideFate::Stops:
        return "the slide cannot be shown (damaged): Auto mode stops here";
    }
    // Each fate returns above; this serves only a value outside the enumeration.
    return {};
}

// Prints the rules, one line per slide and the loop length. With no clip, a 20 s clip playing at
// once and no clip again, the slides start at 0 s, 10 s and 40 s, and the loop is 50 s.
void printTimeline(const TShowCheck& report, QTextStream& out)
{
    const TAutoTimeline timeline = ComputeAutoTimeline(report.timing);
    out << "\nAuto mode: the timer ticks every 10 s on its own rhythm (changing slides does not\n"
           "restart it), so every slide stays a whole number of ticks. A slide without a clip stays\n"
           "one tick. A clip holds its slide while it plays: ticks meanwhile are ignored and the\n"
           "first tick after its end moves on. A clip that plays at once starts just after the tick\n"
           "that brought its slide, so the slide stays (the clip's length in whole 10 s, rounded\n"
           "down) + 1 ticks; a clip that waits for Next is started by the first tick: one tick more.\n"
           "On the last slide the tick goes back to slide 1; a clip waiting there is never played.\n"
           "A clip that cannot be played counts as finished at once: its slide stays one tick.\n";
    const int count = int(report.timing.size());
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        // ComputeAutoTimeline gives one stay per timing entry in the same order, so one index
        // serves both vectors.
        const TSlideStay& s = timeline.slides[std::size_t(i)];
        out << QString("  slide %1").arg(i + 1, 3);
        // The timeline goes on computing start times past a slide that stops the show. Those times
        // are never reached, so they must not be printed.
        if (stopped)
            out << "  not reached\n";
        else
            out << "  at " << seconds(s.startUs).rightJustified(9) << ": "
                << stayLine(report.timing[std::size_t(i)], s, i + 1, count) << "\n";
        // Set after the line is written, so the stopping slide still shows its own time and reason
        // and only the slides behind it read "not reached".
        stopped = stopped || s.fate == TSlideFate::Stops;
    }
    if (timeline.loopUs)
        out << "one full loop: " << seconds(*timeline.loopUs) << " (" << *timeline.loopUs / 1'000'000 << " s)\n";
    else
        out << "one full loop: none, Auto mode does not get past the slide named above\n";
}

int runCheck(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {}, {});
    args.RequirePositional(1, "one FILE");
    const QString path = args.Positional()[0];
    sld::TDemoPayload payload;
    try {
        OpenPresentation(payload, path);
    } catch (const sld::TNoPresentationError&) {
        throw;  // not a damaged container: nothing of one is there
    } catch (const sld::TDemoDataError& e) {
        // The container error is put in the form of an ordinary problem, so DescribeProblem words
        // it like those listed further down.
        io.out << path << ": its container is damaged, no part can be read\n1 problem\n  "
               << QString::fromStdString(DescribeProblem({-1, -1, "", e.Offset(), e.Detail()})) << "\n";
        return ExitBadInput;
    }
    TShowCheck report;
    {
        // The inner block ends the progress object's life before the report is written; the report
        // itself is declared outside because it is needed afterwards.
        TProgress progress("checking", payload.PartCount());
        report = CheckShow(payload, [&](int part) { progress.Step(QString("part %1").arg(part)); });
    }
    io.out << path << ": " << payload.SlideCount() << " slides, payload of " << report.payloadSize
           << " bytes at file offset " << report.payloadOffset << "\n";
    // Part 0 is the common part, so part k is slide k without any shift.
    for (const TPartCheck& pc : report.parts) {
        io.out << QString("  part %1 (%2) at offset %3: %4 records\n")
                      .arg(pc.index)
                      .arg(pc.index == 0 ? QString("common part") : QString("slide %1").arg(pc.index))
                      .arg(pc.offset)
                      .arg(pc.records);
        // Notes are printed for information only: they are not counted as problems and leave the
        // exit status alone.
        for (const std::string& n : pc.notes)
            io.out << "    note: " << QString::fromStdString(n) << "\n";
    }
    if (report.problems.empty()) {
        io.out << "no problems\n";
    } else {
        io.out << report.problems.size() << (report.problems.size() == 1 ? " problem\n" : " problems\n");
        for (const TCheckProblem& p : report.problems)
            io.out << "  " << QString::fromStdString(DescribeProblem(p)) << "\n";
    }
    // Printed even when there are problems, since the timeline shows what a damaged slide or an
    // unplayable clip does to the show.
    printTimeline(report, io.out);
    return report.problems.empty() ? ExitOk : ExitBadInput;
}

} // namespace

// The only way to runCheck, which is local to its file. TCommand keeps bare pointers to its texts,
// so they have to outlive it, as string literals do.
TCommand CheckCommand()
{
    return {"check", "decode everything, list problems and the Auto-mode timeline",
            "usage: sldtool check FILE\n"
            "\n"
            "Decodes every part and every item as the player would show them: pictures\n"
            "drawn off-screen, rich text read and laid out, clips opened and their\n"
            "opening picture decoded. A metafile record the player passes over, or a\n"
            "metafile of EMF+ records only (which it does not play), is a problem too,\n"
            "though the slide is shown. Each problem is listed with its part, record\n"
            "index and offset; the check goes on past a damaged record where it can.\n"
            "Then it prints how long each slide stays in Auto mode and the length of\n"
            "one loop.\n"
            "Exit status 1 when there is any problem.\n",
            runCheck};
}

} // namespace sldtool
