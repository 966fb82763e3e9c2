/*
 * Decodes encoded pictures through gdk-pixbuf into cairo ARGB32 surfaces, then reads, resamples,
 * crops and encodes those surfaces. The in-memory and file loaders all lead to
 * imageWithDataFittingSize, where a size callback can refuse or shrink a picture while its bytes
 * are still being fed. Cairo holds colours premultiplied by alpha and the encoders for JPEG and
 * TGA want them straight, so pixels are converted on the way in and again on the way out; PNG is
 * left to cairo. Scaling and cropping draw into a new surface and leave the source image as it
 * was. Failures come back as null, false or an empty optional, with details in the error argument
 * where there is one.
 */
#include "platform/graphics/Image.h"

#include "platform/base/Error.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pf {

static Ref<Error> imageError(int64_t code, std::string text) {
    return Error::withDescription(kImageErrorDomain, code, std::move(text));
}

// Keeps the caller's reference without adding one, so each surface passed here must have a
// reference to give away; the destructor releases it. The size is read once and cached.
Image::Image(cairo_surface_t* surface)
    : _surface(surface),
      _width(cairo_image_surface_get_width(surface)),
      _height(cairo_image_surface_get_height(surface)) {}

Image::~Image() { cairo_surface_destroy(_surface); }

// After this call the caller must not destroy its reference, as the image does so. The format must
// be ARGB32 because the pixel readers treat each pixel as one 32-bit word. The flush completes
// pending drawing before the memory is read directly.
Ref<Image> Image::imageAdoptingSurface(cairo_surface_t* surface) {
    PF_CHECK(surface && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32);
    cairo_surface_flush(surface);
    return make<Image>(surface);
}

// Expects width * height words with no padding between rows. Returns null when cairo cannot create
// a surface of that size.
Ref<Image> Image::imageWithPixels(int width, int height, const uint32_t* pixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through a surface object in an error state rather than a null
        // pointer, so the status is what must be tested.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo chooses its own stride, which may be longer than width * 4
    // bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + y * stride, pixels + size_t(y) * width, size_t(width) * 4);
    // Cairo must be told that the memory was changed behind its back, or it may go on using what
    // it had cached.
    cairo_surface_mark_dirty(surface);
    return make<Image>(surface);
}

namespace {

constexpr size_t kFeedChunk = 64 * 1024;

// Refuses oversized pictures as soon as the loader knows their size, before it allocates them,
// and asks for a smaller decode when the caller wants one (JPEG then decodes at a reduced scale).
struct SizeGuard {
    bool tooLarge = false;
    // Zero or less means no limit on the decoded size.
    int maxPixelSize = 0;
    static void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
        auto* guard = static_cast<SizeGuard*>(data);
        // The limit applies to the stored size, before any reduction: a picture 9000 pixels wide
        // is refused even if the caller asked for 500. A side of exactly 8192 passes.
        if (width > kMaximumSide || height > kMaximumSide || width <= 0 || height <= 0) {
            guard->tooLarge = true;
            // A size of zero makes the loaders stop before they allocate anything.
            gdk_pixbuf_loader_set_size(loader, 0, 0);
            return;
        }
        int larger = std::max(width, height);
        if (guard->maxPixelSize > 0 && larger > guard->maxPixelSize) {
            // One factor serves both sides, which keeps the proportions: 4000x3000 with a limit of
            // 1000 gives 0.25, so 1000x750. Adding 0.5 rounds to the nearest pixel, and the lower
            // bound of 1 matters for thin pictures: at the same factor a height of 1 would round
            // to 0.
            double scale = double(guard->maxPixelSize) / larger;
            gdk_pixbuf_loader_set_size(loader, std::max(1, int(width * scale + 0.5)),
                                       std::max(1, int(height * scale + 0.5)));
        }
    }
    static constexpr int kMaximumSide = Image::kMaximumSide;
};

