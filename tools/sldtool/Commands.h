#pragma once
// The commands, one file each; Commands() lists them in this order.

#include "Command.h"

namespace sldtool {

TCommand PackCommand();
TCommand InfoCommand();
TCommand ExtractCommand();
TCommand BundleCommand();
TCommand RenderCommand();
TCommand CheckCommand();
TCommand HandoutCommand();
TCommand SheetCommand();

} // namespace sldtool
