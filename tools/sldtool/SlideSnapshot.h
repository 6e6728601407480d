#pragma once
// Slides as a still picture of what the player shows: composed by the
// player's own steps (bitmaps, background, common items, slide items), with
// a clip shown as its opening picture where the player's clip panel lies:
// at the clip's natural size, placed by AnchorPoint in the clip item's
// rectangle (the last clip item drawn decides, as it does for the panel).
// A clip that cannot be opened shows nothing, like the panel of size 0.

#include "demo/Payload.h"
#include "present/SlideRenderer.h"

#include <QImage>
#include <QSize>

namespace sldtool {

class TSlideSnapshots {
public:
    TSlideSnapshots(const sld::TDemoPayload& payload, QSize size, int pixelsPerInch = 96);

    int SlideCount() const { return m_payload.SlideCount(); }
    const std::string& Title() const { return m_title; }
    // Slide index (from 0); throws TDemoDataError for a damaged part.
    QImage Render(int index);

private:
    const sld::TDemoPayload& m_payload;
    QSize m_size;
    int m_dpi;
    sld::TFrameDefList m_frameDefs;
    std::unique_ptr<sld::TDemoBitmap> m_background;
    std::unique_ptr<sld::TDemoFrame> m_common;
    std::string m_title;
    QImage m_work;
    QImage m_screen;
    sld::TCanvasFont m_font;
    sld::TRichTextEngine m_rtf;
};

} // namespace sldtool