// Returns a new surface that the caller owns, or null if the samples are not 8 bits, there are
// fewer than three channels, or the surface cannot be created. The pixbuf stays the caller's.
cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const guchar* s = src + size_t(y) * srcStride;
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstStride);
        // The source advances by its channel count, 3 or 4 bytes, while the destination takes one
        // whole word per pixel.
        for (int x = 0; x < width; ++x, s += channels) {
            uint32_t a = alpha ? s[3] : 255;
            // Premultiplies with rounding: a sample of 200 at alpha 128 gives (25600 + 127) / 255
            // = 100. At alpha 255 the sample is unchanged, and no result exceeds the alpha, as
            // cairo requires.
            uint32_t r = (s[0] * a + 127) / 255, g = (s[1] * a + 127) / 255, b = (s[2] * a + 127) / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Straight (non-premultiplied) RGBA or RGB for gdk-pixbuf's encoders.
GdkPixbuf* pixbufFromSurface(cairo_surface_t* surface, bool withAlpha) {
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, width, height);
    if (!pixbuf) return nullptr;
    int channels = withAlpha ? 4 : 3;
    guchar* dst = gdk_pixbuf_get_pixels(pixbuf);
    int dstStride = gdk_pixbuf_get_rowstride(pixbuf);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    int srcStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* s = reinterpret_cast<const uint32_t*>(src + size_t(y) * srcStride);
        guchar* d = dst + size_t(y) * dstStride;
        for (int x = 0; x < width; ++x, d += channels) {
            uint32_t p = s[x], a = p >> 24;
            // Reverses the premultiplication, rounding to nearest: 100 at alpha 128 gives (25500 +
            // 64) / 128 = 199. A stored 200 thus comes back as 199, so translucent pixels may not
            // survive a round trip exactly. Alpha 0 is handled apart to avoid dividing by zero,
            // and the cap keeps a colour larger than its alpha from wrapping round in a byte.
            auto unpremultiply = [a](uint32_t c) { return a ? guchar(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : guchar(0); };
            d[0] = unpremultiply((p >> 16) & 0xff);
            d[1] = unpremultiply((p >> 8) & 0xff);
            d[2] = unpremultiply(p & 0xff);
            if (withAlpha) d[3] = guchar(a);
        }
    }
    return pixbuf;
}

}  // namespace

// A limit of 0 decodes at the stored size.
Ref<Image> Image::imageWithData(const void* bytes, size_t length, Ref<Error>* error) {
    return imageWithDataFittingSize(bytes, length, 0, error);
}

