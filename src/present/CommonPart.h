#pragma once
// Sorting the common part once it is decoded: frame definitions go to the
// definition list (in reverse order of the part), a titled bitmap becomes
// the background, a titled text the window title; every other item stays
// and is drawn on every slide.

#include "demo/DemoFrame.h"
#include "demo/DemoGraphic.h"
#include "present/Composition.h"

#include <functional>
#include <memory>
#include <string>

namespace sld {

// Walks Common from its last record to its first. Of several titled bitmaps
// the one nearest the start of the part is the background in the end (the
// ones it replaces are freed); of several titled texts the one nearest the
// start is applied last. SetTitle gets the text in the ANSI code page.
void SortCommonPart(TDemoFrame& Common, TFrameDefList& FrameDefs,
                    std::unique_ptr<TDemoBitmap>& Background,
                    const std::function<void(const std::string&)>& SetTitle);

} // namespace sld
