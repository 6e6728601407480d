#include "SlideSnapshot.h"

#include "platform/media/ClipProbe.h"
#include "platform/media/MediaError.h"
#include "present/CommonPart.h"
#include "present/PictureLayout.h"
#include "present/SlideBitmaps.h"

#include <QPainter>

#include <optional>
#include <stdexcept>

namespace sldtool {

using namespace sld;

namespace {
constexpr int kBitsPerPixel = 32;
}

TSlideSnapshots::TSlideSnapshots(const TDemoPayload& payload, QSize size, int pixelsPerInch)
    : m_payload(payload), m_size(size), m_dpi(pixelsPerInch)
{
    m_common = m_payload.LoadPart(0);
    SortCommonPart(*m_common, m_frameDefs, m_background, [this](const std::string& t) { m_title = t; });
}

QImage TSlideSnapshots::Render(int index)
{
    if (index < 0 || index >= SlideCount())
        throw std::out_of_range("slide " + std::to_string(index + 1) + " is not in the presentation");
    EnsureBitmaps(m_screen, m_work, m_size, ScreenPixelFormat(kBitsPerPixel));
    PaintBackground(m_work, m_background ? m_background->FGraphic.get() : nullptr, kBitsPerPixel);
    const std::unique_ptr<TDemoFrame> slide = m_payload.LoadPart(index + 1);
    // The panel's picture and place; the clip file exists while the slide's
    // items do, so it is read inside the hook.
    struct TPanel {
        QImage picture;
        QPoint topLeft;
    };
    std::optional<TPanel> panel;
    const TOpenClipHook openClip = [&](TDemoAVI& item, const TPixelRect& r) {
        panel = TPanel{};
        try {
            const TClipProbe probe = ProbeClip(item.FFileName);
            const int w = probe.NaturalSize.width();
            const int h = probe.NaturalSize.height();
            const TPixelPoint p = AnchorPoint(r, item.FFlags, w, h);
            panel = TPanel{probe.FirstFrame, QPoint(p.X - w / 2, p.Y - h / 2)};
        } catch (const MediaError&) {
            // The player's panel then has no size: nothing shows.
        }
    };
    TComposition c{m_work, m_frameDefs, m_dpi, m_font, openClip, &m_rtf};
    PaintFrame(c, *m_common);
    PaintFrame(c, *slide);
    QImage shown = m_work.copy();
    if (panel && !panel->picture.isNull()) {
        QPainter painter(&shown);
        painter.drawImage(panel->topLeft, panel->picture);
    }
    return shown;
}

} // namespace sldtool