Ref<Image> Image::imageWithDataFittingSize(const void* bytes, size_t length, int maxPixelSize,
                                           Ref<Error>* error) {
    if (!bytes || length == 0) {
        setError(error, imageError(kImageErrorCorrupt, "The image data is empty."));
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    SizeGuard guard;
    guard.maxPixelSize = maxPixelSize;
    // The callback runs inside the write or close calls below and writes to this local guard, so
    // the guard must outlive the feeding of the loader.
    g_signal_connect(loader, "size-prepared", G_CALLBACK(SizeGuard::onSizePrepared), &guard);
    // Fed in pieces, so that a picture refused by its size is not decoded any further.
    GError* gerror = nullptr;
    bool ok = true;
    const auto* data = static_cast<const guchar*>(bytes);
    // The guard is looked at again before each chunk, since the callback may have set it during
    // the previous one. The last chunk is shorter: 100000 bytes go in as 65536 and then 34464.
    for (size_t offset = 0; ok && !guard.tooLarge && offset < length; offset += kFeedChunk)
        ok = gdk_pixbuf_loader_write(loader, data + offset, std::min(kFeedChunk, length - offset), &gerror);
    // Closing is needed whether or not the write worked; it reports truncated data.
    GError* closeError = nullptr;
    // A close error is collected only if feeding went well. At most one of the two errors is
    // therefore set, and a refusal for size is not mixed up with the complaint about cut-off data
    // that it causes.
    bool closed = gdk_pixbuf_loader_close(loader, ok && !guard.tooLarge ? &closeError : nullptr);
    // The message is copied out before the errors that own it are freed.
    std::string reason = gerror ? gerror->message : closeError ? closeError->message : "";
    if (gerror) g_error_free(gerror);
    if (closeError) g_error_free(closeError);
    // This pixbuf is borrowed from the loader and is not released here; the loader has to stay
    // alive until the pixels have been converted.
    GdkPixbuf* pixbuf = ok && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    Ref<Image> image;
    // Tested first because a refused picture may also have no pixbuf, and would otherwise be
    // reported as damaged.
    if (guard.tooLarge) {
        setError(error, imageError(kImageErrorTooLarge, "The image is too large."));
    } else if (!pixbuf) {
        setError(error, imageError(kImageErrorCorrupt,
                                   "The image data is damaged or incomplete." +
                                       (reason.empty() ? std::string() : " (" + reason + ")")));
    } else if (GdkPixbuf* upright = gdk_pixbuf_apply_embedded_orientation(pixbuf);
               cairo_surface_t* surface = surfaceFromPixbuf(upright ? upright : pixbuf)) {
        // Cameras store pictures as the sensor saw them, with an orientation tag to turn them.
        if (upright) g_object_unref(upright);
        image = make<Image>(surface);
    } else {
        // The turned pixbuf is a reference of its own, still in scope in this branch, so it is
        // released here as well as on success.
        if (upright) g_object_unref(upright);
        setError(error, imageError(kImageErrorCorrupt, "The image has an unsupported pixel layout."));
    }
    g_object_unref(loader);
    return image;
}

Ref<Image> Image::imageWithData(const Bytes& data, Ref<Error>* error) {
    return imageWithData(data.data(), data.size(), error);
}

Ref<Image> Image::imageWithContentsOfFile(const std::string& path, Ref<Error>* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, imageError(kImageErrorUnreadable, "The image file could not be read: " + path));
        return nullptr;
    }
    // The whole file is read into memory. The extra parentheses around the first iterator keep the
    // line from being parsed as a function declaration. An empty file opens normally and is then
    // reported as corrupt, not as unreadable.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return imageWithData(data, error);
}

// The 0 returned outside the image is the same value as a fully transparent pixel, so callers
// cannot tell the two apart.
uint32_t Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    int stride = cairo_image_surface_get_stride(_surface);
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
}

// Cairo hands over the PNG stream in pieces, in order; each is added to the end of the Bytes
// passed as closure.
static cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::optional<Bytes> Image::pngData(Ref<Error>* error) const {
    Bytes out;
    if (cairo_surface_write_to_png_stream(_surface, appendToBytes, &out) != CAIRO_STATUS_SUCCESS) {
        setError(error, imageError(kImageErrorEncoding, "The image could not be written as PNG."));
        return std::nullopt;
    }
    return out;
}

// JPEG has no alpha channel, so the alpha is dropped after the colours are made straight: a
// half-transparent red is written as full red, and a fully transparent pixel as black.
std::optional<Bytes> Image::jpegData(double quality, Ref<Error>* error) const {
    GdkPixbuf* pixbuf = pixbufFromSurface(_surface, false);
    if (!pixbuf) {
        setError(error, imageError(kImageErrorEncoding, "The image could not be written as JPEG."));
        return std::nullopt;
    }
    // Maps 0..1 to a whole percentage, with values outside the range clamped first: 0.856 becomes
    // 86, and 0 is raised to 1 below.
    int q = int(std::clamp(quality, 0.0, 1.0) * 100 + 0.5);
    std::string qualityText = std::to_string(std::max(q, 1));
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* gerror = nullptr;
    bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", &gerror, "quality",
                                        qualityText.c_str(), nullptr);
    g_object_unref(pixbuf);
    if (!ok) {
        if (gerror) g_error_free(gerror);
        setError(error, imageError(kImageErrorEncoding, "The image could not be written as JPEG."));
        return std::nullopt;
    }
    // The encoder allocated the buffer with GLib, so it is copied and then given back with g_free.
    Bytes out(reinterpret_cast<uint8_t*>(buffer), reinterpret_cast<uint8_t*>(buffer) + size);
    g_free(buffer);
    return out;
}

