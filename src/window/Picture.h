#pragma once

#include <QPixmap>
#include <QString>

// The picture at `path` (a resource) drawn for a screen of `pixelRatio` device pixels per point,
// at the size of its 1× file. On a screen denser than 1× it is drawn from the @2x file beside it,
// so that it stays sharp.
QPixmap Picture(const QString& path, qreal pixelRatio);
