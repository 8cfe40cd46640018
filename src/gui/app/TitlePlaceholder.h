#pragma once

#include <QWidget>

namespace trelvo::gui {

// A borderless box where the title picture goes, shown at start-up and for
// About; the drawing layer's title window takes its place. For About it
// closes on a click or when it loses activation.
class TitlePlaceholder final : public QWidget {
    Q_OBJECT
public:
    explicit TitlePlaceholder(bool closeOnClick, QWidget* parent = nullptr);

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool closeOnClick_;
};

}  // namespace trelvo::gui