// Uncompressed true-colour TGA, 32 bits with 8 of alpha, rows from the top: what the installer
// shows during the update after the restart. The surface holds premultiplied ARGB; TGA wants
// straight BGRA.
Bytes Image::tgaData() const {
    // The TGA header is 18 bytes; those not set below stay zero, meaning no identifier, no colour
    // map and an origin of 0,0.
    Bytes out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // Sizes are stored low byte first in 16 bits: a width of 300 (0x012C) is written as 2C 01.
    // Larger sizes would lose their upper bits, which is why writeTGAToFile checks before calling.
    out[12] = uint8_t(_width & 0xFF);
    out[13] = uint8_t((_width >> 8) & 0xFF);
    out[14] = uint8_t(_height & 0xFF);
    out[15] = uint8_t((_height >> 8) & 0xFF);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, top-left origin
    out.reserve(out.size() + size_t(_width) * size_t(_height) * 4);
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            uint32_t argb = pixelAt(x, y);
            uint32_t a = argb >> 24;
            auto straight = [a](uint32_t c) { return a ? uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t(0); };
            // The order is blue, green, red, alpha: opaque red, 0xFFFF0000, is written as 00 00 FF
            // FF.
            out.push_back(straight(argb & 0xFF));
            out.push_back(straight((argb >> 8) & 0xFF));
            out.push_back(straight((argb >> 16) & 0xFF));
            out.push_back(uint8_t(a));
        }
    }
    return out;
}

bool Image::writeTGAToFile(const std::string& path, Ref<Error>* error) const {
    if (_width > 0xFFFF || _height > 0xFFFF) {
        setError(error, imageError(kImageErrorEncoding, "The image is too large for TGA."));
        return false;
    }
    Bytes data = tgaData();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Closing writes out what is still buffered, so it comes before the test. A failed open, write
    // or flush all leave the stream in a failed state, and one check covers them.
    out.close();
    if (!out) {
        setError(error, Error::posix(errno, path));
        return false;
    }
    return true;
}

bool Image::writePNGToFile(const std::string& path, Ref<Error>* error) const {
    // Encoding finishes before the file is opened, so a failed encoding does not truncate a file
    // already at the path. pngData has then filled in the error.
    auto data = pngData(error);
    if (!data) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data->data()), std::streamsize(data->size()));
    out.close();
    if (!out) {
        setError(error, Error::posix(errno, path));
        return false;
    }
    return true;
}

Ref<Image> Image::scaledToSize(int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Each axis has its own factor, so the picture is stretched to the exact size: 400x300 scaled
    // to 200x100 uses 0.5 across and a third down. Callers that want the proportions kept must
    // work out the size themselves.
    cairo_scale(cr, double(width) / _width, double(height) / _height);
    cairo_set_source_surface(cr, _surface, 0, 0);
    // GOOD filters over every source pixel when shrinking (a box filter) and interpolates when
    // growing; BEST costs ten times as much for no visible gain on photos.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Near the border the filter samples beyond the picture. Repeating the edge pixels there keeps
    // the borders from fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE replaces the target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // The context holds its own reference to the surface and gives it up here; the one from
    // creation passes to the new image.
    cairo_destroy(cr);
    return make<Image>(surface);
}

Ref<Image> Image::croppedToRect(const Rect& rect) const {
    // Clipping to the image keeps the new surface within pixels that exist. A rectangle that lies
    // wholly outside gives null.
    Rect r = rect.integral().intersection(pixelBounds());
    if (r.isNull() || r.isEmpty()) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(r.width()), int(r.height()));
    cairo_t* cr = cairo_create(surface);
    // Shifts the source so that the crop's corner lands on the origin: for a crop at 10,20 the
    // offset is -10,-20, and source pixel 10,20 becomes pixel 0,0.
    cairo_set_source_surface(cr, _surface, -r.minX(), -r.minY());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return make<Image>(surface);
}

std::string Image::description() const {
    return "<Image " + std::to_string(_width) + "x" + std::to_string(_height) + ">";
}

}  // namespace pf
