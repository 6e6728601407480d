/*
 * Takes the benchmark's measurements and prints them: start-up, slide changes, rich text, painting
 * and peak memory. The timing functions collect samples over S.Runs or a multiple of it, mostly
 * after an unrecorded warm-up run numbered -1, and compare medians with a floor where there is
 * one. Memory is measured in a second process started from S.Self, which must write a single
 * number to stdout, as RunMemoryPass does. SLDBENCH_TRACE adds details on stderr.
 */
#include "Figures.h"

#include "../make-shaped-show/ShapedShow.h"
#include "BenchShow.h"
#include "Report.h"
#include "StartUp.h"
#include "StockFloor.h"

#include "demo/DemoText.h"
#include "present/RichText.h"
#include "present/SlideBitmaps.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace sld::bench {

namespace {

struct TScreen {
    QSize Size;
    int PixelsPerInch;
    int Depth;
};

// Needs a running QGuiApplication with a screen.
TScreen screen()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Qt reports device-independent units, so both are scaled to real pixels: 1280 x 720 at 96 dpi
    // with a ratio of 1.5 gives 1920 x 1080 at 144. Adding 0.5 rounds to the nearest integer.
    return {s->geometry().size() * s->devicePixelRatio(),
            int(s->logicalDotsPerInch() * s->devicePixelRatio() + 0.5), s->depth()};
}

std::string ratioTarget(double r)
{
    char t[32];
    std::snprintf(t, sizeof t, "<= %.1f x floor", r);
    return t;
}

} // namespace

// Player and floor start in turn, so a change in the machine's load touches both. There is no
// warm-up run here, and the memory figure is the highest of all runs.
void StartUpFigure(const TBenchSetup& S)
{
    TSamples player, floor;
    long peakKb = 0;
    for (int run = 0; run < S.Runs; ++run) {
        const TStartUpRun p = MeasureStartUp(QString::fromStdString(S.Executable), {});
        player.Add(p.Ms);
        peakKb = std::max(peakKb, p.PeakKb);
        floor.Add(MeasureStartUp(QString::fromStdString(S.Self),
                                 {"--startup-floor", QString::fromStdString(S.Executable)})
                      .Ms);
    }
    PrintFigure("start-up to first slide", player, &floor, ratioTarget(1.5), 1.5);
    PrintValue("player peak RSS at first slide", std::to_string(peakKb / 1024) + " MB", "");
}

