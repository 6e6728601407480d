/*
 * Times a process by polling the X root window for the shaped show's background colour, and
 * supplies the plain Qt process that serves as the floor. MeasureStartUp opens the probe, waits
 * for an earlier slide to go, launches the program and polls until the colour appears, then reads
 * the peak memory before killing the process. RunStartUpFloor reads the payload and inflates part
 * 0 before it shows its window, so that work falls within the measured time.
 */
#include "StartUp.h"

#include "../make-shaped-show/ShapedShow.h"
#include "StockFloor.h"

#include "platform/io/ByteReader.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sld::bench {

namespace {

// Holds its own X connection, apart from Qt's, for its whole life. The constructor throws without
// a display, so the other methods can rely on having one.
class TScreenProbe {
public:
    TScreenProbe()
    {
        FDisplay = XOpenDisplay(nullptr);
        if (!FDisplay)
            throw std::runtime_error("no X display to watch (run under xvfb-run)");
        const int screen = DefaultScreen(FDisplay);
        FRoot = RootWindow(FDisplay, screen);
        const int w = DisplayWidth(FDisplay, screen), h = DisplayHeight(FDisplay, screen);
        // On a 1920 x 1080 screen the points are x = 28 with y = 270, 540 and 810.
        for (int i = 1; i <= 3; ++i)
            FPoints.push_back({w * 15 / 1000, h * i / 4});
    }
    ~TScreenProbe() { XCloseDisplay(FDisplay); }

    bool ShowsSlide()
    {
        for (const auto& [x, y] : FPoints) {
            XImage* img = XGetImage(FDisplay, FRoot, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!img)
                return false;
            const unsigned long px = XGetPixel(img, 0, 0);
            XDestroyImage(img);
            // A channel may be off by up to 6, so 100 matches 94 to 106. The shifts take red,
            // green and blue as 8-bit fields of the pixel value.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
            if (!near(int((px >> 16) & 0xFF), qRed(ShapedBackground)) ||
                !near(int((px >> 8) & 0xFF), qGreen(ShapedBackground)) ||
                !near(int(px & 0xFF), qBlue(ShapedBackground)))
                return false;
        }
        return true;
    }

private:
    Display* FDisplay = nullptr;
    Window FRoot = 0;
    std::vector<std::pair<int, int>> FPoints;
};

// The payload behind an executable: the word at 252, then the rest of the
// file from there, as the player reads it.
std::vector<std::uint8_t> readPayload(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // The file was opened at its end, so the position is its size.
    const std::size_t size = std::size_t(in.tellg());
    std::uint8_t word[4] = {};
    in.seekg(std::streamoff(PayloadOffsetWord));
    in.read(reinterpret_cast<char*>(word), 4);
    const std::size_t offset = std::size_t(ByteReader(word).i32());
    // A failed read of the word ends here too, and a negative offset becomes a huge std::size_t
    // that the range test rejects.
    if (!in || offset >= size)
        throw std::runtime_error("no payload in " + path);
    std::vector<std::uint8_t> payload(size - offset);
    in.seekg(std::streamoff(offset));
    if (!in.read(reinterpret_cast<char*>(payload.data()), std::streamsize(payload.size())))
        throw std::runtime_error("cannot read " + path);
    return payload;
}

// Part 0 inflated the obvious way: stock zlib into a growing buffer.
std::vector<std::uint8_t> inflatePart0(std::span<const std::uint8_t> payload)
{
    // The payload ends in a count, preceded by that many 4-byte offsets, part 0's first. With 1000
    // bytes and a count of 3, the count is at 996 and the table starts at 984.
    ByteReader r(payload);
    r.seek(payload.size() - 4);
    const std::int32_t count = r.i32();
    r.seek(payload.size() - 4 - 4 * std::size_t(count));
    const std::size_t offset = std::size_t(r.i32());
    const auto stream = payload.subspan(offset);
    std::vector<std::uint8_t> out(std::max<std::size_t>(64 * 1024, stream.size() * 4));
    for (;;) {
        try {
            out.resize(InflateWithZlib(stream, out));
            return out;
        } catch (const std::runtime_error&) {
            // The exception does not tell a full buffer from a damaged stream, so both are retried
            // with twice the room until a buffer over 1 GiB has failed.
            if (out.size() > (std::size_t(1) << 30))
                throw;
            out.resize(out.size() * 2);
        }
    }
}

} // namespace

long PeakResidentKb(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The number follows the 6 characters of the label; atol skips the blanks before it and stops
    // at the unit.
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

TStartUpRun MeasureStartUp(const QString& program, const QStringList& arguments)
{
    // Connecting to X happens before the clock starts, so it adds nothing to the time.
    TScreenProbe probe;
    // The screen must not show the slide before the process starts.
    for (int i = 0; i < 5000 && probe.ShowsSlide(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = SteadyClock::now();
    process.start(program, arguments);
    TStartUpRun run;
    for (;;) {
        if (probe.ShowsSlide()) {
            run.Ms = MsSince(start);
            break;
        }
        if (MsSince(start) > 30000 || process.state() == QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            throw std::runtime_error("no slide on the screen from " + program.toStdString());
        }
        // This pause, plus the probe's round trips to the X server, limits how finely the time is
        // resolved.
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    // Must come before the kill: the figure is gone from /proc once the process has ended.
    run.PeakKb = PeakResidentKb(long(process.processId()));
    process.kill();
    process.waitForFinished();
    return run;
}

int RunStartUpFloor(int argc, char** argv, const std::string& executable)
{
    QApplication app(argc, argv);
    const std::vector<std::uint8_t> payload = readPayload(executable);
    const auto part0 = inflatePart0(payload);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(ShapedBackground));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return part0.empty() ? 1 : app.exec();
}

} // namespace sld::bench
