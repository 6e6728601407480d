// Measures PlayTransition on the real paint box, full screen: the whole
// transition's duration, the longest gap between the ends of two steps and
// the longest final full draw, per pattern.
// Run it under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 3840x2160x24" build/bin/bench_transition
#include "app/Application.h"
#include "app/PaintBox.h"
#include "platform/system/Clock.h"
#include "present/SlideBitmaps.h"
#include "present/Transition.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The system clock with the pattern fixed, so every pattern is measured.
class FixedPatternClock final : public sld::IClock {
public:
    explicit FixedPatternClock(sld::IClock& real) : FReal(real) {}
    int Pattern = 0;
    std::uint32_t TickCount() override { return FReal.TickCount(); }
    void Sleep(std::uint32_t ms) override { FReal.Sleep(ms); }
    void Randomize() override {}
    int Random(int) override { return Pattern; }

private:
    sld::IClock& FReal;
};

QImage Slide(QSize size, QImage::Format format, int shade)
{
    QImage img(size, format);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(shade, 40, 200));
    g.setColorAt(1, QColor(250, 250 - shade, 30));
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->geometry().size();
    const QImage::Format format = sld::ScreenPixelFormat(screen->depth());

    sld::TPaintBox box;
    box.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    box.setGeometry(QRect(QPoint(0, 0), size));  // no window manager: our own geometry
    box.show();
    sld::ProcessMessages();
    // The player has a slide on the screen before any transition runs (the
    // first is shown whole when the window appears); so does this bench, so
    // the window's first full picture is not taken for a step.
    box.DrawImage(QPoint(0, 0), Slide(box.DeviceSize(), format, 0));
    sld::ProcessMessages();

    FixedPatternClock fixed(sld::Clock());
    sld::SetClock(&fixed);
    const int runs = 5;
    std::printf("paint box %d x %d (%s), %d runs per pattern, 101 steps of at least %u ms\n",
                box.DeviceSize().width(), box.DeviceSize().height(),
                qPrintable(QGuiApplication::platformName()), runs, sld::kTransitionStepMs);
    std::printf("%-8s %10s %10s %10s %16s %16s\n", "pattern", "mean ms", "min ms", "max ms",
                "longest step ms", "final draw ms");
    for (int pattern = 0; pattern < sld::kTransitionPatterns; ++pattern) {
        fixed.Pattern = pattern;
        double sum = 0, lo = 1e9, hi = 0, gap = 0, last = 0;
        for (int run = 0; run < runs; ++run) {
            const QImage work = Slide(box.DeviceSize(), format, (run * 40 + pattern * 80) % 250);
            bool done = true;
            sld::TCanvasLock lock;
            std::vector<Clock::time_point> marks;
            marks.reserve(sld::kTransitionSteps + 1);
            sld::TTransition t{work, box, done, lock, [&] {
                                   sld::ProcessMessages();
                                   marks.push_back(Clock::now());
                               }};
            const auto start = Clock::now();
            sld::PlayTransition(t);
            const auto end = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(end - start).count();
            sum += ms;
            lo = std::min(lo, ms);
            hi = std::max(hi, ms);
            auto previous = start;
            for (const auto& m : marks) {
                gap = std::max(gap, std::chrono::duration<double, std::milli>(m - previous).count());
                previous = m;
            }
            last = std::max(last, std::chrono::duration<double, std::milli>(end - previous).count());
        }
        std::printf("%-8d %10.1f %10.1f %10.1f %16.2f %16.2f\n", pattern, sum / runs, lo, hi, gap,
                    last);
    }
    sld::SetClock(nullptr);
    return 0;
}
