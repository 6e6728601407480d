#pragma once
// Tables of an RTF document. A row is defined by its control words (\trowd,
// \trleft, \trgaph, \clbrdr*, \cellx: the right edge of each cell, measured
// from the text's left edge) and its cells' paragraphs end with \cell; \row
// ends it. The reader gathers the cells' paragraphs in one document for the
// whole table, each cell a run of its blocks (so many small cells cost one
// document, not one a cell), and when the table ends, InsertRtfTable lays
// the rows into one QTextTable whose columns are all the cell edges of all
// its rows, so cells of rows with different edges span the columns between
// their own edges. Measures stay in twips, in the user properties of
// RtfModel.h.

#include <QColor>
#include <QTextDocument>

#include <array>
#include <vector>

class QTextCursor;

namespace sld {

// Cells and rows beyond these are damage; a row's later cells go into its
// last one, so no text is lost.
constexpr int kRtfMaxCells = 63;

struct RtfCellDef {
    int right = 0;                         // twips
    std::array<int, 4> border{0, 0, 0, 0}; // twips: top, left, bottom, right
    QColor shading;                        // \clcbpat; invalid: none
};

struct RtfRowDef {
    int left = 0;   // \trleft: the left edge of the first cell
    int gap = 0;    // \trgaph: half the space between the texts of two cells
    Qt::Alignment align = Qt::AlignLeft;   // \trqc, \trqr: the row's place
    std::vector<RtfCellDef> cells;
};

// The row definition being read, from its control words.
class RtfRowBuilder {
public:
    enum Side { Top, Left, Bottom, Right, None };

    void Reset() { *this = RtfRowBuilder(); }
    void SetLeft(int twips) { m_def.left = twips; }
    void SetGap(int twips) { m_def.gap = twips; }
    void SetAlignment(Qt::Alignment align) { m_def.align = align; }
    void SetShading(const QColor& colour) { m_cell.shading = colour; }   // the next cell's
    // \clbrdrt and the like: the next border words describe this side of
    // the next cell; any other border (paragraph, row) turns that off.
    void SelectBorder(Side side) { m_side = side; }
    void SetBorderStyle(bool drawn);   // \brdrs ... \brdrnone
    void SetBorderWidth(int twips);    // \brdrw
    void EndCell(int right);           // \cellx
    const RtfRowDef& Def() const { return m_def; }

private:
    RtfRowDef m_def;
    RtfCellDef m_cell;
    Side m_side = None;
};

// A cell's paragraphs: blocks firstBlock..lastBlock of the table's text.
struct RtfCellText {
    int firstBlock = 0;
    int lastBlock = 0;
};

struct RtfTableRow {
    RtfRowDef def;
    std::vector<RtfCellText> cells;
};

// Inserts rows, whose cells' paragraphs are in text, as one table at
// cursor's position (in its own frame after the cursor's block) and leaves
// cursor in the block after the table.
void InsertRtfTable(QTextCursor& cursor, const std::vector<RtfTableRow>& rows, const QTextDocument& text);

} // namespace sld
