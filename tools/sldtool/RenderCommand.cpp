// sldtool render: slides composed off-screen by the player's own steps
// (bitmaps, background, common items, slide items) and written as PNG; with
// --clip-frame each slide's clip shows its opening picture where the player
// puts its clip panel.
#include "Args.h"
#include "Command.h"
#include "Commands.h"
#include "Presentation.h"
#include "Progress.h"

#include "platform/media/ClipProbe.h"
#include "present/ClipPlacement.h"
#include "present/SlideRenderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <optional>

namespace sldtool {

namespace {

constexpr int kMaxSide = 16384;  // larger surfaces are refused, not allocated
constexpr int kMaxDpi = 2400;

const char* const kHelp =
    "usage: sldtool render FILE --slide N [--size WxH] [--dpi D] [--clip-frame] -o OUT.png\n"
    "       sldtool render FILE --all DIR [--size WxH] [--dpi D] [--clip-frame]\n"
    "\n"
    "Composes slides as the player does on a screen of that size and logical\n"
    "resolution (default 1024x768 at 96 dpi) and writes them as PNG files.\n"
    "N counts from 1; --all writes DIR/slide-001.png, slide-002.png, ...\n"
    "Clip items draw nothing, as on the player's work bitmap; with --clip-frame\n"
    "the slide's clip shows its opening picture at its natural size where the\n"
    "player places its video panel (a clip that cannot be opened shows nothing).\n";

int ParseNumber(const QString& text, int lo, int hi, const char* what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw UsageError(std::string(what) + " wants a number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    return v;
}

QSize ParseSize(const QString& text)
{
    const QStringList wh = text.split('x');
    if (wh.size() != 2)
        throw UsageError("--size wants WxH");
    return QSize(ParseNumber(wh[0], 1, kMaxSide, "--size"), ParseNumber(wh[1], 1, kMaxSide, "--size"));
}

// The clip panel of the slide being composed, as the player's OpenClip
// leaves it: the last clip item decides, and one that cannot be opened
// leaves a panel of no size, showing nothing.
struct TClipShot {
    sld::TClipPanel panel;
    QImage picture;
};

class TClipFrames {
public:
    void Attach(sld::TSlideRenderer& renderer)
    {
        renderer.SetOpenClip([this](sld::TDemoAVI& item, const sld::TPixelRect& r) { Open(item, r); });
    }

    // The composed slide with the clip panel laid over it; forgets the shot.
    QImage Compose(const QImage& slide)
    {
        QImage out = slide;
        if (m_shot) {
            QPainter p(&out);
            sld::PaintClipPanel(p, m_shot->panel, m_shot->picture);
        }
        m_shot.reset();
        return out;
    }

private:
    void Open(sld::TDemoAVI& item, const sld::TPixelRect& r)
    {
        // The clip file exists only while its slide is being composed.
        TClipShot shot;
        try {
            const sld::TClipProbe probe = sld::ProbeClip(item.FFileName);
            shot.picture = probe.FirstFrame;
            shot.panel = sld::PlaceClipPanel(r, item.FFlags, 0, 0, probe.NaturalSize.width(),
                                             probe.NaturalSize.height());
        } catch (const std::exception&) {
            // The player swallows whatever opening the clip raises.
            shot.panel = sld::PlaceClipPanel(r, item.FFlags, 0, 0, 0, 0);
        }
        m_shot = std::move(shot);
    }

    std::optional<TClipShot> m_shot;
};

void Save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG"))
        throw InputError("cannot write " + path.toStdString());
}

int Run(const QStringList& args, TToolIo& io)
{
    const TArgs a(args, {"--slide", "--size", "--dpi", "-o", "--all"}, {"--clip-frame"});
    a.RequirePositional(1, "one presentation file");
    const bool all = a.Has("--all");
    if (all == a.Has("--slide"))
        throw UsageError("give either --slide N with -o OUT.png, or --all DIR");
    if (!all)
        a.RequireOption("-o");
    const QSize size = a.Has("--size") ? ParseSize(a.Value("--size")) : QSize(1024, 768);
    const int dpi = a.Has("--dpi") ? ParseNumber(a.Value("--dpi"), 1, kMaxDpi, "--dpi") : 96;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw InputError("rendering needs the graphical application object");

    sld::TDemoPayload payload;
    OpenPresentation(payload, a.Positional()[0]);
    sld::TSlideRenderer renderer(payload, size, dpi, 32);
    TClipFrames clips;
    const bool clipFrame = a.Has("--clip-frame");
    if (clipFrame)
        clips.Attach(renderer);
    auto render = [&](int index) { return clipFrame ? clips.Compose(renderer.Render(index)) : renderer.Render(index); };
    if (all) {
        const QString dir = a.Value("--all");
        if (!QDir().mkpath(dir))
            throw InputError("cannot make " + dir.toStdString());
        TProgress progress("rendering", renderer.SlideCount());
        for (int i = 0; i < renderer.SlideCount(); ++i) {
            const QString path = dir + QString::asprintf("/slide-%03d.png", i + 1);
            Save(render(i), path);
            progress.Clear();
            io.out << path << "\n";
            io.out.flush();
            progress.Step(QString("slide %1").arg(i + 1));
        }
        return ExitOk;
    }
    const int slide = ParseNumber(a.Value("--slide"), 1, renderer.SlideCount(), "--slide");
    Save(render(slide - 1), a.Value("-o"));
    return ExitOk;
}

} // namespace

TCommand RenderCommand()
{
    return {"render", "compose slides off-screen as the player does and write PNG files", kHelp, Run};
}

} // namespace sldtool
