#pragma once

// What a media shelf asks of its cells when it turns them in its coverflow.
class GXMediaShelfViewCell {
public:
    virtual void hideTextLayers() = 0;
    virtual void setImageEdgeAntialiasingEnabled(bool enabled) = 0;
    virtual void setLayerFlatState(bool flat) = 0;

protected:
    ~GXMediaShelfViewCell() = default;
};
