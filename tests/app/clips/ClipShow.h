#pragma once
// Tiny presentations with clips for the window's clip tests: a common part
// with two frames in 96-dpi pixels, and slides of a text or one clip item.

#include "../ShowFixture.h"
#include "demo/DemoAVI.h"
#include "demo/FrameGeometry.h"
#include "platform/system/Clock.h"

#include <QByteArray>
#include <QFile>

#include <functional>

namespace clipshow {

using namespace sld;

// Frame "CLIP": (100, 200)-(500, 500), larger than the 160 x 120 clips.
// Frame "SMALL": (300, 300)-(380, 340), smaller than them.
constexpr TPixelRect kClipFrame{100, 200, 500, 500};
constexpr TPixelRect kSmallFrame{300, 300, 380, 340};

struct TSlide {
    std::u16string text;      // a text slide when not empty
    std::string clipFile;     // else a clip item carrying this file
    std::uint32_t flags = 0;  // the clip item's FFlags
    std::string frame = "CLIP";
};

inline TSlide Text(std::u16string t) { return TSlide{std::move(t), {}, 0, {}}; }
inline TSlide Clip(const QString& file, std::uint32_t flags, std::string frame = "CLIP")
{
    return TSlide{{}, file.toStdString(), flags, std::move(frame)};
}

inline std::unique_ptr<TDemoFrameDef> PixelFrame(const char* name, const TPixelRect& r)
{
    auto def = std::make_unique<TDemoFrameDef>();
    def->FName = name;
    // Thousandths of a 96-dpi pixel.
    def->FRect = {r.Left * 1000, r.Top * 1000, r.Right * 1000, r.Bottom * 1000};
    def->FUnits = fuHorzPixels | fuVertPixels;
    return def;
}

// A white background, the two frames, then the slides.
inline std::vector<std::uint8_t> ClipPayload(const std::vector<TSlide>& slides)
{
    TDemoFrame common;
    common.Add(showfixture::SolidBitmap(8, 8, 0xffffffff, dfTitleBackground));
    common.Add(PixelFrame("CLIP", kClipFrame));
    common.Add(PixelFrame("SMALL", kSmallFrame));
    TPayloadWriter w;
    w.AddPart(EncodePart(common));
    for (const TSlide& s : slides) {
        TDemoFrame frame;
        if (!s.text.empty()) {
            auto t = std::make_unique<TDemoPlainText>();
            t->FText = s.text;
            frame.Add(std::move(t));
        } else {
            auto clip = std::make_unique<TDemoAVI>();
            clip->FFlags = s.flags;
            clip->FFrameName = s.frame;
            clip->FFileName = s.clipFile;  // saving copies the file into the record
            frame.Add(std::move(clip));
        }
        w.AddPart(EncodePart(frame));
    }
    return w.Build();
}

// Time that moves only when the player sleeps, so the transitions of the
// text slides take no real time; the clips play on real time. OnSleep, when
// set, runs at every sleep: inside a transition step, before the step lets
// the pending events run.
class TInstantClock final : public IClock {
public:
    std::function<void()> OnSleep;
    std::uint32_t TickCount() override { return FNow; }
    void Sleep(std::uint32_t ms) override
    {
        FNow += ms;
        if (OnSleep)
            OnSleep();
    }
    void Randomize() override {}
    int Random(int) override { return 0; }

private:
    std::uint32_t FNow = 1000;
};

inline QString WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace clipshow
