#include "jobs/PieceNames.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <optional>

namespace {

const QByteArray PieceMark = ".00";

// The number that `digits` writes without leading zeros; nothing for any other text.
std::optional<qint64> PlainNumber(QByteArrayView digits) {
    if (digits.isEmpty() || digits.front() == '0')
        return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool fits = false;
    const qint64 number = digits.toByteArray().toLongLong(&fits);
    return fits ? std::optional(number) : std::nullopt;
}

// How many bytes of `name` precede the piece number, when it names a piece from the tenth on:
// "x.0010" → 4. Pieces 1 to 9 keep the one-character rule, which gives the same prefix.
std::optional<qsizetype> TenthOnPrefixLength(const QByteArray& name) {
    const qsizetype mark = name.lastIndexOf(PieceMark);
    if (mark < 0)
        return std::nullopt;
    const qsizetype start = mark + PieceMark.size();
    const auto number = PlainNumber(QByteArrayView(name).sliced(start));
    if (!number || *number < 10)
        return std::nullopt;
    return start;
}

} // namespace

QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n) {
    return destFolder + FileNamePart(sourceFile) + PieceMark + QByteArray::number(n);
}

QByteArray PiecePrefix(const QByteArray& piecePath) {
    const QByteArray name = FileNamePart(piecePath);
    if (const auto length = TenthOnPrefixLength(name))
        return FolderPart(piecePath) + name.left(*length);
    return piecePath.chopped(piecePath.isEmpty() ? 0 : 1);
}

QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath) {
    QByteArray name = FileNamePart(piecePath);
    if (const auto length = TenthOnPrefixLength(name))
        name = name.left(*length) + '1';
    return destFolder + (name.size() < 4 ? name : name.chopped(4));
}

QByteArray PieceName(const QByteArray& prefix, qint64 k) {
    return prefix + QByteArray::number(k);
}

std::vector<qint64> ExistingPieceNumbers(const QByteArray& prefix) {
    const QByteArray folder = FolderPart(prefix);
    const QByteArray stem = FileNamePart(prefix);
    std::vector<qint64> numbers;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(folder.isEmpty() ? "." : folder.constData()), ::closedir);
    if (!listing)
        return numbers;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArrayView name(entry->d_name);
        if (!name.startsWith(stem))
            continue;
        if (const auto number = PlainNumber(name.sliced(stem.size())))
            numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
