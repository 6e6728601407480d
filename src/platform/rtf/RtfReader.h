#pragma once
// Reads an RTF 1.x document, as the word processors of the 1990s wrote
// it, into a QTextDocument (see RtfModel.h for the units it keeps). Bytes
// that do not begin with "{\rtf" are loaded as plain UTF-8 text, which is what
// a rich-edit control does with a stream that is not RTF. Damaged input is
// read as far as it makes sense: unbalanced groups, truncation, absurd
// numbers and deep nesting never stop the reader, and its work is bounded by
// the input's length.

#include "platform/rtf/RtfModel.h"

#include <QByteArray>

class QTextDocument;

namespace sld {

struct RtfReadResult {
    RtfPictureList pictures;
    int defaultTabTwips = kDefaultTabTwips;
};

// Replaces doc's content by the document in rtf.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc);

// Groups nested deeper than this are read as if their content were absent.
constexpr int kRtfMaxGroupDepth = 512;

} // namespace sld
