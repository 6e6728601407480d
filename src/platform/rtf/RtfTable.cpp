#include "platform/rtf/RtfTable.h"

#include "platform/rtf/RtfModel.h"

#include <QTextCursor>
#include <QTextBlock>
#include <QTextTable>

#include <algorithm>

namespace sld {

namespace {

constexpr int kMaxTwips = 31680;        // 22 inches, as the reader clamps
constexpr int kDefaultBorderTwips = 15; // a border without \brdrw: one pixel
constexpr int kDefaultCellTwips = 1440; // a cell without \cellx

// The right edges of a row's cells, each at least a twip right of the one
// before; a cell with no \cellx of its own is as wide as the one before it.
std::vector<int> RightEdges(const RtfTableRow& row)
{
    std::vector<int> edges;
    int previous = row.def.left;
    int width = kDefaultCellTwips;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        int right = i < row.def.cells.size() ? row.def.cells[i].right : previous + width;
        right = std::clamp(right, previous + 1, std::max(previous + 1, kMaxTwips));
        width = right - previous;
        edges.push_back(right);
        previous = right;
    }
    return edges;
}

int ColumnOf(const std::vector<int>& edges, int twips)
{
    return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), twips) - edges.begin());
}

QTextTableCellFormat CellFormat(const RtfRowDef& def, std::size_t cell)
{
    QTextTableCellFormat f;
    f.setProperty(rtfprop::CellPadding, std::max(0, def.gap));
    if (cell < def.cells.size()) {
        const auto& b = def.cells[cell].border;
        f.setProperty(rtfprop::CellBorderTop, b[0]);
        f.setProperty(rtfprop::CellBorderLeft, b[1]);
        f.setProperty(rtfprop::CellBorderBottom, b[2]);
        f.setProperty(rtfprop::CellBorderRight, b[3]);
        if (def.cells[cell].shading.isValid())
            f.setBackground(def.cells[cell].shading);
    }
    return f;
}

} // namespace

void RtfRowBuilder::SetBorderStyle(bool drawn)
{
    if (m_side == None)
        return;
    int& b = m_cell.border[static_cast<std::size_t>(m_side)];
    b = drawn ? (b > 0 ? b : kDefaultBorderTwips) : 0;
}

void RtfRowBuilder::SetBorderWidth(int twips)
{
    if (m_side == None)
        return;
    int& b = m_cell.border[static_cast<std::size_t>(m_side)];
    b = std::clamp(twips, 1, 255);
}

void RtfRowBuilder::EndCell(int right)
{
    m_cell.right = std::clamp(right, -kMaxTwips, kMaxTwips);
    if (static_cast<int>(m_def.cells.size()) < kRtfMaxCells)
        m_def.cells.push_back(m_cell);
    m_cell = RtfCellDef{};
    m_side = None;
}

namespace {

// Copies a cell's paragraphs, with their formats, to at: the first one into
// at's block (which takes its paragraph format), the others after it.
void CopyCellText(QTextCursor& at, const QTextDocument& from, const RtfCellText& cell)
{
    const QTextBlock first = from.findBlockByNumber(cell.firstBlock);
    for (QTextBlock b = first; b.isValid() && b.blockNumber() <= cell.lastBlock; b = b.next()) {
        if (b == first) {
            // The character format of a cell's first block is the cell's own
            // format too (its spans, padding, borders): merged, not replaced.
            at.setBlockFormat(b.blockFormat());
            at.mergeBlockCharFormat(b.charFormat());
        } else {
            at.insertBlock(b.blockFormat(), b.charFormat());
        }
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextFragment run = it.fragment(); run.isValid())
                at.insertText(run.text(), run.charFormat());
    }
}

} // namespace

void InsertRtfTable(QTextCursor& cursor, const std::vector<RtfTableRow>& rows, const QTextDocument& text)
{
    std::vector<std::vector<int>> rights;
    std::vector<int> edges;
    for (const RtfTableRow& row : rows) {
        rights.push_back(RightEdges(row));
        edges.push_back(row.def.left);
        edges.insert(edges.end(), rights.back().begin(), rights.back().end());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (rows.empty() || edges.size() < 2)
        return;

    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    tf.setMargin(0);
    tf.setBorderCollapse(true);
    // A centred or right-aligned row places the table; Word ignores \trleft then.
    tf.setAlignment(rows.front().def.align);
    QList<QVariant> edgeList;
    for (int e : edges)
        edgeList.append(e);
    tf.setProperty(rtfprop::TableEdges, edgeList);
    QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()),
                                           static_cast<int>(edges.size()) - 1, tf);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int left = rows[r].def.left;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const int first = ColumnOf(edges, left);
            const int span = ColumnOf(edges, rights[r][c]) - first;
            left = rights[r][c];
            if (span > 1)
                table->mergeCells(static_cast<int>(r), first, 1, span);
            QTextTableCell cell = table->cellAt(static_cast<int>(r), first);
            if (!cell.isValid())
                continue;
            cell.setFormat(CellFormat(rows[r].def, c));
            QTextCursor at = cell.firstCursorPosition();
            CopyCellText(at, text, rows[r].cells[c]);
        }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace sld
