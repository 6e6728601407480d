#include "platform/rtf/RichTextEngine.h"

#include "platform/rtf/PictureObjectHandler.h"
#include "platform/picture/DrawBudget.h"
#include "platform/rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPoint>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace sld {

TRichTextEngine::TRichTextEngine() : m_doc(std::make_unique<QTextDocument>())
{
    m_doc->setUndoRedoEnabled(false);
}

TRichTextEngine::~TRichTextEngine() = default;

void TRichTextEngine::LoadFromRtf(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    RtfReadResult read = ReadRtf(rtf, *doc);
    m_doc = std::move(doc);
    m_pictures = std::move(read.pictures);
    m_defaultTab = read.defaultTabTwips;
}

int TRichTextEngine::TextLength() const
{
    return std::max(0, m_doc->characterCount() - 1);
}

QString TRichTextEngine::Text() const
{
    return m_doc->toRawText();
}

namespace {

// True when pos is the paragraph mark that ends block b.
bool IsMark(const QTextBlock& b, int pos)
{
    return pos == b.position() + b.length() - 1;
}

int HeightOf(const QTextCharFormat& f)
{
    const int h = f.intProperty(rtfprop::CharHeight);
    return h > 0 ? h : 240;
}

} // namespace

int TRichTextEngine::CharHeight(int pos) const
{
    pos = std::clamp(pos, 0, TextLength());
    const QTextBlock b = m_doc->findBlock(pos);
    if (IsMark(b, pos))
        return HeightOf(b.charFormat());
    QTextCursor c(m_doc.get());
    c.setPosition(pos + 1);
    return HeightOf(c.charFormat());
}

void TRichTextEngine::SetCharHeight(int pos, int twips)
{
    if (pos < 0 || pos > TextLength() || twips <= 0)
        return;
    const QTextBlock b = m_doc->findBlock(pos);
    if (IsMark(b, pos))
        setMarkHeight(b, twips);
    else
        setRunHeight(pos, 1, twips);
}

void TRichTextEngine::setMarkHeight(const QTextBlock& b, int twips)
{
    QTextCharFormat f = b.charFormat();
    SetCharHeightTwips(f, twips);
    QTextCursor c(m_doc.get());
    c.setPosition(b.position());
    c.setBlockCharFormat(f);
}

void TRichTextEngine::setRunHeight(int pos, int length, int twips)
{
    QTextCharFormat f;
    SetCharHeightTwips(f, twips);
    QTextCursor c(m_doc.get());
    c.setPosition(pos);
    c.setPosition(pos + length, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
}

namespace {

// True when f already has the height twips and the font size it makes.
bool HasHeight(const QTextCharFormat& f, int twips)
{
    return f.intProperty(rtfprop::CharHeight) == twips && f.hasProperty(QTextFormat::FontPointSize) &&
           f.fontPointSize() == twips / 20.0;
}

} // namespace

void TRichTextEngine::ScaleCharHeights(int num, int den)
{
    // What to change is gathered first: changing a run's format may merge
    // it with its neighbours, which would disturb a walk over the runs.
    struct Change {
        int position;
        int length;  // 0: the paragraph mark of the block at position
        int twips;
    };
    std::vector<Change> changes;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        // The runs of the block's text: each is one format, so one change
        // scales all its characters from their common height.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            if (!run.isValid())
                continue;
            const int twips = MulDiv(HeightOf(run.charFormat()), num, den);
            if (twips > 0 && !HasHeight(run.charFormat(), twips))
                changes.push_back({run.position(), run.length(), twips});
        }
        // The paragraph mark carries the block's character format.
        const int twips = MulDiv(HeightOf(b.charFormat()), num, den);
        if (twips > 0 && !HasHeight(b.charFormat(), twips))
            changes.push_back({b.position(), 0, twips});
    }
    if (changes.empty())
        return;
    // One edit block: the document is laid out once, after all changes.
    QTextCursor edit(m_doc.get());
    edit.beginEditBlock();
    for (const Change& ch : changes) {
        if (ch.length == 0)
            setMarkHeight(m_doc->findBlock(ch.position), ch.twips);
        else
            setRunHeight(ch.position, ch.length, ch.twips);
    }
    edit.endEditBlock();
}

namespace {

// A border of `twips` (0: none) on one side of a cell, at least a pixel wide.
void SetBorder(QTextTableCellFormat& f, int twips, int px, void (QTextTableCellFormat::*width)(qreal),
               void (QTextTableCellFormat::*style)(QTextFrameFormat::BorderStyle),
               void (QTextTableCellFormat::*brush)(const QBrush&))
{
    (f.*width)(twips > 0 ? std::max(1, px) : 0);
    (f.*style)(twips > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    (f.*brush)(QBrush(Qt::black));
}

// The document's measures turned into pixels of one device.
class DeviceFormats {
public:
    DeviceFormats(int dpiX, int dpiY, int defaultTab, int textWidth)
        : m_dpiX(dpiX), m_dpiY(dpiY), m_defaultTab(std::max(defaultTab, 1)), m_textWidth(textWidth) {}

    int X(int twips) const { return MulDiv(twips, m_dpiX, 1440); }
    int Y(int twips) const { return MulDiv(twips, m_dpiY, 1440); }

    QTextCharFormat Char(QTextCharFormat f) const
    {
        const int twips = HeightOf(f);
        f.clearProperty(QTextFormat::FontPointSize);
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, Y(twips)));
        if (const int up = f.intProperty(rtfprop::UpOffset))
            f.setBaselineOffset(up * 10 * 100.0 / twips);
        if (const int spacing = f.intProperty(rtfprop::LetterSpacing)) {
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(spacing * m_dpiX / 1440.0);
        }
        return f;
    }

