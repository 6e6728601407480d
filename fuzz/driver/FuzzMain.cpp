// The libFuzzer entry points of one fuzzer binary: it links exactly one
// target library, whose FuzzOne registered itself.

#include "support/FuzzTarget.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

sld::fuzz::TFuzzFunction g_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto& targets = sld::fuzz::FuzzTargets();
    if (targets.size() != 1) {
        std::fprintf(stderr, "a fuzzer links exactly one target, this one has %zu\n", targets.size());
        std::abort();
    }
    g_target = targets.front().FuzzOne;
    // Qt's warnings about damaged images would flood the log and slow every
    // run; the findings are crashes and sanitizer reports, not warnings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (targets.front().NeedsGui) {
        // Text layout and font lookup need a GUI application; nothing is shown.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt gets an argument list of its own, so it cannot take libFuzzer's.
        static int qtArgc = 1;
        static char name[] = "sld_fuzz";
        static char* qtArgv[] = {name, nullptr};
        static std::unique_ptr<QGuiApplication> app(new QGuiApplication(qtArgc, qtArgv));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_target(data, size);
}
