// sldbench: the player's real work measured on a show of the shape in use
// (see make-shaped-show), each figure against its floor from the same run.
//
//   sldbench <player with the shaped show> [runs]
//
// Run it under Xvfb (bench.sh does): start-up is watched on the X screen.
#include "Figures.h"
#include "Report.h"
#include "StartUp.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::strcmp(argv[1], "--startup-floor") == 0)
            return sld::bench::RunStartUpFloor(argc, argv, argv[2]);
        QApplication app(argc, argv);
        if (argc == 3 && std::strcmp(argv[1], "--pass") == 0)
            return sld::bench::RunMemoryPass(argv[2]);
        if (argc < 2 || argc > 3) {
            std::fprintf(stderr, "usage: sldbench <player with the shaped show> [runs]\n");
            return 2;
        }
        sld::bench::TBenchSetup setup{argv[1], QCoreApplication::applicationFilePath().toStdString(),
                                      argc == 3 ? std::atoi(argv[2]) : 7};
        sld::TDemoPayload payload;
        payload.LoadExecutableFile(setup.Executable);
        std::printf("show: %d slides, payload %.2f MB; %d runs per figure\n", payload.SlideCount(),
                    payload.FPayload.size() / 1e6, setup.Runs);
        sld::bench::PrintHeader();
        sld::bench::StartUpFigure(setup);
        sld::bench::SlideChangeFigures(setup, payload);
        sld::bench::RichTextFigures(setup, payload);
        sld::bench::PaintFrameFigures(setup, payload);
        sld::bench::MemoryFigure(setup, payload);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sldbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
