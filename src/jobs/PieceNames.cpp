#include "jobs/PieceNames.h"

#include "base/FolderNames.h"

#include <algorithm>
#include <optional>

namespace {

const QByteArray PieceMark = ".00";
// The characters that a piece number of one digit adds to the joined name: ".001".
constexpr qsizetype FirstSuffixLength = 4;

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

// Where a piece's number starts in `name`, and the number, when `name` ends in ".00" and a number
// written without leading zeros: "x.0010" → 4 and 10.
struct PieceSuffix {
    qsizetype start;
    qint64 number;
};
std::optional<PieceSuffix> FindPieceSuffix(const QByteArray& name) {
    const qsizetype mark = name.lastIndexOf(PieceMark);
    if (mark < 0)
        return std::nullopt;
    const qsizetype start = mark + PieceMark.size();
    const auto number = PlainNumber(QByteArrayView(name).sliced(start));
    if (!number)
        return std::nullopt;
    return PieceSuffix{start, *number};
}

// How many bytes of `name` precede the piece number, when it names a piece from the tenth on:
// "x.0010" → 4. Pieces 1 to 9 keep the one-character rule, which gives the same prefix.
std::optional<qsizetype> TenthOnPrefixLength(const QByteArray& name) {
    const auto suffix = FindPieceSuffix(name);
    if (!suffix || suffix->number < 10)
        return std::nullopt;
    return suffix->start;
}

} // namespace

PieceSet PieceSet::FromSource(const QByteArray& destFolder, const QByteArray& sourceFile) {
    const QByteArray name = FileNamePart(sourceFile);
    return PieceSet(destFolder + name + PieceMark, name);
}

PieceSet PieceSet::FromPiece(const QByteArray& piecePath) {
    const QByteArray name = FileNamePart(piecePath);
    if (const auto length = TenthOnPrefixLength(name))
        return PieceSet(FolderPart(piecePath) + name.left(*length),
                        name.left(*length - PieceMark.size()));
    const QByteArray joinedName =
        name.size() < FirstSuffixLength ? name : name.chopped(FirstSuffixLength);
    return PieceSet(piecePath.chopped(piecePath.isEmpty() ? 0 : 1), joinedName);
}

QByteArray PieceSet::PieceName(qint64 k) const {
    return prefix + QByteArray::number(k);
}

QByteArray PieceSet::JoinedFileName(const QByteArray& destFolder) const {
    return destFolder + joinedName;
}

QByteArray PieceSet::ChecksumFileName() const {
    return FolderPart(prefix) + joinedName + ".md5";
}

QByteArray PieceSet::RecoveryIndexName() const {
    return FolderPart(prefix) + joinedName + ".par2";
}

std::optional<qint64> PieceSet::NumberOf(QByteArrayView name) const {
    const QByteArray stem = FileNamePart(prefix);
    return name.startsWith(stem) ? PlainNumber(name.sliced(stem.size())) : std::nullopt;
}

std::vector<qint64> PieceSet::ExistingNumbers(int* listingError) const {
    std::vector<qint64> numbers;
    const int error = ListFolder(FolderPart(prefix), [&](QByteArrayView name) {
        if (const auto number = NumberOf(name))
            numbers.push_back(*number);
    });
    if (error != 0 && listingError != nullptr)
        *listingError = error;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool IsPieceName(const QByteArray& path) {
    // A piece's name begins with the name of the file that was split.
    const auto suffix = FindPieceSuffix(FileNamePart(path));
    return suffix && suffix->start > PieceMark.size();
}

QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n) {
    return PieceSet::FromSource(destFolder, sourceFile).PieceName(n);
}

QByteArray PiecePrefix(const QByteArray& piecePath) {
    return PieceSet::FromPiece(piecePath).Prefix();
}

QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath) {
    return PieceSet::FromPiece(piecePath).JoinedFileName(destFolder);
}

bool InPieceOrder(const QByteArray& a, const QByteArray& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}
