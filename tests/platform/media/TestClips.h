#pragma once
// Tiny clips made with the ffmpeg command-line tool for the player's tests,
// and the pictures ffmpeg itself decodes from them as the expected frames.

#include <QImage>
#include <QString>
#include <QStringList>

namespace sldtest {

// Runs ffmpeg quietly; true when it succeeded.
bool RunFfmpeg(const QStringList& arguments);

// A 2 s, 10 frames/s, 160 x 120 test pattern encoded with the video codec
// arguments given, with a 440 Hz tone encoded by the audio arguments (none:
// a clip without sound). False when ffmpeg failed.
bool MakeClip(const QString& path, const QStringList& video, const QStringList& audio);

// The clip at path damaged so that it cannot play: every byte after its
// "movi" list's tag (the pictures, the sound and the index) is zeroed, the
// headers stay whole. False when the file is no AVI or cannot be rewritten.
bool WipeClipData(const QString& path);

// The length of the clip's video stream in seconds, as ffprobe reads it.
double VideoLength(const QString& clip);

// The picture ffmpeg decodes as the one shown at the given second (the last
// one due at or before it), converted as the player converts.
QImage FrameShownAt(const QString& clip, double seconds, const QString& scratch);

// True while this process has the file open.
bool HeldOpen(const QString& path);

} // namespace sldtest
