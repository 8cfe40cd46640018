/*
 * Keeps one CompressorSettings in step with three sliders and draws the curve computed from it. A
 * slider movement writes into settings_ at once, so there is nothing left to take over on a
 * commit, and Okay and Cancel differ only in the outcome they set. The index of a slider in
 * sliders_ doubles as its CompressorSlider value, so the order of compressorSliders() has to agree
 * with that enum.
 */
#include "gui/widgets/CompressorPopup.h"

#include <QHideEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int valueOf(const CompressorSettings& settings, int index) {
    switch (static_cast<CompressorSlider>(index)) {
        case CompressorSlider::Threshold: return settings.threshold;
        case CompressorSlider::Compression: return settings.compression;
        case CompressorSlider::Gain: return settings.gain;
    }
    return 0;
}

}  // namespace

CompressorWindow::CompressorWindow(CompressorSettings settings, QWidget* parent)
    : PopupWindow(QSize(kCompressorPopupWidth, kCompressorPopupHeight), parent), settings_(settings) {
    setAccessibleName(QStringLiteral("Compressor popup"));
    const auto controls = compressorSliders();
    for (int i = 0; i < 3; ++i) {
        const SliderControl& c = controls[static_cast<std::size_t>(i)];
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setGeometry(c.left, c.top, c.width, c.height);
        slider->setRange(c.minimum, c.maximum);
        slider->setValue(valueOf(settings_, i));
        slider->setAccessibleName(qText(c.label));
        // Connected after setRange and setValue, so opening the popup writes nothing into
        // settings_. A setting outside the slider's range shows at the nearest end but stays as it
        // was until the slider moves.
        connect(slider, &QSlider::valueChanged, this, [this, i](int value) {
            setCompressorSlider(settings_, static_cast<CompressorSlider>(i), value);
            update(QRect(kPreviewLeft - 1, kPreviewTop - 1, kPreviewSize + 2, kPreviewSize + 2));
        });
        sliders_[static_cast<std::size_t>(i)] = slider;
    }
    const ButtonControl okay = compressorOkayButton();
    okay_ = new QPushButton(qText(okay.label), this);
    okay_->setGeometry(okay.left, okay.top, okay.width, okay.height);
    connect(okay_, &QPushButton::clicked, this, &PopupWindow::commit);
    const ButtonControl cancel = compressorCancelButton();
    cancel_ = new QPushButton(qText(cancel.label), this);
    cancel_->setGeometry(cancel.left, cancel.top, cancel.width, cancel.height);
    connect(cancel_, &QPushButton::clicked, this, &PopupWindow::cancel);
    setEditor(sliders_[0]);
    for (QSlider* slider : sliders_) watchKeys(slider);
}

void CompressorWindow::paintEvent(QPaintEvent* event) {
    PopupWindow::paintEvent(event);
    QPainter painter(this);
    prepareGuiPainter(painter);
    const auto labels = compressorSliders();
    for (const SliderControl& c : labels)
        drawText(painter, pens::kBlack, c.labelLeft, c.labelTop, qText(c.label), width() - 2);
    sunkenBox(painter, pens::kBlack, 0, kPreviewLeft - 1, kPreviewTop - 1, kPreviewLeft + kPreviewSize,
              kPreviewTop + kPreviewSize);
    const auto curve = compressorPreview(settings_);
    for (int i = 0; i < kPreviewSize; ++i) {
        const int level = curve[static_cast<std::size_t>(i)];
        // One column for each entry of the curve, filled upwards from the bottom row with both
        // ends included: level 0 still paints one pixel, level 10 paints eleven.
        fillRect(painter, pens::kGreen, kPreviewLeft + i, kPreviewBottom - level, kPreviewLeft + i, kPreviewBottom);
    }
    // The diagonal comes last, otherwise the green columns would cover it.
    line(painter, pens::kWhite, kPreviewLeft, kPreviewBottom, kPreviewLeft + kPreviewSize - 1, kPreviewTop);
}

// Leaving the popup is not Okay.
void CompressorWindow::hideEvent(QHideEvent* event) {
    // This has to come before the base class, whose hideEvent commits a popup that is still open.
    // Once the outcome is Cancelled, the base class finds nothing left to finish.
    if (outcome() == Outcome::Open) cancel();
    PopupWindow::hideEvent(event);
}

}  // namespace trelvo::gui