    QTextBlockFormat Block(QTextBlockFormat f, int spaceAbove) const
    {
        const int left = f.intProperty(rtfprop::LeftIndent);
        const int first = f.intProperty(rtfprop::FirstIndent);
        f.setLeftMargin(X(left));
        f.setRightMargin(X(f.intProperty(rtfprop::RightIndent)));
        f.setTextIndent(X(first));
        f.setTopMargin(Y(spaceAbove));
        f.setBottomMargin(0);
        const int sl = f.intProperty(rtfprop::LineSpacing);
        if (f.boolProperty(rtfprop::LineMultiple) && sl > 0)
            f.setLineHeight(sl * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (sl > 0)
            f.setLineHeight(Y(sl), QTextBlockFormat::MinimumHeight);
        else if (sl < 0)
            f.setLineHeight(Y(-sl), QTextBlockFormat::FixedHeight);

        // RTF measures tab stops from the text's left edge, Qt from where the
        // line starts; the first line's start (left plus first-line indent)
        // is taken, as that is where tabs are used: bullets, hanging indents.
        const int origin = left + first;
        std::vector<std::pair<int, QTextOption::TabType>> stops;
        for (const QVariant& v : f.property(rtfprop::TabStops).toList()) {
            const QPoint t = v.toPoint();
            stops.emplace_back(t.x(), static_cast<QTextOption::TabType>(t.y()));
        }
        // A hanging indent is a tab stop of its own, so a list's bullet and
        // tab reach the text's left edge.
        if (first < 0) {
            const bool before = std::any_of(stops.begin(), stops.end(), [&](const auto& t) {
                return t.first > origin && t.first <= left;
            });
            if (!before)
                stops.emplace_back(left, QTextOption::LeftTab);
        }
        std::sort(stops.begin(), stops.end());
        // Past the last stop the default stops follow, again from the left edge.
        int next = stops.empty() ? 0 : stops.back().first;
        next = (next / m_defaultTab + 1) * m_defaultTab;
        for (int n = 0; next < m_textWidth && n < 256; next += m_defaultTab, ++n)
            stops.emplace_back(next, QTextOption::LeftTab);
        QList<QTextOption::Tab> tabs;
        for (const auto& [pos, type] : stops)
            if (pos > origin)
                tabs.append(QTextOption::Tab(X(pos - origin), type));
        f.setTabPositions(tabs);
        return f;
    }

private:
    int m_dpiX, m_dpiY;
    int m_defaultTab;   // twips
    int m_textWidth;    // twips of the layout rectangle
};

QTextTableCellFormat DeviceCell(QTextTableCellFormat f, const DeviceFormats& dev)
{
    const int padding = dev.X(f.intProperty(rtfprop::CellPadding));
    f.setLeftPadding(padding);
    f.setRightPadding(padding);
    f.setTopPadding(0);
    f.setBottomPadding(0);
    using F = QTextTableCellFormat;
    const int top = f.intProperty(rtfprop::CellBorderTop), left = f.intProperty(rtfprop::CellBorderLeft);
    const int bottom = f.intProperty(rtfprop::CellBorderBottom), right = f.intProperty(rtfprop::CellBorderRight);
    SetBorder(f, top, dev.Y(top), &F::setTopBorder, &F::setTopBorderStyle, &F::setTopBorderBrush);
    SetBorder(f, left, dev.X(left), &F::setLeftBorder, &F::setLeftBorderStyle, &F::setLeftBorderBrush);
    SetBorder(f, bottom, dev.Y(bottom), &F::setBottomBorder, &F::setBottomBorderStyle, &F::setBottomBorderBrush);
    SetBorder(f, right, dev.X(right), &F::setRightBorder, &F::setRightBorderStyle, &F::setRightBorderBrush);
    return f;
}

// A table's columns and cells in device pixels: column widths from the
// edges the reader kept (each edge rounded on its own, so the columns add
// up to the table), cell padding and borders.
void DeviceTable(QTextTable& table, const DeviceFormats& dev)
{
    QTextTableFormat f = table.format();
    const QList<QVariant> edges = f.property(rtfprop::TableEdges).toList();
    if (edges.size() < 2)
        return;
    QList<QTextLength> widths;
    for (qsizetype i = 0; i + 1 < edges.size(); ++i)
        widths.append(QTextLength(QTextLength::FixedLength,
                                  std::max(1, dev.X(edges[i + 1].toInt()) - dev.X(edges[i].toInt()))));
    f.setColumnWidthConstraints(widths);
    // A negative left edge (Word's \trleft-108\trgaph108) hangs the first
    // cell's padding out of the text's left edge; the clip cuts it off.
    if (f.alignment() & (Qt::AlignHCenter | Qt::AlignRight))
        f.setLeftMargin(0);
    else
        f.setLeftMargin(dev.X(edges.front().toInt()));
    table.setFormat(f);
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;   // a column that a merged cell spans
            cell.setFormat(DeviceCell(cell.format().toTableCellFormat(), dev));
        }
    }
}

