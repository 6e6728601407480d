#include "SampleMetafiles.h"

#include "MetafileWriter.h"

namespace mftest {

std::string LogoWmf()
{
    // 3600 x 1200 twips at 1440 per inch: 2.5 x 0.83 inches, 240 x 80 px.
    WmfWriter w(0, 0, 3600, 1200, 1440);
    w.setWindowOrg(0, 0);
    w.setWindowExt(3600, 1200);
    w.setBkMode(1);                              // transparent
    w.createPen(5, 0, 0);                        // 0: no outline
    w.createBrush(0, 0x1F4E9A);                  // 1: dark blue
    w.createBrush(0, 0xF2A900);                  // 2: amber
    w.createPen(0, 45, 0xFFFFFF);                // 3: white, 3 px
    w.selectObject(0);
    w.selectObject(1);
    w.roundRect(0, 0, 3600, 1200, 360, 360);
    w.selectObject(2);
    w.ellipse(150, 150, 1050, 1050);
    w.selectObject(3);
    w.createBrush(1, 0, 0);                      // 4: hollow
    w.selectObject(4);
    w.pie(300, 300, 900, 900, {900, 600}, {600, 300});
    w.moveTo(1200, 900);
    w.lineTo(3400, 900);
    // Title in bold Arial, 36 px high; the subtitle in Central European
    // Times New Roman: "Łódź 2026" in code page 1250.
    w.createFont(-540, 700, false, 0, "Arial");  // 5
    w.selectObject(5);
    w.setTextColor(0xFFFFFF);
    w.setTextAlign(24);                          // left, baseline
    w.textOut(1250, 780, "SLDplay");
    w.createFont(-270, 400, true, 238, "Times New Roman");   // 6
    w.selectObject(6);
    w.setTextColor(0xF2A900);
    w.setTextAlign(2 | 24);                      // right, baseline
    w.textOut(3400, 1120, "\xA3\xF3" "d\x9F 2026");
    return w.finish();
}

std::string DiagramEmf()
{
    // A 960 x 960 pixel device of 254 x 254 mm is 96 dpi; the frame of
    // 169.33 x 105.83 mm is 640 x 400 of its pixels.
    EmfWriter e(639, 399, 16933, 10583, 960, 960, 254, 254);
    e.setBkMode(1);
    e.createPen(1, 0, 2, 0x333333);
    e.createBrush(2, 0, 0xDDEEFF);
    e.createBrush(3, 2, 0x7F9FBF, 5);            // diagonal cross hatch
    e.createFont(4, -18, 400, false, u"Arial");
    e.createFont(5, -22, 700, false, u"Arial");
    e.createPen(6, 1, 1, 0x808080);              // dashed
    e.createBrush(7, 0, 0xFFE8B0);
    e.selectObject(1);
    e.selectObject(2);
    e.selectObject(4);
    e.setTextAlign(6 | 24);                      // centre, baseline
    e.setTextColor(0x102040);
    // Three boxes in a row, joined by arrows.
    const char16_t* labels[3] = {u"Payload", u"Records", u"Slides"};
    for (int i = 0; i < 3; ++i) {
        const int x = 40 + i * 210;
        e.rectangle(x, 60, x + 150, 140);
        e.extTextOutW(x + 75, 108, 0, nullptr, labels[i], {});
        if (i < 2) {
            e.moveTo(x + 150, 100);
            e.lineTo(x + 210, 100);
            e.polygon({{x + 210, 100}, {x + 198, 94}, {x + 198, 106}});
        }
    }
    // A hatched region and a dashed connector below.
    e.selectObject(3);
    e.rectangle(40, 220, 250, 340);
    e.selectObject(6);
    e.moveTo(145, 140);
    e.lineTo(145, 220);
    // A curved flow drawn as a filled path.
    e.selectObject(1);
    e.selectObject(7);
    e.beginPath();
    e.moveTo(300, 340);
    e.polyBezierTo({{360, 200}, {480, 360}, {600, 220}});
    e.lineTo(600, 340);
    e.closeFigure();
    e.endPath();
    e.strokeAndFillPath();
    // The title, turned a little by a world transform.
    e.saveDc();
    const float turn[6] = {0.9848f, -0.1736f, 0.1736f, 0.9848f, 0, 0};   // 10 degrees
    e.modifyWorldTransform(turn, 2);
    e.selectObject(5);
    e.setTextAlign(0 | 24);
    e.extTextOutW(300, 300, 0, nullptr, u"Diagram", {});
    e.restoreDc(-1);
    return e.finish();
}

} // namespace mftest
