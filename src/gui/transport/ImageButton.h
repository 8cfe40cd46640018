#pragma once

#include <optional>

#include <QAbstractButton>

#include "gui/draw/ImageLibrary.h"

namespace trelvo::gui {

// A transport button drawn only by its images, without a bevel: the normal
// image, the pressed ("_S") one while held down or switched on, and an
// active image while `setActive` holds (Play and Rec while running). With an
// image missing it draws the bar's background and still works.
class ImageButton final : public QAbstractButton {
    Q_OBJECT

public:
    ImageButton(const ImageLibrary& images, ButtonImage image, QWidget* parent);

    void setActiveImage(ButtonImage image) { activeImage_ = image; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    // What it shows now.
    const QImage& currentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ImageLibrary& images_;
    ButtonImage image_;
    std::optional<ButtonImage> activeImage_;
    bool active_ = false;
};

}  // namespace trelvo::gui
