// sldtool render: slides composed off-screen by the player's own steps
// (bitmaps, background, common items, slide items) and written as PNG; with
// --clip-frame each slide's clip shows its opening picture where the player
// puts its clip panel.
#include "Args.h"
#include "Command.h"
#include "CommandOptions.h"
#include "Commands.h"
#include "OutputFile.h"
#include "Presentation.h"
#include "Progress.h"
#include "SlideSnapshot.h"

#include <QDir>

namespace sldtool {

namespace {

constexpr int kMaxDpi = 2400;

const char* const kHelp =
    "usage: sldtool render FILE --slide N [--size WxH] [--dpi D] [--clip-frame] -o OUT.png|-\n"
    "       sldtool render FILE --all DIR [--size WxH] [--dpi D] [--clip-frame]\n"
    "\n"
    "Composes slides as the player does on a screen of that size and logical\n"
    "resolution (default 1024x768 at 96 dpi) and writes them as PNG files.\n"
    "N counts from 1; -o - writes the PNG to stdout; --all writes\n"
    "DIR/slide-001.png, slide-002.png, ...\n"
    "Clip items draw nothing, as on the player's work bitmap; with --clip-frame\n"
    "the slide's clip shows its opening picture at its natural size where the\n"
    "player places its video panel (a clip that cannot be opened shows nothing).\n";

// Written whole or not at all; "-" is stdout where allowed.
void Save(const QImage& image, const QString& path, bool stdoutAllowed = false)
{
    // If encoding or Commit() throws, the destructor of out removes the temporary file and the old
    // picture stays.
    TOutputFile out(path, stdoutAllowed);
    if (!image.save(&out.Device(), "PNG"))
        throw InputError("cannot write " + path.toStdString() + ": " + out.Device().errorString().toStdString());
    out.Commit();
}

// Arguments that can be judged alone are checked before the presentation is opened. The slide
// number has to wait, as its upper bound is the slide count.
int Run(const QStringList& args, TToolIo& io)
{
    const TArgs a(args, {"--slide", "--size", "--dpi", "-o", "--all"}, {"--clip-frame"});
    a.RequirePositional(1, "one presentation file");
    const bool all = a.Has("--all");
    // The two are equal when both options are given or neither is, so one test refuses both cases.
    if (all == a.Has("--slide"))
        throw UsageError("give either --slide N with -o OUT.png, or --all DIR");
    if (!all)
        a.RequireOption("-o");
    const QSize size = SurfaceSizeOption(a);
    const int dpi = a.Has("--dpi") ? ParseNumberOption(a.Value("--dpi"), 1, kMaxDpi, "--dpi") : 96;
    // Comes after the option checks, so a usage error is reported without a graphical application,
    // and before the snapshots, which need one.
    RequireGraphicalApplication("rendering");

    sld::TDemoPayload payload;
    OpenPresentation(payload, a.Positional()[0]);
    TSlideSnapshots snapshots(payload, size, dpi, a.Has("--clip-frame"));
    if (all) {
        const QString dir = a.Value("--all");
        if (!QDir().mkpath(dir))
            throw InputError("cannot make " + dir.toStdString());
        TProgress progress("rendering", snapshots.SlideCount());
        for (int i = 0; i < snapshots.SlideCount(); ++i) {
            // The index counts from 0 and the names from 1. Three digits are a minimum width:
            // slide 1000 becomes slide-1000.png.
            const QString path = dir + QString::asprintf("/slide-%03d.png", i + 1);
            Save(snapshots.Render(i), path);
            // The bar and the path share one terminal line when both streams go there. So the bar
            // is wiped first, the path is flushed out, and only then does Step() draw the bar
            // again below it. The path is printed after Save() returns, so a listed file is
            // complete.
            progress.Clear();
            io.out << path << "\n";
            io.out.flush();
            progress.Step(QString("slide %1").arg(i + 1));
        }
        return ExitOk;
    }
    // With 12 slides, 1 to 12 are accepted, and 12 renders index 11.
    const int slide = ParseNumberOption(a.Value("--slide"), 1, snapshots.SlideCount(), "--slide");
    // The only call that lets "-" mean stdout.
    Save(snapshots.Render(slide - 1), a.Value("-o"), true);
    return ExitOk;
}

} // namespace

TCommand RenderCommand()
{
    return {"render", "compose slides off-screen as the player does and write PNG files", kHelp, Run};
}

} // namespace sldtool
