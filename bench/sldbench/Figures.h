#pragma once
// The figures of the table, each measured and printed as one or more lines.

#include "demo/Payload.h"

#include <string>

namespace sld::bench {

struct TBenchSetup {
    std::string Executable;  // the player with the shaped show appended
    std::string Self;        // this program, for its child processes
    int Runs = 7;
};

void StartUpFigure(const TBenchSetup& S);
void SlideChangeFigures(const TBenchSetup& S, const TDemoPayload& Payload);
void RichTextFigures(const TBenchSetup& S, const TDemoPayload& Payload);
void PaintFrameFigures(const TBenchSetup& S, const TDemoPayload& Payload);
void MemoryFigure(const TBenchSetup& S, const TDemoPayload& Payload);

// The child process of MemoryFigure: one pass through the whole show at
// the screen's size; prints its peak resident memory in kB.
int RunMemoryPass(const std::string& Executable);

} // namespace sld::bench
