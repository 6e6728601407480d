#include "platform/drawtext/DrawText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace sld {
namespace {

// Characters as shown (prefix marks taken out) and the positions in them of
// the characters to underline: of the whole text, or of one laid-out line.
struct TShownText {
    QString Text;
    std::vector<int> Underlined;
};
using TLine = TShownText;

// "&x" becomes x underlined, "&&" one "&", a lone "&" at the end nothing.
TShownText RemovePrefixes(const QString& text, unsigned flags)
{
    TShownText shown;
    if (flags & DT_NOPREFIX) {
        shown.Text = text;
        return shown;
    }
    shown.Text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            shown.Text += text[i];
            continue;
        }
        if (++i >= text.size())
            break;
        if (text[i] != u'&')
            shown.Underlined.push_back(int(shown.Text.size()));
        shown.Text += text[i];
    }
    return shown;
}

class TLayout {
public:
    TLayout(const QFontMetrics& fm, unsigned flags)
        : FMetrics(fm), FFlags(flags), FTabWidth(std::max(1, 8 * fm.averageCharWidth()))
    {
    }

    // Width of a line; tabs jump to the next stop when they are expanded.
    int Width(QStringView line) const
    {
        if (!(FFlags & DT_EXPANDTABS))
            return FMetrics.horizontalAdvance(line.toString());
        int x = 0;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == u'\t') {
                x += FMetrics.horizontalAdvance(line.mid(start, i - start).toString());
                if (i < line.size())
                    x = (x / FTabWidth + 1) * FTabWidth;
                start = i + 1;
            }
        }
        return x;
    }

    // Where the character at `index` of the line starts.
    int Offset(QStringView line, qsizetype index) const { return Width(line.left(index)); }

    std::vector<TLine> Lines(const QString& text, int maxWidth) const
    {
        const TShownText shown = RemovePrefixes(text, FFlags);
        std::vector<TLine> lines;
        auto addLine = [&](qsizetype from, qsizetype to) {
            TLine line;
            line.Text = shown.Text.mid(from, to - from);
            for (int u : shown.Underlined)
                if (u >= from && u < to)
                    line.Underlined.push_back(int(u - from));
            lines.push_back(std::move(line));
        };
        const QString& s = shown.Text;
        if (FFlags & DT_SINGLELINE) {
            addLine(0, s.size());
            return lines;
        }
        qsizetype pos = 0;
        while (pos < s.size()) {
            // The paragraph runs to the next line break.
            qsizetype end = pos;
            while (end < s.size() && s[end] != u'\r' && s[end] != u'\n')
                ++end;
            if (FFlags & DT_WORDBREAK)
                BreakParagraph(s, pos, end, maxWidth, addLine);
            else
                addLine(pos, end);
            // CR LF, CR and LF each end the paragraph.
            pos = end;
            if (pos < s.size() && s[pos] == u'\r')
                ++pos;
            if (pos < s.size() && s[pos] == u'\n' && (pos == end || s[end] == u'\r'))
                ++pos;
        }
        return lines;
    }

private:
    template <class AddLine>
    void BreakParagraph(const QString& s, qsizetype from, qsizetype to, int maxWidth,
                        AddLine& addLine) const
    {
        if (from == to) {
            addLine(from, to);
            return;
        }
        qsizetype lineStart = from;
        while (lineStart < to) {
            // Take word after word while the line still fits; the spaces
            // behind a word do not count until another word follows them.
            qsizetype lineEnd = lineStart;   // end of the last word taken
            qsizetype i = lineStart;
            while (i < to && s[i] == u' ')   // leading spaces of a paragraph stay
                ++i;
            bool broke = false;
            while (i < to) {
                qsizetype wordEnd = i;
                while (wordEnd < to && s[wordEnd] != u' ')
                    ++wordEnd;
                const int w = Width(QStringView(s).mid(lineStart, wordEnd - lineStart));
                if (w > maxWidth && lineEnd > lineStart) {
                    broke = true;
                    break;
                }
                lineEnd = wordEnd;
                if (w > maxWidth) {          // a word wider than the line stands alone
                    broke = true;
                    i = wordEnd;
                    break;
                }
                i = wordEnd;
                while (i < to && s[i] == u' ')
                    ++i;
            }
            if (!broke)
                lineEnd = to;                // the paragraph's last line keeps its spaces
            if (lineEnd == lineStart)        // a paragraph of spaces only
                lineEnd = to;
            addLine(lineStart, lineEnd);
            // The spaces at a break are swallowed.
            lineStart = lineEnd;
            while (lineStart < to && s[lineStart] == u' ')
                ++lineStart;
        }
    }

    const QFontMetrics& FMetrics;
    unsigned FFlags;
    int FTabWidth;
};

} // namespace

QRect DrawTextCalc(const QFont& font, const QString& text, int maxWidth, unsigned flags,
                   const QPaintDevice* device)
{
    const QFontMetrics fm = device ? QFontMetrics(font, device) : QFontMetrics(font);
    if (text.isEmpty())
        return QRect(0, 0, 0, (flags & DT_SINGLELINE) ? fm.height() : 0);
    const TLayout layout(fm, flags);
    const std::vector<TLine> lines = layout.Lines(text, maxWidth);
    int width = 0;
    for (const TLine& line : lines)
        width = std::max(width, layout.Width(line.Text));
    return QRect(0, 0, width, int(lines.size()) * fm.height());
}

void DrawTextDraw(QPainter& painter, const QRect& rect, const QString& text, unsigned flags)
{
    if (text.isEmpty() || rect.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm = painter.fontMetrics();
    const TLayout layout(fm, flags);
    const int lineHeight = fm.height();
    int y = rect.top();
    for (const TLine& line : layout.Lines(text, rect.width())) {
        if (y > rect.bottom())
            break;
        const int w = layout.Width(line.Text);
        int x = rect.left();
        if (flags & DT_CENTER)
            x += (rect.width() - w) / 2;
        else if (flags & DT_RIGHT)
            x += rect.width() - w;
        const int baseline = y + fm.ascent();
        if (flags & DT_EXPANDTABS) {
            qsizetype start = 0;
            for (qsizetype i = 0; i <= line.Text.size(); ++i) {
                if (i == line.Text.size() || line.Text[i] == u'\t') {
                    if (i > start)
                        painter.drawText(QPoint(x + layout.Offset(line.Text, start), baseline),
                                         line.Text.mid(start, i - start));
                    start = i + 1;
                }
            }
        } else {
            painter.drawText(QPoint(x, baseline), line.Text);
        }
        for (int u : line.Underlined) {
            const int left = x + layout.Offset(line.Text, u);
            const int right = x + layout.Offset(line.Text, u + 1);
            painter.fillRect(QRect(left, baseline + fm.underlinePos(), std::max(1, right - left),
                                   std::max(1, fm.lineWidth())),
                             painter.pen().color());
        }
        y += lineHeight;
    }
    painter.restore();
}

} // namespace sld
