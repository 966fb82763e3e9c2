/*
 * Turns encoded picture bytes into an ImageSource that knows the picture's size, orientation,
 * alpha and type before a full decode. A gdk-pixbuf loader is fed chunk by chunk while two signal
 * callbacks record what they learn in a Probe on the stack, and feeding stops once the Probe has
 * its answer. The outcome is judged after the loader closes, because closing can still fire the
 * callbacks. The accepted bytes are kept in the object, and whole images and thumbnails are
 * decoded from them on request.
 */
#include "platform/graphics/ImageSource.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pf {

namespace {

// Bytes handed to the loader per step. Data of 40000 bytes would go in as 16384, 16384 and 7232,
// unless the probe is satisfied earlier.
constexpr size_t kProbeChunk = 16 * 1024;
// The probe asks the loader for a tiny picture so that reading the header allocates next to
// nothing, whatever size the picture claims.
constexpr int kProbeSide = 8;

// Collects what the loader's signals report. Its address is the signals' user data, so it has to
// outlive the loader. The defaults describe a picture without alpha or an orientation tag.
struct Probe {
    int storedWidth = 0;
    int storedHeight = 0;
    bool prepared = false;
    bool tooLarge = false;
    bool hasAlpha = false;
    int orientation = 1;

    // Runs when the loader has read the stored size, before it allocates pixels, which is the only
    // time a smaller size can be requested. The size is recorded as stored, not yet turned
    // upright.
    static void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
        auto* probe = static_cast<Probe*>(data);
        probe->storedWidth = width;
        probe->storedHeight = height;
        // A side equal to the maximum still passes; one pixel more is refused.
        if (width <= 0 || height <= 0 || width > Image::kMaximumSide || height > Image::kMaximumSide) {
            probe->tooLarge = true;
            gdk_pixbuf_loader_set_size(loader, 0, 0);
            return;
        }
        // Each side is capped on its own, so 3000 x 5 becomes 8 x 5. The lost proportions don't
        // matter because the probe's pixels are never looked at.
        gdk_pixbuf_loader_set_size(loader, std::min(width, kProbeSide), std::min(height, kProbeSide));
    }

    // Runs once the loader has a pixbuf, the earliest point at which alpha and the orientation
    // option can be read. Setting `prepared` ends the feeding loop.
    static void onAreaPrepared(GdkPixbufLoader* loader, gpointer data) {
        auto* probe = static_cast<Probe*>(data);
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (!pixbuf) return;
        probe->prepared = true;
        probe->hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
        if (const gchar* tag = gdk_pixbuf_get_option(pixbuf, "orientation")) {
            // The option is text. atoi gives 0 for text that is not a number, which the range
            // check drops, so the orientation stays 1.
            int value = std::atoi(tag);
            if (value >= 1 && value <= 8) probe->orientation = value;
        }
    }
};

// Maps gdk-pixbuf's own format names to type identifiers. A format without an entry still loads as
// "public.image", for which preferredFilenameExtensionForImageType answers "". A new format needs
// a line in both functions.
std::string typeForFormatName(const std::string& name) {
    if (name == "jpeg") return kImageTypeJPEG;
    if (name == "png") return kImageTypePNG;
    if (name == "gif") return kImageTypeGIF;
    if (name == "tiff") return "public.tiff";
    if (name == "bmp") return "com.microsoft.bmp";
    if (name == "webp") return "org.webmproject.webp";
    if (name == "ico") return "com.microsoft.ico";
    return "public.image";
}

Ref<Error> sourceError(int64_t code, const std::string& text) {
    return Error::withDescription(kImageErrorDomain, code, text);
}

}  // namespace

ImageSource::ImageSource(Bytes data, int width, int height, int orientation, bool hasAlpha,
                         std::string type)
    : _data(std::move(data)),
      _width(width),
      _height(height),
      _orientation(orientation),
      _hasAlpha(hasAlpha),
      _type(std::move(type)) {}

ImageSource::~ImageSource() = default;

