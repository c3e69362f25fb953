#pragma once

#include <QByteArray>
#include <QLineEdit>

// A field for a file or folder path, which the system knows by its bytes. It shows the path as
// text, each byte that is not UTF-8 as U+FFFD, and gives back the exact bytes as long as that
// text stands; once the text is changed, the text is the path.
class PathEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    void setPath(const QByteArray& path);
    QByteArray path() const;

private:
    QByteArray bytes;
    QString shown;
};
