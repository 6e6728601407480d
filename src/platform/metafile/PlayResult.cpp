/*
 * Joins a problem's record number, type, byte offset and reason into one line.
 */
#include "platform/metafile/PlayResult.h"

namespace sld {

std::string DescribePlayProblem(const PlayProblem& p)
{
    return "record " + std::to_string(p.record) + " (type " + std::to_string(p.type) + ") at offset " +
           std::to_string(p.offset) + ": " + p.what;
}

} // namespace sld
