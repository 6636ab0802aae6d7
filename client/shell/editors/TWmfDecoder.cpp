#include "TWmfDecoder.h"

#include <cstring>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace {

// Owns a libwmf player for the time of one decode.
struct Player
{
    wmfAPI* api = nullptr;
    bool opened = false;
    ~Player()
    {
        if (api) {
            if (opened)
                wmf_mem_close(api);
            wmf_api_destroy(api);
        }
    }
};

// libwmf reports progress through this; a zero answer lets it go on.
int Quiet(void*, float)
{
    return 0;
}

} // namespace

QImage TWmfDecoder::decode(const QByteArray& bytes)
{
    if (bytes.size() < 18)
        return {};
    Player player;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_gd_function;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&player.api, flags, &options) != wmf_E_None)
        return {};
    wmf_status_function(player.api, nullptr, Quiet);
    // libwmf only reads the buffer but its interface is not const.
    QByteArray copy = bytes;
    if (wmf_mem_open(player.api, reinterpret_cast<unsigned char*>(copy.data()), copy.size()) !=
        wmf_E_None)
        return {};
    player.opened = true;
    wmfD_Rect box;
    if (wmf_scan(player.api, 0, &box) != wmf_E_None)
        return {};
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_display_size(player.api, &width, &height, 96, 96) != wmf_E_None || width == 0 ||
        height == 0)
        return {};
    if (width > kMaxSide || height > kMaxSide) {
        const double scale = double(kMaxSide) / qMax(width, height);
        width = qMax(1u, unsigned(width * scale));
        height = qMax(1u, unsigned(height * scale));
    }
    wmf_gd_t* device = WMF_GD_GetData(player.api);
    device->type = wmf_gd_image;
    device->bbox = box;
    device->width = width;
    device->height = height;
    if (wmf_play(player.api, 0, &box) != wmf_E_None || !device->gd_image)
        return {};
    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (unsigned y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (unsigned x = 0; x < width; ++x) {
            // gd keeps 7 bits of transparency above RGB: 0 opaque, 127 clear.
            const unsigned p = unsigned(pixels[y * width + x]);
            const int alpha = 255 - int((p >> 24) & 0x7F) * 255 / 127;
            line[x] = qRgba(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), alpha);
        }
    }
    return image;
}
