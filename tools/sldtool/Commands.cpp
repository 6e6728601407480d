/*
 * Gathers the commands' entries into one table, built on the first call and handed to later
 * callers by reference, never copied.
 */
#include "Commands.h"

namespace sldtool {

const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands = {PackCommand(), InfoCommand(), ExtractCommand(),
                                                   BundleCommand(),
                                                   RenderCommand(), CheckCommand(), HandoutCommand(),
                                                   SheetCommand()};
    return commands;
}

} // namespace sldtool