void DeviceTables(QTextFrame* frame, const DeviceFormats& dev)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            DeviceTable(*table, dev);
        DeviceTables(child, dev);
    }
}

struct FragmentFormat {
    int start, end;
    QTextCharFormat format;
};

// A copy of the model in device pixels, ready to be laid out.
std::unique_ptr<QTextDocument> DeviceCopy(const QTextDocument& model, const DeviceFormats& dev,
                                          int defaultTabTwips)
{
    std::unique_ptr<QTextDocument> doc(model.clone());
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(std::max(1, dev.X(defaultTabTwips)));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);

    std::vector<FragmentFormat> fragments;
    std::vector<std::pair<QTextBlockFormat, QTextCharFormat>> blocks;
    int spaceAfter = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        blocks.emplace_back(dev.Block(bf, spaceAfter + bf.intProperty(rtfprop::SpaceBefore)),
                            dev.Char(b.charFormat()));
        spaceAfter = bf.intProperty(rtfprop::SpaceAfter);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            fragments.push_back({fr.position(), fr.position() + fr.length(), dev.Char(fr.charFormat())});
        }
    }
    QTextCursor c(doc.get());
    c.beginEditBlock();
    std::size_t i = 0;
    for (QTextBlock b = doc->begin(); b.isValid() && i < blocks.size(); b = b.next(), ++i) {
        c.setPosition(b.position());
        c.setBlockFormat(blocks[i].first);
        c.setBlockCharFormat(blocks[i].second);
    }
    for (const FragmentFormat& f : fragments) {
        c.setPosition(f.start);
        c.setPosition(f.end, QTextCursor::KeepAnchor);
        c.setCharFormat(f.format);
    }
    DeviceTables(doc->rootFrame(), dev);
    c.endEditBlock();
    return doc;
}

// Where one page ends: the top of the highest line that does not end inside
// the rectangle (lines of table cells side by side are not in the text's
// order), and the first character at or below it.
struct PageCut {
    qreal y;
    int firstNotDrawn;
};

PageCut CutPage(QAbstractTextDocumentLayout& lay, const QTextDocument& doc, int height, int none)
{
    PageCut page{qreal(height), none};
    struct Line {
        qreal top;
        int position;
    };
    std::vector<Line> lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* tl = b.layout();
        const qreal y0 = lay.blockBoundingRect(b).top();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            lines.push_back({y0 + line.y(), b.position() + line.textStart()});
            if (y0 + line.y() + line.height() > height + 0.001)
                page.y = std::min(page.y, y0 + line.y());
        }
    }
    if (page.y >= height)
        return page;
    for (const Line& l : lines)
        if (l.top >= page.y - 0.001)
            page.firstNotDrawn = std::min(page.firstNotDrawn, l.position);
    return page;
}

} // namespace

int TRichTextEngine::Render(QPainter& painter, const TwipsRect& layout, int dpiX, int dpiY,
                            TDrawBudget* budget) const
{
    TDrawBudget own;
    if (dpiX <= 0 || dpiY <= 0)
        return 0;
    const DeviceFormats dev(dpiX, dpiY, m_defaultTab, layout.right - layout.left);
    const int left = dev.X(layout.left), right = dev.X(layout.right);
    const int top = dev.Y(layout.top), bottom = dev.Y(layout.bottom);
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0)
        return 0;

    PictureObjectHandler pictures(m_pictures, dpiX, dpiY, budget ? *budget : own);
    std::unique_ptr<QTextDocument> doc = DeviceCopy(*m_doc, dev, m_defaultTab);
    QAbstractTextDocumentLayout* lay = doc->documentLayout();
    lay->registerHandler(kRtfPictureObject, &pictures);
    doc->setTextWidth(width);
    (void)lay->documentSize();   // lays everything out

    const PageCut page = CutPage(*lay, *doc, height, TextLength() + 1);
    const qreal cut = page.y;
    const int firstNotDrawn = page.firstNotDrawn;
    if (cut <= 0)
        return firstNotDrawn;

    painter.save();
    painter.translate(left, top);
    const QRectF clip(0, 0, width, cut);
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.cursorPosition = -1;
    ctx.palette.setColor(QPalette::Text, Qt::black);   // the automatic colour
    lay->draw(&painter, ctx);
    painter.restore();
    pictures.RethrowFailure();
    return firstNotDrawn;
}

} // namespace sld
