#include "window/Picture.h"

QPixmap Picture(const QString& path, qreal pixelRatio) {
    QPixmap picture(path);
    if (pixelRatio <= 1)
        return picture;
    // Screens between 1× and 2× (125 %, 150 %) get the @2x file scaled down smoothly: sharper
    // than the 1× file scaled up, and one pixel of the picture to each pixel of the screen.
    const QSize pixels = (QSizeF(picture.size()) * pixelRatio).toSize();
    QString twice = path;
    twice.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
    picture = QPixmap(twice).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(pixelRatio);
    return picture;
}
