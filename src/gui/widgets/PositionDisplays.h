#pragma once

#include <QString>
#include <QWidget>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The left column above the track headers: the current markers (text,
// "%d bpm", "%d/4") in the three marker lanes and the song position as SMPTE
// time and as bar | beat | sixteenth in the two ruler rows. Placed by the
// main window at (0, 0); its width follows the name column (x 0 .. C - 2).
class PositionDisplays final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 74;  // down to the bar ruler's bottom

    explicit PositionDisplays(const Project& project, QWidget* parent = nullptr);

    // After nameColumnWidth changed.
    void followColumnWidth();

    // The song position moved: the two position rows are redrawn when their
    // texts changed, and nothing else.
    void refreshPosition();
    // The current markers changed (edit position, marker edits, a load).
    void refreshMarkers();

    // What the rows show now.
    const QString& timeText() const { return time_; }
    const QString& barText() const { return bar_; }
    const QString& markerText() const { return markerText_; }
    const QString& tempoText() const { return tempo_; }
    const QString& signatureText() const { return signature_; }

    // The rows' boxes in the widget (the marker lanes 0..2, the time and
    // bar rows), as wide as the column.
    QRect markerLane(int lane) const;
    QRect timeRow() const;
    QRect barRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int right() const;  // the column's last pixel

    const Project& project_;
    QString time_;
    QString bar_;
    QString markerText_;
    QString tempo_;
    QString signature_;
};

}  // namespace trelvo::gui
