/*
 * Draws a frame's records onto the work bitmap one at a time. For each item PaintFrame finds the
 * frame definition by name, turns it into a rectangle, clips the painter to it and hands over to
 * the code for the item's type. A clip item only has its rectangle passed to the OpenClip hook.
 * The font state belongs to the caller and carries over between calls.
 */
#include "present/Composition.h"

#include "demo/DemoText.h"
#include "present/PictureLayout.h"
#include "present/PlainText.h"
#include "present/RichText.h"

#include <QPainter>

namespace sld {

const TDemoFrameDef* FindFrameDef(const TFrameDefList& Defs, const std::string& Name)
{
    for (const auto& def : Defs)
        if (def && def->FName == Name)
            return def.get();
    return nullptr;
}

TPixelRect ItemRect(const TDemoFrameDef* Def, int Width, int Height, int PixelsPerInch)
{
    if (Def)
        return ResolveFrameRect(*Def, Width, Height, PixelsPerInch);
    return TPixelRect{0, 0, Width, Height};
}

void PaintPicture(QPainter& Canvas, const TDemoGraphic& Item, const TPixelRect& R,
                  const TPixelRect& Visible, TDrawBudget& Budget)
{
    if (Item.FGraphic)
        DrawPicture(Canvas, *Item.FGraphic, R, Item.FFlags, Visible, Budget);
}

namespace {

void PaintPlainText(TCanvas& Canvas, const TDemoPlainText& Item, const TDemoFrameDef* Def,
                    TPixelRect R)
{
    // Name and size are set anew for each text, so an earlier item's values do not leak in. A
    // definition with an empty font name and size 20 gives Times New Roman at 20.
    Canvas.Font.Name = (Def && !Def->FFontName.empty()) ? Def->FFontName : "Times New Roman";
    Canvas.Font.Size = (Def && Def->FFontSize != 0) ? Def->FFontSize : 14;
    // The text keeps clear of its frame's edges.
    R.Left += 5;
    // R is a copy, so the caller's rectangle keeps its size; edges 0 and 100 become 5 and 95 here.
    R.Right -= 5;
    R.Top += 3;
    R.Bottom -= 3;
    // With neither alignment bit set the text is centred; with both, center is false and right is
    // true.
    const bool center = !(Item.FFlags & (dfAlignLeft | dfAlignRight));
    const bool right = Item.FFlags & dfAlignRight;
    DrawWideText(Canvas, R, Item.FText, center, right, Def ? Def->FCodePage : 0);
}

} // namespace

void PaintFrame(TComposition& C, const TDemoFrame& Frame)
{
    // A painter cannot be opened on a null image.
    if (C.WorkBitmap.isNull())
        return;
    const int width = C.WorkBitmap.width();
    const int height = C.WorkBitmap.height();
    const TPixelRect whole{0, 0, width, height};
    TDrawBudget own;
    TDrawBudget& budget = C.Budget ? *C.Budget : own;
    QPainter painter(&C.WorkBitmap);
    TCanvas canvas{painter, C.Font, C.PixelsPerInch};

    for (const auto& record : Frame) {
        auto* item = dynamic_cast<TDemoComponent*>(record.get());
        if (!item)
            continue;
        const TDemoFrameDef* def = FindFrameDef(C.FrameDefs, item->FFrameName);
        const TPixelRect r = ItemRect(def, width, height, C.PixelsPerInch);

        // Nothing an item draws leaves its rectangle.
        painter.setClipRect(ToQRect(r));
        if (auto* picture = dynamic_cast<TDemoGraphic*>(item)) {
            PaintPicture(painter, *picture, r, whole, budget);
        } else if (auto* rtf = dynamic_cast<TDemoRTFText*>(item)) {
            if (C.EdtRTF) {
                // One engine serves the rich-text items in turn, so it is prepared with this
                // item's bytes just before drawing.
                PrepareRichText(*C.EdtRTF, RichTextBytes(rtf->FText), C.PixelsPerInch);
                DrawRichText(*C.EdtRTF, painter, r, C.PixelsPerInch, C.PixelsPerInch, &budget);
            }
        } else if (auto* text = dynamic_cast<TDemoPlainText*>(item)) {
            PaintPlainText(canvas, *text, def, r);
        } else if (auto* clip = dynamic_cast<TDemoAVI*>(item)) {
            if (C.OpenClip)
                C.OpenClip(*clip, r);
        }
        painter.setClipping(false);
    }
}

} // namespace sld
