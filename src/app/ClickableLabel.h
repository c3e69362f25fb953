#pragma once

#include <QLabel>

// A label that reports a click with the left button, for the banner's links and the web address.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
