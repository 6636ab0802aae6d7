#include "client/shell/editors/TWmfDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace {

// Owns a libwmf player for the time of one decode.
struct Player
{
    wmfAPI* api = nullptr;
    bool opened = false;
    ~Player() { close(); }
    void close()
    {
        if (api) {
            if (opened)
                wmf_mem_close(api);
            wmf_api_destroy(api);
        }
        api = nullptr;
    }
};

// A C stream that writes into memory (libwmf writes its PNG to a FILE).
struct MemoryFile
{
    char* data = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&data, &size);
    ~MemoryFile()
    {
        if (file)
            std::fclose(file);
        std::free(data);
    }
    QByteArray take()
    {
        if (file)
            std::fclose(file);
        file = nullptr;
        return QByteArray(data, static_cast<qsizetype>(size));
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
    // Declared before the player, which reads the one and may still write to the other as it
    // closes. libwmf only reads the buffer but its interface is not const.
    QByteArray copy = bytes;
    MemoryFile png;
    if (!png.file)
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
    if (!(device->flags & WMF_GD_SUPPORTS_PNG))
        return {};
    // Drawn into a PNG in memory: libwmf then frees its own picture, which it does not for a
    // picture handed out directly.
    device->type = wmf_gd_png;
    device->file = png.file;
    device->flags |= WMF_GD_OUTPUT_FILE;
    device->bbox = box;
    device->width = width;
    device->height = height;
    if (wmf_play(player.api, 0, &box) != wmf_E_None)
        return {};
    // The device writes its picture when the player closes.
    player.close();
    return QImage::fromData(png.take(), "PNG");
}
