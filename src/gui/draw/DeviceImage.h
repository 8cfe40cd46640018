#pragma once

#include <QImage>
#include <QSize>
#include <cmath>

namespace trelvo::gui {

// Caches and pictures the views paint into are made at the screen's device
// pixel ratio and drawn at logical coordinates, so that a 2x screen gets
// lines and text at its own resolution, not a 1x picture scaled up.

// An image of `logical` size at `ratio` device pixels per logical pixel.
inline QImage makeDeviceImage(QSize logical, qreal ratio, QImage::Format format) {
    const qreal r = ratio > 0 ? ratio : 1.0;
    QImage image(static_cast<int>(std::ceil(logical.width() * r)),
                 static_cast<int>(std::ceil(logical.height() * r)), format);
    image.setDevicePixelRatio(r);
    return image;
}

// The logical size an image covers.
inline QSize logicalSize(const QImage& image) {
    const qreal r = image.devicePixelRatio();
    return {static_cast<int>(std::lround(image.width() / r)), static_cast<int>(std::lround(image.height() / r))};
}

// Whether a cache made earlier still fits: same logical size and ratio.
inline bool fitsDevice(const QImage& image, QSize logical, qreal ratio) {
    return !image.isNull() && image.devicePixelRatio() == ratio && logicalSize(image) == logical;
}

// Logical pixels onto an image's device pixels, for code that writes pixels
// itself: logical pixel x covers device columns first(x) .. end(x) - 1. At
// ratio 1 both are the identity; at 1.5 pixels alternate between one and two
// device pixels, so that adjacent spans neither overlap nor leave gaps.
class DeviceGrid {
public:
    explicit DeviceGrid(const QImage& image)
        : ratio_(image.devicePixelRatio()), logical_(logicalSize(image)), device_(image.size()) {}

    int first(int logical) const {
        return ratio_ == 1.0 ? logical : static_cast<int>(std::floor(logical * ratio_));
    }
    int end(int logical) const { return first(logical + 1); }

    qreal ratio() const { return ratio_; }
    int logicalWidth() const { return logical_.width(); }
    int logicalHeight() const { return logical_.height(); }
    int deviceWidth() const { return device_.width(); }
    int deviceHeight() const { return device_.height(); }

private:
    qreal ratio_;
    QSize logical_;
    QSize device_;
};

}  // namespace trelvo::gui