// Takes the bytes over and moves them into the source only when every check has passed. Each
// failure sets the error and returns null.
Ref<ImageSource> ImageSource::imageSourceWithData(Bytes data, Ref<Error>* error) {
    if (data.empty()) {
        setError(error, sourceError(kImageErrorCorrupt, "The image data is empty."));
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    Probe probe;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(Probe::onSizePrepared), &probe);
    g_signal_connect(loader, "area-prepared", G_CALLBACK(Probe::onAreaPrepared), &probe);
    bool ok = true;
    // Ends at the first of four events: a refused chunk, a prepared pixbuf, an oversized picture
    // or the end of the data. A refused chunk is not reported here; it shows up below as a probe
    // that was never prepared.
    for (size_t offset = 0; ok && !probe.prepared && !probe.tooLarge && offset < data.size();
         offset += kProbeChunk) {
        ok = gdk_pixbuf_loader_write(loader, data.data() + offset,
                                     std::min(kProbeChunk, data.size() - offset), nullptr);
    }
    // The probe stops feeding once it knows enough; the loader's complaint about the missing
    // rest is expected and ignored. Short pictures are only looked at when the loader closes.
    (void)gdk_pixbuf_loader_close(loader, nullptr);
    // The format belongs to the loader, so its name is copied out before the loader is released.
    // The name itself is a fresh allocation that g_free returns.
    std::string format;
    if (GdkPixbufFormat* found = gdk_pixbuf_loader_get_format(loader)) {
        gchar* name = gdk_pixbuf_format_get_name(found);
        format = name ? name : "";
        g_free(name);
    }
    g_object_unref(loader);
    // Tested before `prepared`, since an oversized picture may never be prepared and would
    // otherwise be reported as damaged.
    if (probe.tooLarge) {
        setError(error, sourceError(kImageErrorTooLarge, "The image is too large."));
        return nullptr;
    }
    if (!probe.prepared || format.empty()) {
        setError(error, sourceError(kImageErrorCorrupt, "The image data is damaged or incomplete."));
        return nullptr;
    }
    // Orientations 5 to 8 include a quarter turn, so the sides trade places: 4000 x 3000 stored
    // with orientation 6 is reported as 3000 x 4000.
    bool quarterTurn = probe.orientation >= 5;
    int width = quarterTurn ? probe.storedHeight : probe.storedWidth;
    int height = quarterTurn ? probe.storedWidth : probe.storedHeight;
    return make<ImageSource>(std::move(data), width, height, probe.orientation, probe.hasAlpha,
                             typeForFormatName(format));
}

// A failed read returns at once, with the error left to readFile; otherwise the bytes take the
// same path as data from memory.
Ref<ImageSource> ImageSource::imageSourceWithContentsOfFile(const std::string& path,
                                                            Ref<Error>* error) {
    std::optional<Bytes> data = readFile(path, error);
    if (!data) return nullptr;
    return imageSourceWithData(std::move(*data), error);
}

// Decodes from the kept bytes on every call; the source caches no image.
Ref<Image> ImageSource::createImage(Ref<Error>* error) const {
    return Image::imageWithData(_data, error);
}

// A size of zero or less is refused before the decoder sees it.
Ref<Image> ImageSource::createThumbnail(int maxPixelSize, Ref<Error>* error) const {
    if (maxPixelSize <= 0) {
        setError(error, sourceError(kImageErrorCorrupt, "A thumbnail needs a size."));
        return nullptr;
    }
    return Image::imageWithDataFittingSize(_data.data(), _data.size(), maxPixelSize, error);
}

std::string ImageSource::description() const {
    return format("<ImageSource %@ %d x %d orientation %d>", _type, _width, _height, _orientation);
}

// The reverse table of typeForFormatName, giving file extensions instead of format names: "jpeg"
// came in, "jpg" goes out.
std::string preferredFilenameExtensionForImageType(const std::string& type) {
    if (type == kImageTypeJPEG) return "jpg";
    if (type == kImageTypePNG) return "png";
    if (type == kImageTypeGIF) return "gif";
    if (type == "public.tiff") return "tiff";
    if (type == "com.microsoft.bmp") return "bmp";
    if (type == "org.webmproject.webp") return "webp";
    if (type == "com.microsoft.ico") return "ico";
    return "";
}

}  // namespace pf
