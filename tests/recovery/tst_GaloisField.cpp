#include "recovery/GaloisField.h"
#include "recovery/RecoveryMatrix.h"
#include "recovery/SliceWindows.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <cstring>
#include <set>

class TestGaloisField : public QObject {
    Q_OBJECT
private slots:
    // x^16 reduced by the generator x^16 + x^12 + x^3 + x + 1 is x^12 + x^3 + x + 1.
    void reducesByTheFormatsGenerator() {
        const GaloisField field;
        QCOMPARE(field.Multiply(0x8000, 2), GaloisField::Word(0x100B));
        QCOMPARE(field.Power(2, 16), GaloisField::Word(0x100B));
        QCOMPARE(field.Power(2, 65535), GaloisField::Word(1));
    }

    // The first constants that the format lists, in its order.
    void inputConstantsAreTheFormatsOwn() {
        const GaloisField field;
        const std::vector<GaloisField::Word> expected{2,    4,     16,   128,   256,  2048,
                                                      8192, 16384, 4107, 32856, 17132};
        QCOMPARE(field.InputConstants(int(expected.size())), expected);
    }

    // Every one of the 32768 constants is distinct and of order 65535: no power below that
    // gives 1 again, so that no recovery matrix is made singular by a constant's short cycle.
    void everyInputConstantHasFullOrder() {
        const GaloisField field;
        const std::vector<GaloisField::Word> constants =
            field.InputConstants(GaloisField::ConstantCount);
        QCOMPARE(int(constants.size()), GaloisField::ConstantCount);
        QCOMPARE(int(std::set<GaloisField::Word>(constants.begin(), constants.end()).size()),
                 GaloisField::ConstantCount);
        for (GaloisField::Word constant : constants) {
            QCOMPARE(field.Power(constant, 65535), GaloisField::Word(1));
            for (std::uint32_t prime : {3u, 5u, 17u, 257u})
                QVERIFY2(field.Power(constant, 65535 / prime) != 1,
                         qPrintable(QString::number(constant)));
        }
    }

