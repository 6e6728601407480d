#pragma once
// A picture for composition tests: a solid colour of a given natural size
// that remembers where it was asked to draw.

#include "platform/picture/DrawBudget.h"
#include "platform/picture/Graphic.h"

#include <QPainter>
#include <QRect>
#include <optional>
#include <vector>

class TFakeGraphic : public sld::TGraphic {
public:
    // A picture of one colour; with a corner colour its top-left pixel has
    // that one, so that where each copy of it landed can be counted.
    TFakeGraphic(int w, int h, QRgb colour, std::optional<QRgb> corner = {})
        : m_w(w), m_h(h), m_colour(colour), m_corner(corner)
    {
        TakeNewSerial();
    }

    void LoadFromBytes(const QByteArray&) override {}
    QByteArray SaveToBytes() const override { return {}; }
    bool Empty() const override { return m_w == 0 || m_h == 0; }
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    using sld::TGraphic::StretchDraw;
    void StretchDraw(QPainter& p, const QRect& dest, sld::TDrawBudget&) const override
    {
        draws.push_back(dest);
        p.fillRect(dest, QColor(m_colour));
        if (m_corner)
            p.fillRect(QRect(dest.topLeft(), QSize(1, 1)), QColor(*m_corner));
    }

    mutable std::vector<QRect> draws;

private:
    int m_w, m_h;
    QRgb m_colour;
    std::optional<QRgb> m_corner;
};
