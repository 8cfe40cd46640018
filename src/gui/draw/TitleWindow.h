#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

namespace trelvo {
class ProgramPaths;
}

namespace trelvo::gui {

// The title picture in a borderless window of exactly its size, centred on
// the screen. At start-up it shows while the program initialises and the
// shell closes it; as the About box it also carries the program's name and
// version and closes itself at a click or when it loses activation.
class TitleWindow : public QWidget {
    Q_OBJECT

public:
    enum class Mode { StartUp, About };

    TitleWindow(QImage picture, Mode mode, QWidget* parent = nullptr);

    // None when the title picture cannot be loaded: the program starts
    // without a title window.
    static std::unique_ptr<TitleWindow> open(const ProgramPaths& paths);

    Mode mode() const { return mode_; }

    // Centred on the screen of the given widget (or the primary screen).
    void centreOn(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage picture_;
    Mode mode_;
};

// The About box when there is no title picture to draw the lines on.
inline constexpr int kBareAboutWidth = 320;
inline constexpr int kBareAboutHeight = 56;

// "Version 0.1 (for Linux)": the program's version and this platform.
QString aboutVersionLine();

}  // namespace trelvo::gui
