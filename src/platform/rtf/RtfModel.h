#pragma once
// How a read RTF document is held: a QTextDocument whose measures stay in
// the document's own units (twips), so the same content can be laid out for
// any device resolution. Character heights are kept as whole twips, the way
// the rich-edit control kept yHeight; paragraph measures and pictures carry
// twips in user properties of their formats.

#include <QTextFormat>
#include <memory>
#include <vector>

namespace sld {

class TGraphic;

namespace rtfprop {
enum : int {
    CharHeight = QTextFormat::UserProperty + 1,  // int, twips (character formats)
    UpOffset,          // int, half-points raised (+) or lowered (-) by \up / \dn
    LeftIndent,        // int twips (block formats)
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,       // \sl: > 0 at least, < 0 exactly, 0 single
    LineMultiple,      // \slmult: bool, LineSpacing is 240ths of single spacing
    TabStops,          // QList<QVariant> of QPoint(position twips, QTextOption::TabType)
    PictureIndex,      // int, index into the document's picture list
    PictureWidth,      // int twips, the picture's goal size after scaling
    PictureHeight,
    LetterSpacing,     // int twips added after each character by \expnd / \expndtw
    TableEdges,        // QList<QVariant> of int twips: the column edges, left to right
    CellPadding,       // int twips left and right inside a cell (\trgaph)
    CellBorderTop,     // int twips, 0 for none (cell formats)
    CellBorderLeft,
    CellBorderBottom,
    CellBorderRight,
};
}

// Gives a character format a height in twips: the height itself and the
// font size it makes.
inline void SetCharHeightTwips(QTextCharFormat& f, int twips)
{
    f.setProperty(rtfprop::CharHeight, twips);
    f.setFontPointSize(twips / 20.0);
}

// The object type of a picture placed in the text (one U+FFFC character).
constexpr int kRtfPictureObject = QTextFormat::UserObject + 1;

// Pictures found in a document, owned with it; the text refers to them by index.
using RtfPictureList = std::vector<std::shared_ptr<const TGraphic>>;

// The default tab distance of RTF (\deftab) in twips, kept on the document.
constexpr int kDefaultTabTwips = 720;

} // namespace sld
