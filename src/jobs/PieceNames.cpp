#include "PieceNames.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <optional>

namespace {

const QString PieceMark = QStringLiteral(".00");

// The number that `digits` writes without leading zeros; nothing for any other text.
std::optional<qint64> PlainNumber(QStringView digits) {
    if (digits.isEmpty() || digits.front() == u'0')
        return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool fits = false;
    const qint64 number = digits.toLongLong(&fits);
    return fits ? std::optional(number) : std::nullopt;
}

// How many characters of `name` precede the piece number, when it names a piece from the tenth
// on: "x.0010" → 4. Pieces 1 to 9 keep the one-character rule, which gives the same prefix.
std::optional<qsizetype> TenthOnPrefixLength(const QString& name) {
    const qsizetype mark = name.lastIndexOf(PieceMark);
    if (mark < 0)
        return std::nullopt;
    const qsizetype start = mark + PieceMark.size();
    const auto number = PlainNumber(QStringView(name).sliced(start));
    if (!number || *number < 10)
        return std::nullopt;
    return start;
}

} // namespace

QString PieceFileName(const QString& destFolder, const QString& sourceFile, qint64 n) {
    return destFolder + FileNamePart(sourceFile) + PieceMark + QString::number(n);
}

QString PiecePrefix(const QString& piecePath) {
    const QString name = FileNamePart(piecePath);
    if (const auto length = TenthOnPrefixLength(name))
        return FolderPart(piecePath) + name.left(*length);
    return piecePath.chopped(piecePath.isEmpty() ? 0 : 1);
}

QString JoinedFileName(const QString& destFolder, const QString& piecePath) {
    QString name = FileNamePart(piecePath);
    if (const auto length = TenthOnPrefixLength(name))
        name = name.left(*length) + QLatin1Char('1');
    return destFolder + (name.size() < 4 ? name : name.chopped(4));
}

QString PieceName(const QString& prefix, qint64 k) {
    return prefix + QString::number(k);
}

std::vector<qint64> ExistingPieceNumbers(const QString& prefix) {
    const QString folder = FolderPart(prefix);
    const QString stem = FileNamePart(prefix);
    std::vector<qint64> numbers;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(folder.isEmpty() ? "." : QFile::encodeName(folder).constData()), ::closedir);
    if (!listing)
        return numbers;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!name.startsWith(stem))
            continue;
        if (const auto number = PlainNumber(QStringView(name).sliced(stem.size())))
            numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
