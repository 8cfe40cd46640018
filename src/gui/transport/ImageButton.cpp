/*
 * Paints a transport button from library images. setActive() only stores a flag and asks for a
 * repaint; paintEvent() asks currentImage() anew each time, so the pressed, checked and active
 * states are weighed in one place.
 */
#include "gui/transport/ImageButton.h"

#include <QPainter>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

ImageButton::ImageButton(const ImageLibrary& images, ButtonImage image, QWidget* parent)
    : QAbstractButton(parent), images_(images), image_(image) {
    // The keys belong to the main window, not to the buttons.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(ImageLibrary::name(image).mid(7));  // "Button_Play" -> "Play"
}

void ImageButton::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

const QImage& ImageButton::currentImage() const {
    // The active image wins over the pressed one. An active button with no active image set falls
    // through to its normal or pressed image.
    if (active_ && activeImage_) return images_.button(*activeImage_);
    return images_.button(image_, isDown() || isChecked());
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    fillRect(painter, PenTable::kBackground, 0, 0, width() - 1, height() - 1);
    const QImage& image = currentImage();
    drawImagePart(painter, image, 0, 0, 0, 0, image.width(), image.height());
}

}  // namespace trelvo::gui
