// sldtool handout: the slides n-up on A4 pages of a PDF, each with its
// progress text under it, as the player would show them.
#include "Args.h"
#include "Command.h"
#include "CommandOptions.h"
#include "Commands.h"
#include "OutputFile.h"
#include "HandoutLayout.h"
#include "Presentation.h"
#include "Progress.h"
#include "SlideSnapshot.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace sldtool {

namespace {

// Both toDevice and setResolution use this value; if they differed, the millimetre layout would
// come out at the wrong scale.
constexpr int kPdfDpi = 300;

// Converts millimetres to the PDF's device units. At 300 dpi one millimetre is about 11.81 units,
// so a box 210 mm wide becomes about 2480 units.
QRectF toDevice(const QRectF& mm)
{
    const double k = kPdfDpi / 25.4;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

int runHandout(const QStringList& argv, TToolIo& io)
{
    const TArgs args(argv, {"-o", "--per-page", "--size"}, {});
    args.RequirePositional(1, "one FILE");
    args.RequireOption("-o");
    // The range 1 to 9 is only the outer bound. 3, 5, 7 and 8 get past the parser and are turned
    // away by the next test, before HandoutCells could throw on them.
    const int perPage = args.Has("--per-page") ? ParseNumberOption(args.Value("--per-page"), 1, 9, "--per-page") : 4;
    if (!HandoutPerPageAllowed(perPage))
        throw UsageError("--per-page wants 1, 2, 4, 6 or 9");
    const QSize size = SurfaceSizeOption(args);
    RequireGraphicalApplication("drawing slides");

    sld::TDemoPayload payload;
    OpenPresentation(payload, args.Positional()[0]);
    TSlideSnapshots snapshots(payload, size);
    const int n = snapshots.SlideCount();
    const QString out = args.Value("-o");
    const QString title = QString::fromStdString(snapshots.Title());

    // Written beside the target and renamed over it, so a failure or Ctrl+C
    // leaves no half-written handout.
    TOutputFile file(out, false);
    {
        // The writer and the painter live only in this block, so both are gone before Commit and
        // nothing can still write to the device. The painter is declared after the writer and is
        // therefore destroyed first.
        QPdfWriter pdf(&file.Device());
        pdf.setResolution(kPdfDpi);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // The layout measures from the paper's corner and brings its own margins; page margins
        // here would shift every box by their size.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator("sldtool");
        pdf.setTitle(title);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw InputError("cannot write " + out.toStdString());
        // Slides go in as they were composed (deflated, not JPEG): fine
        // tiles and text edges would otherwise blur.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font("Arial");
        font.setPointSizeF(perPage >= 6 ? 9 : 11);
        painter.setFont(font);
        // The cells depend only on the grid and the slide size, so one list serves every page.
        const std::vector<THandoutCell> cells = HandoutCells(perPage, size);
        TProgress progress("handout", n);
        // The writer starts out with its first page, so a new one is begun only before a slide
        // that opens a further page: with four to a page, before the fifth, the ninth and so on.
        // The title is drawn at the same moment, once for each page.
        for (int i = 0; i < n; ++i) {
            if (i > 0 && i % perPage == 0)
                pdf.newPage();
            if (i % perPage == 0 && !title.isEmpty()) {
                painter.setPen(Qt::black);
                painter.drawText(toDevice(HandoutTitleBox()), Qt::AlignLeft | Qt::AlignVCenter, title);
            }
            const THandoutCell& cell = cells[std::size_t(i % perPage)];
            const QRectF target = toDevice(cell.slide);
            painter.drawImage(target, snapshots.Render(i));
            // The outline follows the picture, which would otherwise cover its inner half.
            painter.setPen(QPen(Qt::darkGray, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(target);
            painter.setPen(Qt::black);
            painter.drawText(toDevice(cell.label), Qt::AlignHCenter | Qt::AlignVCenter, ProgressText(i + 1, n));
            progress.Step(QString("slide %1").arg(i + 1));
        }
        // Ending the painter finishes the PDF, so a failure may show only here; the throw skips
        // Commit and the target stays as it was.
        if (!painter.end())
            throw InputError("cannot write " + out.toStdString());
    }
    file.Commit();
    const int pages = HandoutPageCount(n, perPage);
    io.out << out << ": " << n << " slides on " << pages << (pages == 1 ? " page\n" : " pages\n");
    return ExitOk;
}

} // namespace

TCommand HandoutCommand()
{
    return {"handout", "lay the slides out n-up on A4 pages of a PDF",
            "usage: sldtool handout FILE -o OUT.pdf [--per-page 1|2|4|6|9] [--size WxH]\n"
            "\n"
            "Composes every slide as the player does on a screen of WxH pixels (default\n"
            "1024x768; clips as their opening picture) and lays them out on A4 pages,\n"
            "PER-PAGE slides to a page (default 4), each with \"Slajd: k / n\" under it.\n",
            runHandout};
}

} // namespace sldtool
