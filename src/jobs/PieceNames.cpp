#include "PieceNames.h"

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
