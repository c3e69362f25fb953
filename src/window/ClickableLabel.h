#pragma once

#include <QLabel>

// A link for the banner's pictures and the web address: a click with the left button, or Enter or
// Space while it has the focus, reports `clicked`. Screen readers see a link named by its
// accessible name, or else by its text, with a press action.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
