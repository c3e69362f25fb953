#include "recovery/GaloisField.h"

#include <bit>
#include <stdexcept>

// The field works on the processor's own 16-bit words, which the format stores little-endian.
static_assert(std::endian::native == std::endian::little,
              "recovery data is little-endian; a big-endian build must swap the words");

GaloisField::GaloisField() {
    if (gf_init_hard(&field, 16, GF_MULT_DEFAULT, GF_REGION_DEFAULT, GF_DIVIDE_DEFAULT, Generator,
                     0, 0, nullptr, nullptr) == 0)
        throw std::runtime_error("gf-complete cannot set up GF(2^16)");
}

GaloisField::~GaloisField() {
    gf_free(&field, 1);
}

GaloisField::Word GaloisField::Multiply(Word a, Word b) const {
    return Word(field.multiply.w32(&field, a, b));
}

GaloisField::Word GaloisField::Divide(Word a, Word b) const {
    return Word(field.divide.w32(&field, a, b));
}

GaloisField::Word GaloisField::Power(Word base, std::uint32_t exponent) const {
    Word result = 1;
    for (; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0)
            result = Multiply(result, base);
        base = Multiply(base, base);
    }
    return result;
}

std::vector<GaloisField::Word> GaloisField::InputConstants(int count) const {
    // Every exponent that shares no factor with 65535 = 3 × 5 × 17 × 257 gives a generator of
    // the field's multiplicative group; the others give constants that could make the code's
    // matrix singular.
    std::vector<Word> constants;
    constants.reserve(std::size_t(count));
    Word power = 1;
    for (std::uint32_t exponent = 1; int(constants.size()) < count; ++exponent) {
        power = Multiply(power, 2);
        if (exponent % 3 != 0 && exponent % 5 != 0 && exponent % 17 != 0 && exponent % 257 != 0)
            constants.push_back(power);
    }
    return constants;
}

void GaloisField::MultiplyAdd(const void* from, void* to, Word factor, int bytes) const {
    field.multiply_region.w32(&field, const_cast<void*>(from), to, factor, bytes, 1);
}
