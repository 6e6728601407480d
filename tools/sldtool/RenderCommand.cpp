#include "RenderCommand.h"

#include "demo/Payload.h"
#include "present/SlideRenderer.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

namespace sldtool {

const char* const RenderUsage =
    "render FILE (--slide N -o OUT.png | --all DIR) [--size WxH] [--dpi D]";

namespace {

constexpr int kMaxSide = 16384;  // a surface larger than this is refused
constexpr int kMaxDpi = 2400;

std::optional<int> ParseInt(const std::string& s, int lo, int hi)
{
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || v < lo || v > hi)
        return std::nullopt;
    return v;
}

std::optional<QSize> ParseSize(const std::string& s)
{
    const auto x = s.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    const auto w = ParseInt(s.substr(0, x), 1, kMaxSide);
    const auto h = ParseInt(s.substr(x + 1), 1, kMaxSide);
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "sldtool render: %s\n", message.c_str());
    return 2;
}

bool Save(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "sldtool render: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
}

} // namespace

int RunRender(const std::vector<std::string>& args)
{
    std::string file, out, allDir;
    std::optional<int> slide;
    QSize size(1024, 768);
    int dpi = 96;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (a == "--slide" || a == "--size" || a == "--dpi" || a == "-o" || a == "--all") {
            const std::string* v = value();
            if (!v)
                return Fail(a + " needs a value");
            if (a == "--slide") {
                slide = ParseInt(*v, 1, 1 << 30);
                if (!slide)
                    return Fail("--slide wants a number from 1");
            } else if (a == "--size") {
                const auto s = ParseSize(*v);
                if (!s)
                    return Fail("--size wants WxH, each from 1 to 16384");
                size = *s;
            } else if (a == "--dpi") {
                const auto d = ParseInt(*v, 1, kMaxDpi);
                if (!d)
                    return Fail("--dpi wants a number from 1 to 2400");
                dpi = *d;
            } else if (a == "-o") {
                out = *v;
            } else {
                allDir = *v;
            }
        } else if (file.empty() && !a.starts_with("-")) {
            file = a;
        } else {
            return Fail("unexpected argument " + a + "\nusage: sldtool " + RenderUsage);
        }
    }
    if (file.empty() || (allDir.empty() == (!slide || out.empty())))
        return Fail(std::string("usage: sldtool ") + RenderUsage);

    try {
        sld::TDemoPayload payload;
        payload.LoadAnyFile(file);
        sld::TSlideRenderer renderer(payload, size, dpi, 32);
        if (!allDir.empty()) {
            if (!QDir().mkpath(QString::fromStdString(allDir)))
                return Fail("cannot make " + allDir);
            for (int i = 0; i < renderer.SlideCount(); ++i) {
                const QString name = QString::asprintf("/slide-%03d.png", i + 1);
                if (!Save(renderer.Render(i), QString::fromStdString(allDir) + name))
                    return 1;
            }
            return 0;
        }
        if (*slide > renderer.SlideCount())
            return Fail("slide " + std::to_string(*slide) + " of " +
                        std::to_string(renderer.SlideCount()));
        return Save(renderer.Render(*slide - 1), QString::fromStdString(out)) ? 0 : 1;
    } catch (const sld::TDemoDataError& e) {
        return Fail(std::string(e.what()) + " (" + e.Where() + ")");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

} // namespace sldtool
