#pragma once
// Turns the data of an RTF \pict group into a picture object that draws
// itself into a rectangle: PNG and JPEG blips and device-independent or
// device-dependent bitmaps as images, Windows metafiles and enhanced
// metafiles through the metafile player.

#include <QByteArray>
#include <memory>

namespace sld {

class TGraphic;

enum class RtfPictureKind { None, Wmf, Emf, Png, Jpeg, Dib, Ddb };

struct RtfPictureSpec {
    RtfPictureKind kind = RtfPictureKind::None;
    int picw = 0, pich = 0;   // HIMETRIC for metafiles, pixels for bitmaps
    int mapMode = 0;          // \wmetafileN
    int bitsPerPixel = 1, planes = 1, widthBytes = 0;   // \wbitmap
};

// nullptr when the kind is unknown or the data cannot be decoded.
std::shared_ptr<const TGraphic> MakeRtfPicture(const RtfPictureSpec& spec, const QByteArray& data);

// The metafile kinds: an EMF as it is; a bare WMF (\wmetafile) gains the
// placeable header the metafile player reads, its bounds taken from the
// metafile's own window extent. Throws on damaged data.
std::shared_ptr<const TGraphic> MakeRtfMetafile(const RtfPictureSpec& spec, const QByteArray& data);

} // namespace sld
