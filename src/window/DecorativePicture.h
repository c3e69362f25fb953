#pragma once

#include <QLabel>

// A picture that only decorates: screen readers pass over it as blank space, not as an image
// without a name.
class DecorativePicture : public QLabel {
    Q_OBJECT
public:
    explicit DecorativePicture(QWidget* parent = nullptr);
};
