#include "PieceNames.h"

namespace {
// On Linux "/" is the only delimiter; a Windows build would add "\\" and ":" here.
qsizetype LastDelimiter(const QString& path) {
    return path.lastIndexOf(QLatin1Char('/'));
}
} // namespace

QString FileNamePart(const QString& path) {
    return path.mid(LastDelimiter(path) + 1);
}

QString FolderPart(const QString& path) {
    return path.left(LastDelimiter(path) + 1);
}

QString PieceFileName(const QString& destFolder, const QString& sourceFile, qint64 n) {
    return destFolder + FileNamePart(sourceFile) + QStringLiteral(".00") + QString::number(n);
}

QString PiecePrefix(const QString& piecePath) {
    return piecePath.chopped(piecePath.isEmpty() ? 0 : 1);
}

QString JoinedFileName(const QString& destFolder, const QString& piecePath) {
    const QString name = FileNamePart(piecePath);
    return destFolder + (name.size() < 4 ? name : name.chopped(4));
}