    void divisionUndoesMultiplication_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("one") << 1 << 0x1234;
        QTest::newRow("high bits") << 0xFFFF << 0x8001;
        QTest::newRow("constants") << 4107 << 32856;
        QTest::newRow("zero") << 0 << 77;
    }
    void divisionUndoesMultiplication() {
        QFETCH(int, a);
        QFETCH(int, b);
        const GaloisField field;
        const auto product = field.Multiply(GaloisField::Word(a), GaloisField::Word(b));
        QCOMPARE(field.Divide(product, GaloisField::Word(b)), GaloisField::Word(a));
        QCOMPARE(field.Multiply(GaloisField::Word(b), GaloisField::Word(a)), product);
    }

    // The vector code adds each little-endian word times the factor, as the scalar product
    // says, over whole and ragged lengths alike.
    void regionMultiplyAddsWordByWord_data() {
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("bytes");
        QTest::newRow("times one") << 1 << 4096;
        QTest::newRow("times zero") << 0 << 4096;
        QTest::newRow("times two") << 2 << 4096;
        QTest::newRow("high factor") << 0xF00D << 65536;
        QTest::newRow("ragged length") << 0x1234 << 4100;
        QTest::newRow("one word") << 0x4321 << 2;
    }
    void regionMultiplyAddsWordByWord() {
        QFETCH(int, factor);
        QFETCH(int, bytes);
        const GaloisField field;
        SliceWindows windows(2, bytes);
        const QByteArray from = TestFiles::Pattern(bytes, 7);
        const QByteArray to = TestFiles::Pattern(bytes, 8);
        std::memcpy(windows.Buffer(0), from.constData(), std::size_t(bytes));
        std::memcpy(windows.Buffer(1), to.constData(), std::size_t(bytes));
        field.MultiplyAdd(windows.Buffer(0), windows.Buffer(1), GaloisField::Word(factor), bytes);
        for (int i = 0; i < bytes; i += 2) {
            const auto word = [](const char* at) {
                return GaloisField::Word(quint8(at[0]) | quint8(at[1]) << 8);
            };
            const GaloisField::Word expected =
                word(to.constData() + i) ^
                field.Multiply(word(from.constData() + i), GaloisField::Word(factor));
            QCOMPARE(word(windows.Buffer(1) + i), expected);
        }
    }

    // The inverse of a lost slices' matrix undoes it; a matrix of two equal rows has none.
    void invertsTheLostSlicesMatrix() {
        const GaloisField field;
        const std::vector<GaloisField::Word> constants = field.InputConstants(40);
        const std::vector<GaloisField::Word> lost{constants[0], constants[7], constants[13],
                                                  constants[39]};
        const FieldMatrix matrix = LostSliceMatrix(field, lost, {0, 1, 5, 9});
        const std::optional<FieldMatrix> inverse = Inverted(field, matrix);
        QVERIFY(inverse);
        for (std::size_t row = 0; row < matrix.size(); ++row)
            for (std::size_t column = 0; column < matrix.size(); ++column) {
                GaloisField::Word sum = 0;
                for (std::size_t k = 0; k < matrix.size(); ++k)
                    sum ^= field.Multiply(matrix[row][k], (*inverse)[k][column]);
                QCOMPARE(sum, GaloisField::Word(row == column ? 1 : 0));
            }
        QVERIFY(!Inverted(field, LostSliceMatrix(field, lost, {0, 3, 3, 9})));
    }

    // Rows that depend on those taken before them are passed over. The constants 2^1 and 2^256
    // differ by a factor of order 257, so their rows at exponents 0 and 257 are equal up to a
    // factor; 1 and 258 are not.
    void independentRowsPassOverDependentOnes_data() {
        QTest::addColumn<std::vector<quint32>>("exponents");
        QTest::addColumn<std::vector<std::size_t>>("rows");
        QTest::newRow("the lowest")
            << std::vector<quint32>{0, 1, 2} << std::vector<std::size_t>{0, 1};
        QTest::newRow("one of order 257 apart")
            << std::vector<quint32>{0, 257, 258} << std::vector<std::size_t>{0, 2};
        QTest::newRow("a repeated one")
            << std::vector<quint32>{5, 5, 5, 9} << std::vector<std::size_t>{0, 3};
        QTest::newRow("too few independent")
            << std::vector<quint32>{1, 258, 515} << std::vector<std::size_t>{0};
    }
    void independentRowsPassOverDependentOnes() {
        QFETCH(std::vector<quint32>, exponents);
        QFETCH(std::vector<std::size_t>, rows);
        const GaloisField field;
        const std::vector<GaloisField::Word> lost{field.Power(2, 1), field.Power(2, 256)};
        QVERIFY(!Inverted(field, LostSliceMatrix(field, lost, {0, 257})));
        QCOMPARE(IndependentRows(field, lost, exponents), rows);
    }

    // A job's windows take no more than their budget, unless even the smallest windows exceed
    // it; each lies between the smallest window (or its slice, where smaller) and the largest,
    // is aligned, and is as large as those bounds let it be: one alignment step more would not
    // fit.
    void windowsAreAsLargeAsTheirBudgetAndBoundsAllow_data() {
        QTest::addColumn<int>("buffers");
        QTest::addColumn<qint64>("sliceSize");
        QTest::newRow("4 GiB slices, one recovery slice") << 2 << (qint64(4) << 30);
        QTest::newRow("4 GiB slices, ten recovery slices") << 11 << (qint64(4) << 30);
        QTest::newRow("small slices") << 3 << qint64(5004);
        QTest::newRow("thousands of recovery slices") << 20001 << (qint64(100) << 20);
        QTest::newRow("one buffer, a slice of one word") << 1 << qint64(4);
    }
    void windowsAreAsLargeAsTheirBudgetAndBoundsAllow() {
        QFETCH(int, buffers);
        QFETCH(qint64, sliceSize);
        const SliceWindows windows(buffers, sliceSize);
        const qint64 window = windows.WindowSize();
        const qint64 alignedSlice = (sliceSize + SliceWindows::Alignment - 1) /
                                    SliceWindows::Alignment * SliceWindows::Alignment;
        QVERIFY(window * buffers <=
                std::max(SliceWindows::WindowBudget, SliceWindows::MinimumWindow * buffers));
        QVERIFY(window <= std::min(SliceWindows::MaximumWindow, alignedSlice));
        QVERIFY(window >= std::min(SliceWindows::MinimumWindow, alignedSlice));
        QCOMPARE(window % SliceWindows::Alignment, qint64(0));
        const bool atABound = window == SliceWindows::MaximumWindow || window == alignedSlice;
        QVERIFY(atABound ||
                (window + SliceWindows::Alignment) * buffers > SliceWindows::WindowBudget);
        for (int i = 0; i < buffers; i += std::max(1, buffers / 7))
            QCOMPARE(quintptr(windows.Buffer(i)) % SliceWindows::Alignment, quintptr(0));
    }
};

QTEST_GUILESS_MAIN(TestGaloisField)
#include "tst_GaloisField.moc"
