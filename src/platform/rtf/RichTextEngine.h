#pragma once
// The rich-text engine that stands in for the hidden rich-edit control: it
// holds one document, the last one loaded, lets each character's height be
// read and set, and prints the document into a layout rectangle given in
// twips on a painter, in one pass and one page: a line that does not fit
// wholly inside the rectangle is not drawn, nor is anything after it or
// below its top (lines of table cells stand side by side), and nothing is
// drawn outside the rectangle. No background is painted.

#include "platform/rtf/RtfModel.h"
#include "platform/system/MulDiv.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <memory>

class QPainter;

namespace sld {
class TDrawBudget;
}
class QTextBlock;
class QTextDocument;

namespace sld {

// A rectangle in twips, edges as the rich-edit records held them.
struct TwipsRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class TRichTextEngine {
public:
    TRichTextEngine();
    ~TRichTextEngine();
    TRichTextEngine(const TRichTextEngine&) = delete;
    TRichTextEngine& operator=(const TRichTextEngine&) = delete;

    // Replaces the content by the document in rtf (8-bit RTF; bytes that are
    // not RTF load as plain text).
    void LoadFromRtf(const QByteArray& rtf);

    // Number of character positions, paragraph marks between paragraphs
    // counted as one; position TextLength() is the last paragraph's mark.
    int TextLength() const;
    // Paragraphs separated by U+2029; a table's start and end are a
    // position each (U+FDD0, U+FDD1), its cells' paragraphs in between.
    QString Text() const;

    // Height in twips of the character at pos (0..TextLength()); a position
    // outside answers the nearest one's.
    int CharHeight(int pos) const;
    // Sets it for that one character; positions outside change nothing.
    void SetCharHeight(int pos, int twips);

    // SetCharHeight(pos, MulDiv(CharHeight(pos), num, den)) for every
    // position 0..TextLength(), with the same result, but once per run of
    // characters that share a format instead of once per character: a run
    // whose height and font size already are the scaled ones is left alone,
    // so a 1:1 scale changes nothing and costs one look per run.
    void ScaleCharHeights(int num, int den);

    // Lays the document out in layout on a device of dpiX x dpiY dots
    // per inch (the painter's device coordinates) and draws the lines that
    // fit. Returns the position of the first character not drawn
    // (TextLength() + 1 when everything was drawn). The pictures charge
    // budget; when it runs out the pictures after that one are not drawn
    // and TBudgetError is thrown once the text is drawn. Without a budget
    // the pictures have one of their own at the default limits.
    int Render(QPainter& painter, const TwipsRect& layout, int dpiX, int dpiY,
               TDrawBudget* budget = nullptr) const;

    const QTextDocument& Document() const { return *m_doc; }
    const RtfPictureList& Pictures() const { return m_pictures; }

private:
    void setMarkHeight(const QTextBlock& b, int twips);
    void setRunHeight(int pos, int length, int twips);

    std::unique_ptr<QTextDocument> m_doc;
    RtfPictureList m_pictures;
    int m_defaultTab = kDefaultTabTwips;
};

} // namespace sld
