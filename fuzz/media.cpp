// The media player's opening of a clip and its first picture: the input is
// written to a clip file of this process's own, which the clip decoder
// probes and opens; then the picture at the start is decoded and the one a
// few frames on.

#include "support/FuzzTarget.h"

#include "platform/media/ClipDecoder.h"
#include "platform/media/MediaError.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace sld::fuzz::media {

namespace {

// One file per process, rewritten for every input and removed at exit.
const std::string& ClipPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/sld_fuzz_media_" +
                        std::to_string(getpid()) + ".avi";
        std::atexit([] { unlink(ClipPath().c_str()); });
        return p;
    }();
    return path;
}

bool WriteClip(const std::uint8_t* data, std::size_t size)
{
    const int fd = open(ClipPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    close(fd);
    return done == size;
}

} // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    if (!WriteClip(data, size))
        return 0;
    try {
        sld::media::TClipDecoder decoder(ClipPath());
        decoder.FrameAt(0);
        decoder.FrameAt(decoder.FrameIntervalUs() * 3);
    } catch (const MediaError&) {
    }
    return 0;
}

} // namespace sld::fuzz::media

SLD_FUZZ_REGISTER(media, false)
