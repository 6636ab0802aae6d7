#pragma once

#include <QByteArray>
#include <QImage>

// Renders a Windows metafile (placeable or plain) into an image through libwmf.
class TWmfDecoder
{
public:
    // A null image when the bytes are not a metafile libwmf can play.
    static QImage decode(const QByteArray& bytes);

    // Metafiles bigger than this on either side are scaled down to it.
    static constexpr unsigned kMaxSide = 4096;
};
