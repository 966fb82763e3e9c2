#pragma once

#include "platform/base/Object.h"

#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace pf {

// A face at a size (points are drawing units). Faces are looked up through fontconfig with the
// project's alias file on top of the system configuration, so the shell's face names reach the
// installed faces that stand for them.
class Font final : public Object {
public:
    // Null when no installed face answers to the name (fontconfig would only offer a fallback).
    static Ref<Font> fontWithName(std::string_view name, double pointSize);
    // A family ("Nimbus Sans") in a weight and slant; null when the family is not installed.
    static Ref<Font> fontWithFamily(std::string_view family, double pointSize, bool bold, bool italic);
    // The installed face fontconfig gives for a generic family ("monospace") in its regular
    // weight, upright: its family name and PostScript name (a name fontWithName() takes). Both
    // empty when nothing matches. Any thread.
    struct Face {
        std::string family;
        std::string postScriptName;
    };
    static Face regularFaceForGenericFamily(std::string_view generic);

    const std::string& name() const { return _name; }
    double pointSize() const { return _pointSize; }
    // The installed face that is drawn ("Nimbus Sans Bold").
    const std::string& resolvedFaceName() const { return _resolvedFace; }
    double ascent() const { return _ascent; }
    double descent() const { return _descent; }
    double leading() const { return _leading; }
    // The height of the face's bounding box (all its glyphs) at this size.
    double boundingBoxHeight() const { return _boundingBoxHeight; }

    const PangoFontDescription* pangoDescription() const { return _description; }

    bool isEqual(const Object& other) const override;
    std::string description() const override;

    // The context every text layout of the process is made in.
    static PangoContext* sharedPangoContext();
    // The same with font smoothing (GraphicsContext::setShouldSmoothFonts), for drawing only.
    static PangoContext* smoothedPangoContext();
    // Where the alias file lives: $VIMMERA_RESOURCES/fonts/fonts.conf, else the build's copy of the resources.
    static std::string aliasFilePath();

private:
    Font(std::string name, double pointSize, PangoFontDescription* description);
    ~Font() override;
    // Whether fontconfig answers the family with a face of its own rather than a fallback.
    static bool faceExists(const std::string& family);
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    std::string _name;
    double _pointSize;
    PangoFontDescription* _description;
    std::string _resolvedFace;
    double _ascent = 0, _descent = 0, _leading = 0, _boundingBoxHeight = 0;
};

}  // namespace pf
