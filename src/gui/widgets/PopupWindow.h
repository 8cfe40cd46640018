#pragma once

#include <functional>

#include <QWidget>

namespace trelvo::gui {

// The frame shared by the small borderless popups that edit a value in
// place: opened at the mouse position and kept on the screen, a bevelled
// border, and one way out. Return (or the popup's own commit gesture) and
// leaving the popup (a click elsewhere, another window activated) keep the
// edit; Escape throws it away. `closed` comes exactly once.
class PopupWindow : public QWidget {
    Q_OBJECT

public:
    enum class Outcome { Open, Committed, Cancelled };

    Outcome outcome() const { return outcome_; }

    // Shows the popup with its top-left corner at the point (screen
    // coordinates), moved in where it would leave the screen, with the
    // keyboard in its editor.
    void popUp(QPoint globalPosition);

    // Shows a popup made with new and without a parent; `committed` runs
    // when it is committed (with the popup still there to read), and the
    // popup deletes itself once it has closed. Returns at once.
    static void open(PopupWindow* popup, QPoint globalPosition, std::function<void()> committed);

    void commit();
    void cancel();

Q_SIGNALS:
    void closed();

protected:
    PopupWindow(QSize size, QWidget* parent);

    // Return and Escape reach the popup even when its editor would take them.
    void watchKeys(QWidget* editor);
    // The editor that gets the keyboard when the popup opens.
    void setEditor(QWidget* editor) { editor_ = editor; }
    // The value is taken from the editors here, before `closed`.
    virtual void takeValue() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void finish(Outcome outcome);

    Outcome outcome_ = Outcome::Open;
    QWidget* editor_ = nullptr;
};

}  // namespace trelvo::gui
