#pragma once
// A picture for composition tests: a solid colour of a given natural size
// that remembers where it was asked to draw.

#include "platform/picture/Graphic.h"

#include <QPainter>
#include <QRect>
#include <vector>

class TFakeGraphic : public sld::TGraphic {
public:
    TFakeGraphic(int w, int h, QRgb colour) : m_w(w), m_h(h), m_colour(colour) {}

    void LoadFromBytes(const QByteArray&) override {}
    QByteArray SaveToBytes() const override { return {}; }
    bool Empty() const override { return m_w == 0 || m_h == 0; }
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    void StretchDraw(QPainter& p, const QRect& dest) const override
    {
        draws.push_back(dest);
        p.fillRect(dest, QColor(m_colour));
    }

    mutable std::vector<QRect> draws;

private:
    int m_w, m_h;
    QRgb m_colour;
};
