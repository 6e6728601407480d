#include "Commands.h"

namespace sldtool {

const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands = {PackCommand(), InfoCommand(), ExtractCommand(),
                                                   BundleCommand(),
                                                   RenderCommand()};
    return commands;
}

} // namespace sldtool
