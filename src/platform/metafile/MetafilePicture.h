#pragma once
// A Windows metafile picture: a placeable WMF or an EMF kept as the exact
// bytes it was loaded from and played record by record onto a QPainter.

#include "platform/metafile/PlayResult.h"
#include "platform/picture/Graphic.h"

#include <QSize>

namespace sld {

class TMetafilePicture : public TGraphic {
public:
    TMetafilePicture() = default;

    void LoadFromBytes(const QByteArray& bytes) override;
    QByteArray SaveToBytes() const override { return m_bytes; }
    bool Empty() const override { return m_bytes.isEmpty(); }
    int Width() const override { return m_size.width(); }
    int Height() const override { return m_size.height(); }
    using TGraphic::StretchDraw;
    void StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const override;
    // StretchDraw that says how playback went: records passed over, where
    // it ended early, whether the file draws anything here. StretchDraw
    // traces the same in the "sldplay.metafile" category, once a picture.
    PlayResult Play(QPainter& painter, const QRect& dest, TDrawBudget& budget) const;
    // Play within a budget of its own, the default limits.
    PlayResult Play(QPainter& painter, const QRect& dest) const;

    bool CombinesWithWhatIsBeneath() const override { return true; }

    // True for an enhanced metafile, false for a placeable WMF.
    bool IsEmf() const { return m_emf; }

private:
    QByteArray m_bytes;
    QSize m_size;
    bool m_emf = false;
    mutable bool m_traced = false;   // playback problems logged once
};

} // namespace sld
