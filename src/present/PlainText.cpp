/*
 * Draws word-wrapped text by turning UTF-16 into a QString and handing it to DrawTextDraw.
 * DrawWideText first sets the canvas font's character set through CharsetOfCodePage. It then takes
 * the text as it is or, on the 8-bit path, sends it through WideToAnsi and back, so that what is
 * drawn has passed through the code page.
 */
#include "present/PlainText.h"

#include "platform/codepage/CodePage.h"
#include "platform/drawtext/DrawText.h"
#include "present/PictureLayout.h"

#include <QString>

namespace sld {

std::string WideToAnsi(const std::u16string& Text, std::int32_t CodePage)
{
    if (CodePage == CP_ACP || CodePage == CP_THREAD_ACP || CodePage == CP_UTF8)
        return ToAnsi(Text);
    try {
        return WideToCodePage(Text, CodePage);
    } catch (const CodePageError&) {
        // DrawWideText takes the empty result as nothing to draw, so a failed conversion leaves
        // the slide untouched there.
        return {};
    }
}

std::int32_t CharsetOfCodePage(std::int32_t CodePage)
{
    // TranslateCharsetInfo's table for the code pages it knows.
    switch (CodePage) {
    case 1252: return 0;    // ANSI_CHARSET
    case 1250: return 238;  // EASTEUROPE_CHARSET
    case 1251: return 204;  // RUSSIAN_CHARSET
    case 1253: return 161;  // GREEK_CHARSET
    case 1254: return 162;  // TURKISH_CHARSET
    case 1255: return 177;  // HEBREW_CHARSET
    case 1256: return 178;  // ARABIC_CHARSET
    case 1257: return 186;  // BALTIC_CHARSET
    case 1258: return 163;  // VIETNAMESE_CHARSET
    case 874: return 222;   // THAI_CHARSET
    case 932: return 128;   // SHIFTJIS_CHARSET
    case 936: return 134;   // GB2312_CHARSET
    case 949: return 129;   // HANGUL_CHARSET
    case 950: return 136;   // CHINESEBIG5_CHARSET
    case 1361: return 130;  // JOHAB_CHARSET
    default: return DEFAULT_CHARSET;
    }
}

void DrawWideText(TCanvas& Canvas, const TPixelRect& R, const std::u16string& Text, bool Center,
                  bool Right, std::int32_t CodePage, TTextPath Path)
{
    unsigned format = Center ? DT_CENTER : Right ? DT_RIGHT : DT_LEFT;
    format |= DT_WORDBREAK | DT_NOPREFIX;
    // This stays set on the canvas's font after the call, as the painter's restore does not cover
    // it. A page outside the table, such as 65001, gives DEFAULT_CHARSET.
    Canvas.Font.Charset = CodePage != 0 ? CharsetOfCodePage(CodePage) : DEFAULT_CHARSET;

    QString text;
    if (Path == TTextPath::Unicode) {
        text = QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
    } else {
        // The bytes as the font's character set shows them.
        const std::string bytes = WideToAnsi(Text, CodePage);
        if (bytes.empty())
            return;
        // Must name the same pages as the test in WideToAnsi, or the bytes would be decoded by
        // another page than encoded them.
        const bool ansi = CodePage == CP_ACP || CodePage == CP_THREAD_ACP || CodePage == CP_UTF8;
        const std::u16string back = ansi ? FromAnsi(bytes) : CodePageToWide(bytes, CodePage);
        text = QString::fromUtf16(back.data(), static_cast<qsizetype>(back.size()));
    }
    if (text.isEmpty())
        return;

    QPainter& p = Canvas.Painter;
    p.save();
    p.setFont(Canvas.MakeFont());
    p.setPen(Qt::black); // the canvas's default colour, the system window text
    p.setBackgroundMode(Qt::TransparentMode);
    DrawTextDraw(p, ToQRect(R), text, format);
    p.restore();
}

} // namespace sld