// Prints one figure per slide, then the worst ratio, the time per step and the cost of LoadPart
// against zlib. Slides count from 0 here, but parts and printed numbers from 1.
void SlideChangeFigures(const TBenchSetup& S, const TDemoPayload& Payload)
{
    const TScreen scr = screen();
    TBenchShow show(Payload, scr.Size, scr.PixelsPerInch, scr.Depth);
    TStockFloor stock(Payload);
    const int slides = Payload.SlideCount();
    std::vector<TSamples> measured(static_cast<std::size_t>(slides)), floors(measured.size());
    const bool trace = std::getenv("SLDBENCH_TRACE") != nullptr;
    // One warm-up pass, then the runs; each slide is measured right next to
    // its floor so both see the same state of the machine.
    for (int run = -1; run < S.Runs; ++run) {
        // Drops the warm-up's times, so Steps ends up covering exactly S.Runs passes.
        if (run == 0)
            show.Steps.Clear();
        for (int s = 0; s < slides; ++s) {
            // Steps only grows, so the trace gets one slide's times by subtracting this copy.
            const TStepTimes before = show.Steps;
            auto t = SteadyClock::now();
            show.ShowSlide(s);
            const double ms = MsSince(t);
            if (trace && run == S.Runs - 1) {
                const TStepTimes& a = show.Steps;
                std::fprintf(stderr,
                             "slide %d: background %.2f, LoadPart %.2f, common %.2f, slide %.2f, copy %.2f ms\n",
                             s + 1, a.Background - before.Background, a.LoadPart - before.LoadPart,
                             a.PaintCommon - before.PaintCommon, a.PaintSlide - before.PaintSlide,
                             a.Copy - before.Copy);
            }
            t = SteadyClock::now();
            stock.Run(s + 1);
            const double floorMs = MsSince(t);
            if (run >= 0) {
                measured[std::size_t(s)].Add(ms);
                floors[std::size_t(s)].Add(floorMs);
            }
        }
    }
    show.FreeSlide();
    double worst = 0;
    int worstSlide = 0, missed = 0;
    for (int s = 0; s < slides; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "slide %d change (%.1f MB)", s + 1,
                      stock.InflatedSize(s + 1) / 1e6);
        PrintFigure(name, measured[std::size_t(s)], &floors[std::size_t(s)], ratioTarget(1.0), 1.0);
        const double r = measured[std::size_t(s)].Median() / floors[std::size_t(s)].Median();
        // Adds 1 for each slide whose median is above its floor's.
        missed += r > 1.0;
        if (r > worst) {
            worst = r;
            worstSlide = s;
        }
    }
    char summary[96];
    std::snprintf(summary, sizeof summary, "worst ratio %.2f (slide %d), %d of %d above 1.0", worst,
                  worstSlide + 1, missed, slides);
    PrintValue("slide changes", "", summary);
    const TStepTimes& st = show.Steps;
    // Steps holds the sum over S.Runs passes; dividing gives one average pass, which needs at
    // least one run.
    const double n = S.Runs;
    std::snprintf(summary, sizeof summary,
                  "background %.0f, LoadPart %.0f, common %.0f, slide %.0f, copy %.0f ms", st.Background / n,
                  st.LoadPart / n, st.PaintCommon / n, st.PaintSlide / n, st.Copy / n);
    PrintValue("one pass of slide changes, by step", "", summary);

    // The container's share: LoadPart (inflate and build the records, clip
    // file written) against stock zlib's inflate alone, for the heaviest
    // part and summed over the whole show.
    TSamples load, inflate, loadAll, inflateAll;
    for (int run = -1; run < S.Runs; ++run) {
        double sumLoad = 0, sumInflate = 0;
        for (int s = 0; s < slides; ++s) {
            const std::size_t size = stock.InflatedSize(s + 1);
            // Allocated before the clock starts, so the floor is charged for inflating alone.
            std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
            auto t = SteadyClock::now();
            // The frame is freed within the timed span, so its destruction counts as part of
            // loading.
            Payload.LoadPart(s + 1).reset();
            const double l = MsSince(t);
            t = SteadyClock::now();
            InflateWithZlib(PartStream(Payload, s + 1), std::span(out.get(), size));
            const double i = MsSince(t);
            sumLoad += l;
            sumInflate += i;
            // Slide index 21, that is part 22, supplies the single-slide figure; the sums take in
            // every slide.
            if (run >= 0 && s == BigClipSlide) {
                load.Add(l);
                inflate.Add(i);
            }
        }
        if (run >= 0) {
            loadAll.Add(sumLoad);
            inflateAll.Add(sumInflate);
        }
    }
    char name[64];
    std::snprintf(name, sizeof name, "LoadPart slide %d vs zlib inflate", BigClipSlide + 1);
    PrintFigure(name, load, &inflate, "");
    PrintFigure("LoadPart all slides vs zlib inflate", loadAll, &inflateAll, "");
}

void RichTextFigures(const TBenchSetup& S, const TDemoPayload& Payload)
{
    const TScreen scr = screen();
    TBenchShow show(Payload, scr.Size, scr.PixelsPerInch, scr.Depth);
    // Loads the slide whose text is measured; the frame definitions come from the constructor.
    show.ShowSlide(LongestRtfSlide);
    const TDemoRTFText* longest = nullptr;
    // Picks the rich text with the most code units; the pointer belongs to the slide frame, so
    // FreeSlide waits until the end.
    for (const auto& item : *show.SlideFrame())
        if (auto* t = dynamic_cast<const TDemoRTFText*>(item.get()))
            if (!longest || t->FText.size() > longest->FText.size())
                longest = t;
    if (!longest)
        throw std::runtime_error("the longest rich-text slide has no rich text");
    const std::string rtf = RichTextBytes(longest->FText);
    const TPixelRect r = ItemRect(FindFrameDef(show.FrameDefs(), longest->FFrameName), scr.Size.width(),
                                  scr.Size.height(), scr.PixelsPerInch);
    QImage work(scr.Size, ScreenPixelFormat(scr.Depth));
    TSamples prepare, draw;
    // Three times the usual runs, after one warm-up. Preparing must precede drawing, since both
    // work on the same engine.
    for (int run = -1; run < S.Runs * 3; ++run) {
        auto t = SteadyClock::now();
        PrepareRichText(show.EdtRTF(), rtf, scr.PixelsPerInch);
        const double p = MsSince(t);
        // Clearing the bitmap and opening the painter stay outside both timed spans.
        work.fill(Qt::white);
        QPainter painter(&work);
        t = SteadyClock::now();
        DrawRichText(show.EdtRTF(), painter, r, scr.PixelsPerInch, scr.PixelsPerInch);
        const double d = MsSince(t);
        if (run >= 0) {
            prepare.Add(p);
            draw.Add(d);
        }
    }
    char name[80];
    std::snprintf(name, sizeof name, "PrepareRichText (%zu bytes)", rtf.size());
    PrintFigure(name, prepare, nullptr, "");
    std::snprintf(name, sizeof name, "DrawRichText (%d x %d)", r.Width(), r.Height());
    PrintFigure(name, draw, nullptr, "");
    show.FreeSlide();
}

