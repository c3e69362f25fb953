#include "recovery/RecoveryMatrix.h"

#include <algorithm>
#include <utility>

FieldMatrix LostSliceMatrix(const GaloisField& field,
                            const std::vector<GaloisField::Word>& lostConstants,
                            const std::vector<quint32>& exponents) {
    FieldMatrix matrix(exponents.size(), std::vector<GaloisField::Word>(lostConstants.size()));
    for (std::size_t j = 0; j < exponents.size(); ++j)
        for (std::size_t k = 0; k < lostConstants.size(); ++k)
            matrix[j][k] = field.Power(lostConstants[k], exponents[j]);
    return matrix;
}

std::vector<std::size_t> IndependentRows(const GaloisField& field,
                                         const std::vector<GaloisField::Word>& lostConstants,
                                         const std::vector<quint32>& exponents) {
    // The rows taken, each reduced against those before it and scaled to 1 at its pivot, the
    // first column where it is not 0: a row reduced against them all in turn is 0 at every
    // pivot, and is 0 everywhere exactly when it depends on them.
    struct Reduced {
        std::vector<GaloisField::Word> row;
        std::size_t pivot = 0;
    };
    std::vector<Reduced> taken;
    std::vector<std::size_t> rows;
    for (std::size_t j = 0; j < exponents.size() && rows.size() < lostConstants.size(); ++j) {
        std::vector<GaloisField::Word> row =
            LostSliceMatrix(field, lostConstants, {exponents[j]})[0];
        for (const Reduced& before : taken) {
            const GaloisField::Word factor = row[before.pivot];
            for (std::size_t k = 0; factor != 0 && k < row.size(); ++k)
                row[k] ^= field.Multiply(factor, before.row[k]);
        }
        const auto pivot =
            std::find_if(row.begin(), row.end(), [](GaloisField::Word word) { return word != 0; });
        if (pivot == row.end())
            continue;
        const auto column = std::size_t(pivot - row.begin());
        const GaloisField::Word scale = field.Divide(1, *pivot);
        for (GaloisField::Word& word : row)
            word = field.Multiply(word, scale);
        taken.push_back({std::move(row), column});
        rows.push_back(j);
    }
    return rows;
}

std::optional<FieldMatrix> Inverted(const GaloisField& field, FieldMatrix matrix) {
    const std::size_t size = matrix.size();
    FieldMatrix inverse(size, std::vector<GaloisField::Word>(size, 0));
    for (std::size_t i = 0; i < size; ++i)
        inverse[i][i] = 1;
    for (std::size_t column = 0; column < size; ++column) {
        std::size_t pivot = column;
        while (pivot < size && matrix[pivot][column] == 0)
            ++pivot;
        if (pivot == size)
            return std::nullopt;
        std::swap(matrix[pivot], matrix[column]);
        std::swap(inverse[pivot], inverse[column]);
        // Scale the pivot's row to 1 in its column, then clear that column in every other row;
        // addition and subtraction in the field are both exclusive or.
        const GaloisField::Word scale = field.Divide(1, matrix[column][column]);
        for (std::size_t k = 0; k < size; ++k) {
            matrix[column][k] = field.Multiply(matrix[column][k], scale);
            inverse[column][k] = field.Multiply(inverse[column][k], scale);
        }
        for (std::size_t row = 0; row < size; ++row) {
            const GaloisField::Word factor = matrix[row][column];
            if (row == column || factor == 0)
                continue;
            for (std::size_t k = 0; k < size; ++k) {
                matrix[row][k] ^= field.Multiply(factor, matrix[column][k]);
                inverse[row][k] ^= field.Multiply(factor, inverse[column][k]);
            }
        }
    }
    return inverse;
}
