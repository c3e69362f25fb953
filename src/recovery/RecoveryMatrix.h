#pragma once

#include "recovery/GaloisField.h"

#include <QtGlobal>
#include <optional>
#include <vector>

// A square matrix over the field, row by row.
using FieldMatrix = std::vector<std::vector<GaloisField::Word>>;

// The matrix whose row j and column k is the constant of the k-th lost slice raised to the j-th
// recovery slice's exponent: what the recovery slices hold of the lost slices.
FieldMatrix LostSliceMatrix(const GaloisField& field,
                            const std::vector<GaloisField::Word>& lostConstants,
                            const std::vector<quint32>& exponents);

// Which of `exponents`, taken in their order, give rows of the lost slices' matrix that are
// independent of the rows taken before them, up to as many as there are lost slices: that many
// whenever any choice among the exponents can rebuild the lost slices.
std::vector<std::size_t> IndependentRows(const GaloisField& field,
                                         const std::vector<GaloisField::Word>& lostConstants,
                                         const std::vector<quint32>& exponents);

// The inverse of `matrix`, by Gauss-Jordan elimination in the field; nothing when it is singular.
std::optional<FieldMatrix> Inverted(const GaloisField& field, FieldMatrix matrix);