void PaintFrameFigures(const TBenchSetup& S, const TDemoPayload& Payload)
{
    const TScreen scr = screen();
    // Fixed sizes make the figures comparable between screens; only resolution and depth come from
    // the actual screen.
    for (const QSize size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        TBenchShow show(Payload, size, scr.PixelsPerInch, scr.Depth);
        show.ShowSlide(HeaviestBitmapSlide);
        QImage work(size, ScreenPixelFormat(scr.Depth));
        TSamples paint;
        for (int run = -1; run < S.Runs * 2; ++run) {
            work.fill(Qt::white);
            const auto t = SteadyClock::now();
            // Only the slide's own frame is timed; ShowSlide above has already loaded it.
            show.PaintSlideOnly(work);
            if (run >= 0)
                paint.Add(MsSince(t));
        }
        char name[80];
        std::snprintf(name, sizeof name, "PaintFrame slide %d at %d x %d", HeaviestBitmapSlide + 1,
                      size.width(), size.height());
        PrintFigure(name, paint, nullptr, "");
        show.FreeSlide();
    }
}

// A process's peak never falls again, so this one would still show the earlier figures' memory; a
// new process sees only the pass.
void MemoryFigure(const TBenchSetup& S, const TDemoPayload& Payload)
{
    QProcess pass;
    pass.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pass.start(QString::fromStdString(S.Self), {"--pass", QString::fromStdString(S.Executable)});
    // Ten minutes at most; a process that fails to start also ends here.
    if (!pass.waitForFinished(600000) || pass.exitCode() != 0)
        throw std::runtime_error("the memory pass failed");
    const long peakKb = pass.readAllStandardOutput().trimmed().toLong();
    std::size_t largest = 0;
    for (int i = 0; i < Payload.PartCount(); ++i)
        largest = std::max(largest, Payload.DecompressPart(i).size());
    const TScreen scr = screen();
    // With an 11.5 MB payload, a 9.7 MB part and 1920 x 1080, the bitmaps take 16.6 MB; the sum is
    // 36.0 MiB, and with the 80 added the limit is about 116. The leading 2.0 keeps the product in
    // floating point.
    const double budget = (double(Payload.FPayload.size()) + double(largest) +
                           2.0 * scr.Size.width() * scr.Size.height() * 4) / (1 << 20) + 80;
    char value[32], target[128];
    std::snprintf(value, sizeof value, "%.1f MB", peakKb / 1024.0);
    std::snprintf(target, sizeof target, "<= %.1f MB (payload + largest part + 2 bitmaps + 80 MB)%s",
                  budget, peakKb / 1024.0 <= budget ? " ok" : " MISSED");
    PrintValue("peak RSS, full pass through the show", value, target);
}

namespace {

// Where the resident memory is, after each step of the pass: on stderr when
// SLDBENCH_TRACE is set, to find what holds the peak.
void TraceResident(const std::string& Step)
{
    std::ifstream in("/proc/self/status");
    std::string line, out;
    while (std::getline(in, line))
        for (const char* key : {"VmRSS:", "VmHWM:", "RssAnon:", "RssFile:"})
            if (line.rfind(key, 0) == 0) {
                // The lines read like "VmRSS: 12345 kB": the number after the key is taken and
                // printed as whole MiB, here 12.
                std::istringstream fields(line.substr(std::strlen(key)));
                long kb = 0;
                fields >> kb;
                out += "  " + std::string(key) + " " + std::to_string(kb / 1024);
            }
    std::fprintf(stderr, "%-10s%s MB\n", Step.c_str(), out.c_str());
}

} // namespace

// Shows each slide once, in order, in a process of its own.
int RunMemoryPass(const std::string& Executable)
{
    TDemoPayload payload;
    payload.LoadExecutableFile(Executable);
    const TScreen scr = screen();
    TBenchShow show(payload, scr.Size, scr.PixelsPerInch, scr.Depth);
    const bool trace = std::getenv("SLDBENCH_TRACE") != nullptr;
    if (trace)
        TraceResident("loaded");
    for (int s = 0; s < payload.SlideCount(); ++s) {
        show.ShowSlide(s);
        if (trace)
            TraceResident("slide " + std::to_string(s + 1));
    }
    show.FreeSlide();
    // Read last, so it covers every slide; freeing the slide before does not lower a peak. Nothing
    // else may go to stdout, because MemoryFigure parses all of it as one number.
    std::printf("%ld\n", PeakResidentKb(long(getpid())));
    return 0;
}

} // namespace sld::bench
