/*
 * Runs budgetless draws on a fresh default budget and numbers pictures from one program-wide
 * counter.
 */
#include "platform/picture/Graphic.h"

#include "platform/picture/DrawBudget.h"

#include <atomic>

namespace sld {

void TGraphic::StretchDraw(QPainter& painter, const QRect& dest) const
{
    TDrawBudget budget;
    StretchDraw(painter, dest, budget);
}

void TGraphic::Draw(QPainter& painter, int x, int y) const
{
    TDrawBudget budget;
    Draw(painter, x, y, budget);
}

void TGraphic::TakeNewSerial()
{
    // Starts at 1, as 0 means no serial.
    static std::atomic<std::uint64_t> next{1};
    m_serial = next++;
}

} // namespace sld
