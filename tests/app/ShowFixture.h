#pragma once
// A tiny presentation built in the test and carried by a stand-in
// executable (zero bytes with the payload word at 252), as the player finds
// its own.

#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/DemoText.h"
#include "demo/PayloadWriter.h"
#include "platform/picture/BitmapPicture.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace showfixture {

using namespace sld;

// Makes the screen of the offscreen platform the one named by the JSON file
// before the test's application object exists.
inline bool UseScreen(const char* json)
{
    const std::string spec = std::string("offscreen:configfile=") + SLD_SOURCE_DIR + "/tests/app/" + json;
    setenv("QT_QPA_PLATFORM", spec.c_str(), 1);
    return true;
}

inline std::unique_ptr<TDemoBitmap> SolidBitmap(int w, int h, QRgb colour, std::uint32_t flags,
                                                const char* frame = "GRAPHIC")
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    auto b = std::make_unique<TDemoBitmap>();
    b->FGraphic->LoadFromBytes(EncodeBmp(img));
    b->FFlags = flags;
    b->FFrameName = frame;
    return b;
}

// Common part: the title "Pokaz testowy", a 16 x 16 light-blue background,
// frame "TEXT" on the upper half with Arial 20 pt, frame "PIC" on the right
// half in 96-dpi pixel units measured from the right edge. Slide 1: a text;
// slide 2: a red 100 x 50 picture in "PIC".
inline std::vector<std::uint8_t> SamplePayload()
{
    TDemoFrame common;
    auto title = std::make_unique<TDemoPlainText>();
    title->FText = u"Pokaz testowy";
    title->FFlags = dfAlignLeft | dfTitleBackground;
    common.Add(std::move(title));
    common.Add(SolidBitmap(16, 16, 0xffc0e0ff, dfTitleBackground));
    auto text = std::make_unique<TDemoFrameDef>();
    text->FName = "TEXT";
    text->FRect = {0, 0, 100000, 50000};
    text->FFontSize = 20;
    text->FFontName = "Arial";
    text->FCodePage = 1250;
    common.Add(std::move(text));
    auto pic = std::make_unique<TDemoFrameDef>();
    pic->FName = "PIC";
    pic->FRect = {-300000, 100000, -20000, 400000}; // 300 px from the right, 100 px down
    pic->FUnits = fuHorzPixels | fuVertPixels;
    common.Add(std::move(pic));

    TDemoFrame slide1;
    auto t = std::make_unique<TDemoPlainText>();
    t->FText = u"Zażółć gęślą jaźń";
    t->FFlags = 0;
    slide1.Add(std::move(t));
    TDemoFrame slide2;
    slide2.Add(SolidBitmap(100, 50, 0xffff0000, 0, "PIC"));

    TPayloadWriter w;
    for (const TDemoFrame* f : {&common, &slide1, &slide2})
        w.AddPart(EncodePart(*f));
    return w.Build();
}

inline std::vector<std::uint8_t> StandInExecutable(const std::vector<std::uint8_t>& payload)
{
    const std::vector<std::uint8_t> exe(512, 0);
    return AttachPayload(exe, payload);
}

inline std::string WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path.toStdString();
}

} // namespace showfixture
