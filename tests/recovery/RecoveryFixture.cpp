/*
 * Lays out sets of pieces in a folder, spoils single pieces and reads a folder back, so that tests
 * can compare its files before and after a repair. The names of the pieces come from one function,
 * which the writer uses too.
 */
#include "recovery/RecoveryFixture.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

namespace RecoveryFixture {

QStringList PieceNames(int count) {
    QStringList names;
    // Counts from 1 and pads to three digits: 1 gives 001, while 1000 keeps its four.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("set.bin.%1").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

std::vector<QByteArray> WritePieces(const QString& folder, const QList<qint64>& sizes) {
    std::vector<QByteArray> paths;
    const QStringList names = PieceNames(int(sizes.size()));
    for (int i = 0; i < sizes.size(); ++i) {
        const QString path = folder + "/" + names[i];
        // The piece's number seeds its pattern, so that pieces of equal size still differ.
        TestFiles::Write(path, TestFiles::Pattern(sizes[i], quint32(i + 1)));
        paths.push_back(QFile::encodeName(path));
    }
    return paths;
}

QByteArray IndexIn(const QString& folder) {
    return QFile::encodeName(folder + "/set.bin.par2");
}

bool Spoil(const QByteArray& path, const QString& how) {
    const QString name = QFile::decodeName(path);
    if (how == "deleted")
        return QFile::remove(name);
    QByteArray bytes = TestFiles::Read(name);
    if (how == "flipped") {
        // Inverting a byte always changes it. A piece of 100 bytes changes at 50, 51 and 52; the
        // piece must have at least 5 bytes.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 3; ++i)
            bytes[i] = char(~bytes[i]);
    } else if (how == "cut short") {
        // Of 100 bytes 34 go and 66 stay; the added 1 makes even a piece of one or two bytes
        // shorter.
        bytes.chop(bytes.size() / 3 + 1);
    } else {
        return false;
    }
    TestFiles::Write(name, bytes);
    // True only if the running test has no failure so far, one from before this call included.
    return !QTest::currentTestFailed();
}

QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, TestFiles::Read(dir.filePath(name)));
    return files;
}

bool HavePar2() {
    return !QStandardPaths::findExecutable("par2").isEmpty();
}

ChildProcess::Result RunPar2(const QStringList& arguments, const QString& folder) {
    return ChildProcess::Run("par2", arguments, folder);
}

} // namespace RecoveryFixture
