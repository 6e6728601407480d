#pragma once
// Start-up as the user sees it: from starting a process to the first slide
// on the X screen. The screen is watched at three points of its left
// column, which the shaped show's first slide leaves to its background
// colour; the slide counts as painted when all three show that colour.

#include "Stats.h"

#include <QStringList>

#include <string>

namespace sld::bench {

struct TStartUpRun {
    double Ms = 0;
    long PeakKb = 0;  // the process's peak resident memory when it was painted
};

// Starts program with arguments, waits for the slide, ends the process.
// Throws std::runtime_error when nothing shows within 30 s.
TStartUpRun MeasureStartUp(const QString& program, const QStringList& arguments);

// The floor's own process: a minimal Qt window of the background colour
// shown full-screen after the executable's payload has been read and its
// part 0 inflated with stock zlib. Runs until it is ended.
int RunStartUpFloor(int argc, char** argv, const std::string& executable);

// VmHWM of /proc/<pid>/status in kB; 0 when it cannot be read.
long PeakResidentKb(long pid);

} // namespace sld::bench
