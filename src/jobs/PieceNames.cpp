#include "PieceNames.h"

QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n) {
    return destFolder + FileNamePart(sourceFile) + ".00" + QByteArray::number(n);
}

QByteArray PiecePrefix(const QByteArray& piecePath) {
    return piecePath.chopped(piecePath.isEmpty() ? 0 : 1);
}

QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath) {
    const QByteArray name = FileNamePart(piecePath);
    return destFolder + (name.size() < 4 ? name : name.chopped(4));
}
