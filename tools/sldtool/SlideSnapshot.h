#pragma once
// Slides as a still picture of what the player shows, as sldtool render,
// handout and sheet make them: composed by the player's own renderer, with
// the clip panel laid over the slide holding the clip's opening picture (at
// its natural size, placed by the anchor point in the clip item's
// rectangle; the last clip item drawn decides). A clip that cannot be
// opened leaves a panel of no size, showing nothing. Without clip pictures
// the slide is the work bitmap alone, where clip items draw nothing.

#include "demo/Payload.h"
#include "present/ClipPlacement.h"
#include "present/SlideRenderer.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace sldtool {

class TSlideSnapshots {
public:
    TSlideSnapshots(const sld::TDemoPayload& payload, QSize size, int pixelsPerInch = 96,
                    bool clipPictures = true);

    int SlideCount() const { return m_renderer.SlideCount(); }
    const std::string& Title() const { return m_renderer.Title(); }
    // Slide index (from 0); throws TDemoDataError for a damaged part.
    QImage Render(int index);

private:
    struct TShot {
        sld::TClipPanel panel;
        QImage picture;
    };
    sld::TSlideRenderer m_renderer;
    std::optional<TShot> m_shot;
};

} // namespace sldtool
