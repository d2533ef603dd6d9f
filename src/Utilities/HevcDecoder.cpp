/*
 * Wraps libde265 as two libheif decoder plugins that share all their code and differ only in
 * whether the in-loop filters run. For a decode, newDecoder makes a Decoder, pushData feeds it the
 * compressed bytes, and decodeImage picks a thread count from the bytes fed, runs libde265 and
 * copies the picture into a heif_image. The forced thread count and the two counters are shared by
 * all decodes, hence atomic. registerWithLibheif has to run before a decode can name either
 * plugin.
 */
#include "Utilities/HevcDecoder.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace HevcDecoder {

namespace {

// Below libheif's own decoder (100), so it stays the default; a decode that
// names this one by its id still gets it.
constexpr int kPriority = 1;
// Small pictures (embedded thumbnail images) gain nothing from more
// threads. Grid tiles never come here: libheif decodes them side by side with
// its default decoder, whatever a decode names.
constexpr long long kThreadedBytes = 1024 * 1024;
constexpr int kMaxThreads = 8;

// 0 means no override, so threadsFor decides.
std::atomic<int> forcedThreads{0};
std::atomic<long long> decodedCount{0};
std::atomic<long long> draftCount{0};

heif_error ok()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error failed(heif_suberror_code code, const char* message)
{
    return {heif_error_Decoder_plugin_error, code, message};
}

// The state of one decode, passed through libheif as an opaque pointer from newDecoder until
// freeDecoder deletes it.
struct Decoder {
    de265_decoder_context* context = nullptr;
    // Bytes fed so far, length prefixes included; decodeImage chooses the thread count from this.
    long long pushed = 0;
    bool draft = false;
};

const char* pluginName()
{
    return "libde265 HEVC decoder, threaded";
}

const char* draftPluginName()
{
    return "libde265 HEVC decoder, threaded, without in-loop filters";
}

// Both plugins name this function. libde265 counts its init calls, so each one is paired with a
// de265_free in deinitPlugin.
void initPlugin()
{
    de265_init();
}

void deinitPlugin()
{
    de265_free();
}

int supports(heif_compression_format format)
{
    return format == heif_compression_HEVC ? kPriority : 0;
}

// The plugin table holds a plain function pointer with no argument to tell the two plugins apart,
// so the choice is fixed at compile time.
template <bool draft>
heif_error newDecoder(void** out)
{
    auto* decoder = new Decoder;
    decoder->context = de265_new_decoder();
    if (!decoder->context) {
        delete decoder;
        return failed(heif_suberror_Unspecified, "cannot start the HEVC decoder");
    }
    decoder->draft = draft;
    // Set before any data is pushed, so the whole picture is decoded without the filters.
    if (draft) {
        de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_DEBLOCKING, 1);
        de265_set_parameter_bool(decoder->context, DE265_DECODER_PARAM_DISABLE_SAO, 1);
    }
    *out = decoder;
    return ok();
}

void freeDecoder(void* raw)
{
    auto* decoder = static_cast<Decoder*>(raw);
    de265_free_decoder(decoder->context);
    delete decoder;
}

// NAL units, each after a 4-byte big-endian length, as libheif hands them.
heif_error pushData(void* raw, const void* data, size_t size)
{
    auto* decoder = static_cast<Decoder*>(raw);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return failed(heif_suberror_End_of_data, "NAL unit length cut short");
        // For example, the bytes 00 00 01 02 give a length of 258.
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16
            | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        at += 4;
        // `at` is at most `size` here, so the subtraction cannot wrap, whereas `at + length` might
        // where size_t is 32 bits.
        if (length > size - at)
            return failed(heif_suberror_End_of_data, "NAL unit runs past the data");
        de265_push_NAL(decoder->context, bytes + at, int(length), 0, nullptr);
        at += length;
    }
    // Added up, since the data may come in several calls.
    decoder->pushed += (long long)size;
    return ok();
}

