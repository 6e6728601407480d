/*
 * Draws a one-line bar that overwrites itself. The constructor and Step() draw, Clear() wipes, and
 * m_drawn keeps Clear() from sending escape codes when no bar is showing.
 */
#include "Progress.h"

#include <unistd.h>

#include <algorithm>

namespace sldtool {

namespace {
constexpr int kBarWidth = 30;
}

// A total of at least 1 keeps the division in Draw() defined when there is nothing to do.
TProgress::TProgress(QString label, int total)
    : m_label(std::move(label)), m_total(std::max(total, 1)),
      m_stream(isatty(STDOUT_FILENO) && isatty(STDERR_FILENO) ? stderr : nullptr)
{
    Draw();
}

TProgress::~TProgress() { Clear(); }

void TProgress::Step(const QString& what)
{
    m_done = std::min(m_done + 1, m_total);
    m_what = what;
    Draw();
}

void TProgress::Clear()
{
    if (!m_stream || !m_drawn)
        return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_drawn = false;
}

void TProgress::Draw()
{
    if (!m_stream)
        return;
    // Rounded down: step 1 of 4 gives 7 marks and 23 dots.
    const int filled = m_done * kBarWidth / m_total;
    const QString bar = QString(filled, QChar('#')) + QString(kBarWidth - filled, QChar('.'));
    QString line = QString("\r\033[K%1 [%2] %3/%4").arg(m_label, bar).arg(m_done).arg(m_total);
    if (!m_what.isEmpty())
        line += " " + m_what.left(30);
    std::fputs(line.toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
    m_drawn = true;
}

} // namespace sldtool
