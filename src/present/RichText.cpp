#include "present/RichText.h"

#include "platform/codepage/CodePage.h"

#include <QByteArray>
#include <QPainter>

#include <map>

namespace sld {

namespace {

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The value of the document's first \ansicpg control word (it belongs in
// the header); 0 when there is none or it has no positive value.
int AnsiCodePageOf(std::u16string_view Text)
{
    for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != u'\\')
            continue;
        std::size_t end = i + 1;
        while (end < Text.size() && IsLetter(Text[end]))
            ++end;
        if (end == i + 1) {
            ++i;   // a control symbol (\\, \', \{ ...): its character is no word
            continue;
        }
        const std::u16string_view word = Text.substr(i + 1, end - i - 1);
        i = end - 1;
        if (word != u"ansicpg")
            continue;
        // Nine digits at most: more name no code page, and cannot overflow.
        int value = 0;
        for (std::size_t k = end; k < Text.size() && k < end + 9 && IsDigit(Text[k]); ++k)
            value = value * 10 + (Text[k] - u'0');
        return value;
    }
    return 0;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::string RichTextBytes(std::u16string_view Text)
{
    std::string bytes;
    bytes.reserve(Text.size());
    int codePage = 0;   // looked up at the first widened unit
    // A widened document repeats a few letters many times; each converts once.
    std::map<std::u16string_view, std::string> converted;
    for (std::size_t i = 0; i < Text.size();) {
        if (Text[i] < 0x100) {
            bytes += static_cast<char>(Text[i]);
            ++i;
            continue;
        }
        if (codePage == 0) {
            codePage = AnsiCodePageOf(Text);
            if (codePage <= 0 || !IsCodePageSupported(codePage))
                codePage = kPresentationCodePage;
        }
        // A surrogate pair converts as the one character it is.
        const std::size_t n =
            IsHighSurrogate(Text[i]) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1]) ? 2 : 1;
        const std::u16string_view character = Text.substr(i, n);
        auto it = converted.find(character);
        if (it == converted.end())
            it = converted.emplace(character, WideToCodePage(character, codePage)).first;
        bytes += it->second;
        i += n;
    }
    return bytes;
}

void PrepareRichText(TRichTextEngine& EdtRTF, const std::string& Rtf, int PixelsPerInch)
{
    EdtRTF.LoadFromRtf(QByteArray(Rtf.data(), static_cast<qsizetype>(Rtf.size())));
    // Every character's height is scaled from its own value, so every run
    // keeps its size relative to the others. The engine does it once per
    // run of one format, which gives what a change per character gives
    // (at 96 dpi: nothing changes) without splitting the document into
    // one-character runs and merging them again.
    EdtRTF.ScaleCharHeights(PixelsPerInch, 96);
}

TwipsRect RichTextLayoutRect(const TPixelRect& R, int LogPixelsX, int LogPixelsY)
{
    // Integer division toward zero, as the page rectangle was computed.
    const auto twipsX = [&](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / LogPixelsX); };
    const auto twipsY = [&](int v) { return static_cast<int>(static_cast<long long>(v) * 1440 / LogPixelsY); };
    const TwipsRect page{twipsX(R.Left), twipsY(R.Top), twipsX(R.Right), twipsY(R.Bottom)};
    return TwipsRect{page.left + 100, page.top + 100, page.right - 100, page.bottom - 100};
}

void DrawRichText(TRichTextEngine& EdtRTF, QPainter& Canvas, const TPixelRect& R, int LogPixelsX,
                  int LogPixelsY, TDrawBudget* Budget)
{
    if (EdtRTF.Text().isEmpty() || LogPixelsX <= 0 || LogPixelsY <= 0)
        return;
    // Only the glyphs are drawn; the slide shows between them.
    Canvas.setBackgroundMode(Qt::TransparentMode);
    Canvas.setBrush(Qt::NoBrush);

    // The painter's state is the canvas lock: whatever happens inside, it is
    // given back as it was, device coordinates (MM_TEXT) only while printing.
    struct Lock {
        QPainter& p;
        explicit Lock(QPainter& painter) : p(painter) { p.save(); }
        ~Lock() { p.restore(); }
    } lock(Canvas);
    Canvas.resetTransform();
    EdtRTF.Render(Canvas, RichTextLayoutRect(R, LogPixelsX, LogPixelsY), LogPixelsX, LogPixelsY, Budget);
}

} // namespace sld
