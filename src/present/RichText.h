#pragma once
// Rich text on the work bitmap through the hidden rich-text engine EdtRTF:
// PrepareRichText loads an item's document and scales it to the screen,
// DrawRichText prints it into the item's rectangle. The player window and
// sldtool render call these with their own engine, one per program, reused
// for every rich-text item.

#include "demo/FrameGeometry.h"
#include "platform/rtf/RichTextEngine.h"

#include <string>
#include <string_view>

class QPainter;

namespace sld {

class TDrawBudget;

// The code page of the presentations this player carries (every frame
// definition names it); a widened rich text without \ansicpg was widened
// through it.
constexpr int kPresentationCodePage = 1250;

// The RTF bytes a rich-text item's text stands for. The text holds one code
// unit per byte of the document, so a unit below 256 is that byte. A unit
// from 256 up comes from a document another authoring tool widened through
// a Windows code page; it goes back to its byte (or bytes) through the code
// page the document's \ansicpg names, else kPresentationCodePage. A
// character that code page cannot show becomes '?'.
std::string RichTextBytes(std::u16string_view Text);

// Replaces EdtRTF's content by the 8-bit RTF document Rtf, then scales
// every character's height by PixelsPerInch / 96 (the screen's logical
// dots per inch), one character at a time so each keeps its own size.
void PrepareRichText(TRichTextEngine& EdtRTF, const std::string& Rtf, int PixelsPerInch);

// Prints EdtRTF's content into R (pixels of Canvas's device, whose
// resolution is LogPixelsX x LogPixelsY) with a 100-twip margin on every
// side; the lines that do not fit are left out. Nothing is drawn for an
// empty document. The canvas's brush is left clear; its other state is
// as it was.
// Its pictures charge Budget (null: a budget of their own).
void DrawRichText(TRichTextEngine& EdtRTF, QPainter& Canvas, const TPixelRect& R, int LogPixelsX,
                  int LogPixelsY, TDrawBudget* Budget = nullptr);

// The layout rectangle DrawRichText prints into, in twips.
TwipsRect RichTextLayoutRect(const TPixelRect& R, int LogPixelsX, int LogPixelsY);

} // namespace sld
