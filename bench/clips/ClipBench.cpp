// Clip figures on the real player window:
// - Next to the first clip picture on screen: the slide change (close, free,
//   inflate and decode a part of about 10 MB, write the clip file, open the
//   clip) and then playback up to the first picture's arrival in PnlAVI.
// - Decode load: the process's CPU time over the wall time while a 640 x 480
//   clip plays to its end, per codec (100 % = one core busy).
// The player wants a screen of at least 1024 x 768; run it e.g. as
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_clips
#include "app/FrmDemo.h"
#include "demo/DemoAVI.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"
#include "platform/media/MediaPlayer.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace sld;

bool Ffmpeg(const QStringList& args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return p.waitForFinished(300000) && p.exitCode() == 0;
}

// A 640 x 480 test pattern at 25 frames/s with a 22 kHz PCM tone.
bool MakeClip(const QString& path, double seconds, const QStringList& video)
{
    return Ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25", "-f", "lavfi", "-i",
                              "sine=frequency=440:sample_rate=22050", "-t", QString::number(seconds)}
                  + video + QStringList{"-c:a", "pcm_s16le", path});
}

// Slide 1 a text, slide 2 the clip, playing by itself, centred.
std::string MakeShow(const QString& dir, const QString& clip, std::size_t* partSize = nullptr)
{
    TDemoFrame common;
    TDemoFrame first;
    auto text = std::make_unique<TDemoPlainText>();
    text->FText = u"start";
    first.Add(std::move(text));
    TDemoFrame second;
    auto item = std::make_unique<TDemoAVI>();
    item->FFlags = dfAutoPlay;
    item->FFileName = clip.toStdString();
    second.Add(std::move(item));
    if (partSize)
        *partSize = EncodePart(second).size();
    TPayloadWriter w;
    for (const TDemoFrame* f : {&common, &first, &second})
        w.AddPart(EncodePart(*f));
    const std::vector<std::uint8_t> exe = AttachPayload(std::vector<std::uint8_t>(512, 0), w.Build());
    QFile out(dir + "/show");
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(reinterpret_cast<const char*>(exe.data()), qint64(exe.size()));
    return out.fileName().toStdString();
}

// Runs the event loop, asleep between events, until done() holds; polled
// every pollMs, so the wait itself costs no CPU worth counting.
bool WaitFor(const std::function<bool()>& done, int ms, int pollMs = 1)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    bool ok = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (since.elapsed() > ms) {
            loop.quit();
        }
    });
    poll.start(pollMs);
    loop.exec();
    return ok;
}

bool PictureShown(const TFrmDemo& form)
{
    for (const QWidget* w : form.PnlAVI->findChildren<QWidget*>())
        if (w->isVisible())
            return true;
    return false;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void ActivateShown(TFrmDemo& form)
{
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    WaitFor([&] { return form.Activated(); }, 5000);
}

void BenchNextToFirstPicture(const QString& dir)
{
    // MJPEG at a high quality, made long enough to be 10 MB.
    const QString clip = dir + "/big.avi";
    const QStringList video{"-c:v", "mjpeg", "-q:v", "1", "-pix_fmt", "yuvj420p"};
    constexpr double kTarget = 10e6;
    double seconds = 2;
    if (MakeClip(clip, seconds, video) && QFileInfo(clip).size() > 0)
        seconds *= kTarget / QFileInfo(clip).size();
    if (!MakeClip(clip, seconds, video)) {
        std::printf("ffmpeg could not make the 10 MB clip\n");
        return;
    }
    std::size_t part = 0;
    const std::string exe = MakeShow(dir, clip, &part);
    std::printf("Next to the first clip picture: a %.1f s 640 x 480 MJPEG clip, the part inflates to %.1f MB\n",
                seconds, part / 1e6);
    std::vector<double> change, first;
    for (int run = 0; run < 5; ++run) {
        TFrmDemo form(exe);
        if (!form.Ready()) {
            std::printf("  the show did not start: %s\n", form.ErrorText().c_str());
            return;
        }
        ActivateShown(form);
        QElapsedTimer t;
        t.start();
        form.BtnDalej->click();
        change.push_back(t.nsecsElapsed() / 1e6);
        if (!WaitFor([&] { return PictureShown(form); }, 20000)) {
            std::printf("  no picture arrived\n");
            return;
        }
        first.push_back(t.nsecsElapsed() / 1e6);
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("  %-34s median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", what, v[v.size() / 2],
                    v.front(), v.back(), v.size());
    };
    report("slide change (Next returns)", change);
    report("Next to the first picture shown", first);
}

void BenchDecodeLoad(const QString& dir)
{
    struct TRow {
        const char* name;
        QStringList video;
    };
    const TRow rows[] = {
        {"MS Video 1", {"-c:v", "msvideo1"}},
        {"MJPEG", {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"}},
        {"MPEG-4 part 2", {"-c:v", "mpeg4", "-q:v", "3"}},
        {"uncompressed", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}},
    };
    std::printf("Load while a 640 x 480, 25 frames/s, 6 s clip with 22 kHz PCM sound plays: the whole\n"
                "process (decoding worker, scaling, the UI thread showing the pictures, sound), 100 %% = one core\n");
    for (const TRow& row : rows) {
        const QString clip = dir + "/load.avi";
        if (!MakeClip(clip, 6, row.video)) {
            std::printf("  %-14s ffmpeg could not make it\n", row.name);
            continue;
        }
        const std::string exe = MakeShow(dir, clip);
        TFrmDemo form(exe);
        if (!form.Ready()) {
            std::printf("  the show did not start: %s\n", form.ErrorText().c_str());
            return;
        }
        ActivateShown(form);
        form.BtnDalej->click();  // the clip starts by itself
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds();
        const bool ended = WaitFor([&] { return form.VideoState() == vsFinished; }, 60000, 50);
        const double cpu = CpuSeconds() - cpu0;
        const double seconds = wall.nsecsElapsed() / 1e9;
        std::printf("  %-14s %5.1f %% CPU over %.2f s of playback%s\n", row.name, 100 * cpu / seconds, seconds,
                    ended ? "" : " (did not end)");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    BenchNextToFirstPicture(dir.path());
    BenchDecodeLoad(dir.path());
    return 0;
}
