// sldtool sheet: a contact sheet, every slide small on one PNG.
#include "Args.h"
#include "Command.h"
#include "CommandOptions.h"
#include "Commands.h"
#include "OutputFile.h"
#include "Presentation.h"
#include "Progress.h"
#include "SlideSnapshot.h"

#include <QPainter>

namespace sldtool {

namespace {

constexpr int kThumbWidth = 256;
constexpr int kGap = 12;
constexpr int kLabel = 22;
constexpr int kMaxColumns = 64;

// Arguments are checked before the presentation is opened, and the output file comes last, so a
// slide that fails to render throws before anything is written.
int runSheet(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o", "--columns", "--size"}, {});
    args.RequirePositional(1, "one FILE");
    args.RequireOption("-o");
    const int columnsWanted =
        args.Has("--columns") ? ParseNumberOption(args.Value("--columns"), 1, kMaxColumns, "--columns") : 4;
    const QSize size = SurfaceSizeOption(args);
    RequireGraphicalApplication("drawing slides");

    sld::TDemoPayload payload;
    OpenPresentation(payload, args.Positional()[0]);
    TSlideSnapshots snapshots(payload, size);
    const int n = snapshots.SlideCount();
    // Fewer slides than columns narrow the sheet instead of leaving empty columns. The row count
    // rounds up: 10 slides in 4 columns give (10 + 3) / 4 = 3 rows.
    const int columns = std::min(columnsWanted, n);
    const int rows = (n + columns - 1) / columns;
    // Keeps the screen's proportions: 1024x768 gives 256 * 768 / 1024 = 192 pixels. The lower
    // bound of 1 stops a very wide screen from rounding down to no height.
    const QSize thumb(kThumbWidth, std::max(1, kThumbWidth * size.height() / size.width()));
    // One leading gap, then a gap after each column and row: 4 columns and 3 rows of 256x192 need
    // 12 + 4 * 268 = 1084 by 12 + 3 * 226 = 690 pixels.
    QImage sheet(kGap + columns * (thumb.width() + kGap), kGap + rows * (thumb.height() + kLabel + kGap),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font("Arial");
    font.setPixelSize(13);
    painter.setFont(font);
    TProgress progress("sheet", n);
    for (int i = 0; i < n; ++i) {
        // Fills row by row: with 4 columns of 256x192, i = 5 is column 1, row 1, at x = 280, y =
        // 238.
        const QRect cell(kGap + (i % columns) * (thumb.width() + kGap),
                         kGap + (i / columns) * (thumb.height() + kLabel + kGap), thumb.width(), thumb.height());
        painter.drawImage(cell, snapshots.Render(i).scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.setPen(Qt::darkGray);
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges, so
        // the smaller rectangle keeps the frame on the thumbnail.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QRect(cell.left(), cell.bottom() + 1, cell.width(), kLabel), Qt::AlignCenter,
                         ProgressText(i + 1, n));
        progress.Step(QString("slide %1").arg(i + 1));
    }
    painter.end();
    TOutputFile out(args.Value("-o"), false);
    if (!sheet.save(&out.Device(), "PNG"))
        throw InputError("cannot write " + args.Value("-o").toStdString() + ": " +
                         out.Device().errorString().toStdString());
    // Reached only once the whole PNG has been encoded; a failed save has thrown by now.
    out.Commit();
    io.out << args.Value("-o") << ": " << n << " slides in " << columns << " columns\n";
    return ExitOk;
}

} // namespace

TCommand SheetCommand()
{
    return {"sheet", "write a contact sheet of all slides as PNG",
            "usage: sldtool sheet FILE -o OUT.png [--columns C] [--size WxH]\n"
            "\n"
            "Composes every slide as the player does on a screen of WxH pixels (default\n"
            "1024x768; clips as their opening picture) and puts them side by side, C to a\n"
            "row (default 4), 256 pixels wide, each with \"Slajd: k / n\" under it.\n",
            runSheet};
}

} // namespace sldtool
