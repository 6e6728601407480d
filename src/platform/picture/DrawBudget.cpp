/*
 * Adds up the decoding, painting, record playing and memory of one slide's drawing and throws once
 * a charge would pass its limit. The first three totals only grow, while held bytes fall again
 * when the THeld that Hold returned is destroyed or assigned over. A THeld points back at its
 * budget, so the budget must outlive it.
 */
#include "platform/picture/DrawBudget.h"

#include <utility>

namespace sld {

void TDrawBudget::refuse(const std::string& what)
{
    m_exceeded = true;
    throw TBudgetError("The slide is too costly to draw: " + what);
}

void TDrawBudget::Decode(std::uint64_t pixels)
{
    // Compared with what is left, since adding a huge count could wrap: with a limit of 100 and 90
    // spent, 10 passes and 11 is refused.
    if (pixels > m_limits.DecodedPixels - std::min(m_decoded, m_limits.DecodedPixels))
        refuse("more than " + std::to_string(m_limits.DecodedPixels) + " picture pixels to decode");
    m_decoded += pixels;
}

void TDrawBudget::Paint(std::uint64_t pixels)
{
    if (pixels > m_limits.PaintedPixels - std::min(m_painted, m_limits.PaintedPixels))
        refuse("more than " + std::to_string(m_limits.PaintedPixels) + " metafile pixels to paint");
    m_painted += pixels;
}

void TDrawBudget::Record()
{
    if (m_records >= m_limits.Records)
        refuse("more than " + std::to_string(m_limits.Records) + " metafile records to play");
    ++m_records;
}

TDrawBudget::THeld TDrawBudget::Hold(std::uint64_t bytes)
{
    if (!MayHold(bytes))
        refuse("more than " + std::to_string(m_limits.HeldBytes) + " bytes of decoded pictures at once");
    m_held += bytes;
    m_peakHeld = std::max(m_peakHeld, m_held);
    return THeld(this, bytes);
}

// The source is emptied so that its destructor does not release the same bytes again.
TDrawBudget::THeld::THeld(THeld&& other) noexcept
    : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

TDrawBudget::THeld& TDrawBudget::THeld::operator=(THeld&& other) noexcept
{
    if (this != &other) {
        if (m_budget)
            m_budget->m_held -= m_bytes;
        m_budget = std::exchange(other.m_budget, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

TDrawBudget::THeld::~THeld()
{
    if (m_budget)
        m_budget->m_held -= m_bytes;
}

} // namespace sld