// On success the caller owns `*out`. When a plane fails, the half-built image is released and
// `*out` is null again.
heif_error toHeifImage(const de265_image* picture, heif_image** out)
{
    const bool mono = de265_get_chroma_format(picture) == de265_chroma_mono;
    // The cast works because both libraries number the chroma formats alike: 0 mono, 1 for 4:2:0,
    // 2 for 4:2:2, 3 for 4:4:4.
    const heif_error made = heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                                              mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr,
                                              heif_chroma(de265_get_chroma_format(picture)), out);
    if (made.code != heif_error_Ok)
        return made;
    const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bits = de265_get_bits_per_pixel(picture, 0);
    for (int c = 0; c < (mono ? 1 : 3); ++c) {
        const int width = de265_get_image_width(picture, c);
        const int height = de265_get_image_height(picture, c);
        heif_error error = ok();
        if (de265_get_bits_per_pixel(picture, c) != bits)
            error = {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion,
                     "Channels with different number of bits per pixel are not supported"};
        else if (width <= 0 || height <= 0)
            error = failed(heif_suberror_Invalid_image_size, "empty plane");
        else
            error = heif_image_add_plane(*out, channels[c], width, height, bits);
        if (error.code != heif_error_Ok) {
            heif_image_release(*out);
            *out = nullptr;
            return error;
        }
        int fromStride = 0, toStride = 0;
        const uint8_t* from = de265_get_image_plane(picture, c, &fromStride);
        uint8_t* to = heif_image_get_plane(*out, channels[c], &toStride);
        // Samples deeper than 8 bits take two bytes: at 10 bits, (10 + 7) / 8 is 2, so a row 4000
        // wide has 8000 bytes. The strides may be longer and differ between the libraries, so rows
        // are copied one by one.
        const size_t rowBytes = size_t(width) * size_t((bits + 7) / 8);
        for (int y = 0; y < height; ++y)
            std::memcpy(to + size_t(y) * size_t(toStride), from + size_t(y) * size_t(fromStride), rowBytes);
    }
    // The stream's own colour description; a colour box in the file wins over
    // it in libheif. Values libheif does not know stay unspecified.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    // Without a profile the picture is still returned, only without the stream's colour
    // description.
    if (nclx) {
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(de265_get_image_colour_primaries(picture)));
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, uint16_t(de265_get_image_transfer_characteristics(picture)));
        heif_nclx_color_profile_set_matrix_coefficients(nclx, uint16_t(de265_get_image_matrix_coefficients(picture)));
        nclx->full_range_flag = uint8_t(de265_get_image_full_range_flag(picture) != 0);
        heif_image_set_nclx_color_profile(*out, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    return ok();
}

heif_error decodeImage(void* raw, heif_image** out)
{
    auto* decoder = static_cast<Decoder*>(raw);
    *out = nullptr;
    const int forced = forcedThreads.load();
    // hardware_concurrency may return 0 when it cannot tell; threadsFor raises that to 1.
    const int threads = forced > 0 ? forced : threadsFor(decoder->pushed, int(std::thread::hardware_concurrency()));
    if (de265_start_worker_threads(decoder->context, threads) != DE265_OK)
        return failed(heif_suberror_Unspecified, "cannot start the HEVC decoder's threads");
    // Marks the end of the input; without it libde265 would go on waiting for more data and hold
    // back the last picture.
    de265_flush_data(decoder->context);
    // Stands unless a picture comes out below.
    heif_error result = failed(heif_suberror_Unspecified, "no picture in the HEVC data");
    int more = 1;
    while (more) {
        more = 0;
        // An error ends the loop but leaves `result` alone: the last picture copied, or the
        // failure set above.
        if (de265_decode(decoder->context, &more) != DE265_OK)
            break;
        // The last picture counts, like libheif's own decoder.
        if (const de265_image* picture = de265_get_next_picture(decoder->context)) {
            // Drops the copy of an earlier picture, which would leak when the next one replaces
            // it.
            if (*out)
                heif_image_release(*out);
            *out = nullptr;
            result = toHeifImage(picture, out);
            // Only after the copy, because `picture` and its planes belong to libde265.
            de265_release_next_picture(decoder->context);
            ++decodedCount;
            if (decoder->draft)
                ++draftCount;
            if (result.code != heif_error_Ok)
                return result;
        }
    }
    return result;
}

// Ignores the flag, so strict and lenient decodes run alike.
void setStrictDecoding(void*, int) {}

// The leading 3 is the plugin interface version, the one that brought in the id at the end by
// which a decode names its decoder. libheif keeps the pointer it is given, so the table must
// outlive registration.
const heif_decoder_plugin kPlugin{
    3,        pluginName,  initPlugin,        deinitPlugin, supports, newDecoder<false>, freeDecoder,
    pushData, decodeImage, setStrictDecoding, kId,
};

const heif_decoder_plugin kDraftPlugin{
    3,        draftPluginName, initPlugin,        deinitPlugin, supports, newDecoder<true>, freeDecoder,
    pushData, decodeImage,     setStrictDecoding, kDraftId,
};

} // namespace

// With 8 or more hardware threads, a 3 MiB picture gets 8 and a 500 KiB one gets 1.
int threadsFor(long long compressedBytes, int hardwareThreads)
{
    if (compressedBytes < kThreadedBytes)
        return 1;
    // The whole machine, though other pictures decode beside this one: the
    // memory budget lets only a few large ones run at once, and each row of
    // a wavefront waits on the row above, so some threads are always idle.
    // Fewer left the cores part idle (measured on a busy 8-thread machine).
    return std::clamp(hardwareThreads, 1, kMaxThreads);
}

void setThreadsForTesting(int threads)
{
    forcedThreads = threads;
}

long long picturesDecoded()
{
    return decodedCount.load();
}

long long draftPicturesDecoded()
{
    return draftCount.load();
}

// Concurrent first callers wait in call_once until the result is set. The draft plugin is offered
// only if the first was accepted.
bool registerWithLibheif()
{
    static bool registered = false;
    static std::once_flag once;
    std::call_once(once, [] {
        registered = heif_register_decoder_plugin(&kPlugin).code == heif_error_Ok
                     && heif_register_decoder_plugin(&kDraftPlugin).code == heif_error_Ok;
    });
    return registered;
}

} // namespace HevcDecoder
