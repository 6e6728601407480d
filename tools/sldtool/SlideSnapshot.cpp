/*
 * Renders a slide and, if the renderer's clip callback left a shot in m_shot meanwhile, paints
 * that clip's panel and picture over the finished image.
 */
#include "SlideSnapshot.h"

#include "platform/media/ClipProbe.h"

#include <QPainter>

namespace sldtool {

using namespace sld;

TSlideSnapshots::TSlideSnapshots(const TDemoPayload& payload, QSize size, int pixelsPerInch, bool clipPictures)
    : m_renderer(payload, size, pixelsPerInch, 32)
{
    if (!clipPictures)
        return;
    // The callback holds this object's address, so the object must stay where it was built while
    // it renders.
    m_renderer.SetOpenClip([this](TDemoAVI& item, const TPixelRect& r) {
        // The clip file exists only while its slide is being composed.
        TShot shot;
        try {
            const TClipProbe probe = ProbeClip(item.FFileName);
            shot.picture = probe.FirstFrame;
            shot.panel = PlaceClipPanel(r, item.FFlags, 0, 0, probe.NaturalSize.width(), probe.NaturalSize.height());
        } catch (const std::exception&) {
            // The player swallows whatever opening the clip raises.
            shot.panel = PlaceClipPanel(r, item.FFlags, 0, 0, 0, 0);
        }
        // A later clip item replaces the earlier shot.
        m_shot = std::move(shot);
    });
}

QImage TSlideSnapshots::Render(int index)
{
    // Drops a shot left by a Render that threw, which would otherwise appear on this slide.
    m_shot.reset();
    QImage out = m_renderer.Render(index);
    if (m_shot) {
        QPainter p(&out);
        PaintClipPanel(p, m_shot->panel, m_shot->picture);
    }
    m_shot.reset();
    return out;
}

} // namespace sldtool
