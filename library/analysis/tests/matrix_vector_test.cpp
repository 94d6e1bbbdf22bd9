/*
 * Tests for the vector and matrix types: their shape and tolerance, element-wise scalar
 * operations, normalisation, products, and failure on mismatched shapes. The helpers Vec and Mat
 * fill the data array in list order, so matrices are row-major, and Elements copies every entry so
 * whole results can be compared in one assertion. Free functions such as Multiply, Add and
 * AddScalar return a new object, or nullptr when shapes do not fit. Members such as SetColumn,
 * SetProduct and Add return false on a mismatch and leave their operands as they were.
 */
#include "analysis/matrix_vector.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

AV_Vector Vec(std::initializer_list<double> values) {
    AV_Vector v(static_cast<uint32_t>(values.size()));
    uint32_t k = 0;
    for (double x : values) v.data[k++] = x;
    return v;
}

// Values fill the data row-major: Mat(2, 3, {1, ..., 6}) has row 1 = {4, 5, 6}. The caller passes
// at most r * c values.
AV_Matrix Mat(uint32_t r, uint32_t c, std::initializer_list<double> values) {
    AV_Matrix m(r, c);
    uint32_t k = 0;
    for (double x : values) m.data[k++] = x;
    return m;
}

// Takes the shared base type, so it works for vectors and matrices alike; it copies count doubles
// starting at data.
std::vector<double> Elements(const AV_BaseMatut& m) { return std::vector<double>(m.data, m.data + m.count); }

TEST(MatrixVector, ConstructionSetsShapeAndTolerance) {
    AV_Vector v(4);
    EXPECT_EQ(v.count, 4u);
    EXPECT_EQ(v.owns, 1);
    EXPECT_DOUBLE_EQ(v.tolerance, 1e-10);
    AV_Matrix m(2, 3);
    EXPECT_EQ(m.count, 6u);
    EXPECT_EQ(m.rows, 2u);
    EXPECT_EQ(m.columns, 3u);
}

// With a count of 0, the scalar operations change nothing, Dot still succeeds and writes 0, and
// MaxAbs returns 0.
TEST(MatrixVector, EmptyVectorOperationsAreNoOps) {
    AV_Vector v(0), w(0);
    v.AddScalar(1);
    v.MultiplyScalar(2);
    v.Normalize();
    v.Abs();
    EXPECT_EQ(v.count, 0u);
    double d = -1;
    ASSERT_TRUE(Dot(v, w, d));
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(v.MaxAbs(), 0.0);
}

TEST(MatrixVector, ElementWiseRules) {
    struct Row {
        const char* name;
        void (*op)(AV_Vector&);
        std::vector<double> expected;
    };
    const Row rows[] = {
        {"abs", [](AV_Vector& v) { v.Abs(); }, {1, 2, 4}},
        {"add", [](AV_Vector& v) { v.AddScalar(1); }, {2, -1, 5}},
        {"subtract", [](AV_Vector& v) { v.SubtractScalar(1); }, {0, -3, 3}},
        {"multiply", [](AV_Vector& v) { v.MultiplyScalar(-2); }, {-2, 4, -8}},
        {"divide", [](AV_Vector& v) { v.DivideScalar(4); }, {0.25, -0.5, 1}},
        {"fill", [](AV_Vector& v) { v.Fill(7); }, {7, 7, 7}},
    };
    // Each row starts again from {1, -2, 4}, so the operations do not compound.
    for (const auto& row : rows) {
        AV_Vector v = Vec({1, -2, 4});
        row.op(v);
        EXPECT_EQ(Elements(v), row.expected) << row.name;
    }
}

TEST(MatrixVector, NormalizeAndMaxAbs) {
    AV_Vector v = Vec({3, 4});
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.data[0], 0.6);
    EXPECT_DOUBLE_EQ(v.data[1], 0.8);
    // A zero vector and one with norm 1e-6 are both left as they were by Normalize.
    for (auto tiny : {AV_Vector(Vec({0, 0})), AV_Vector(Vec({1e-6, 0}))}) {
        const auto before = Elements(tiny);
        tiny.Normalize();
        EXPECT_EQ(Elements(tiny), before);
    }
    // MaxAbs returns the element with the largest magnitude, keeping its sign, and the first such
    // element on a tie: {-3, 3} gives -3 and {1, -2, 2} gives -2.
    EXPECT_EQ(Vec({-3, 3}).MaxAbs(), -3);
    EXPECT_EQ(Vec({1, -2, 2}).MaxAbs(), -2);
    EXPECT_EQ(Vec({0, 0}).MaxAbs(), 0.0);
}

TEST(MatrixVector, NewObjectsOwnTheirArrays) {
    AV_Vector v = Vec({1, 2});
    // AddScalar returns a separate vector, so writing to it leaves v as {1, 2}; the copy
    // constructor likewise gives the copy its own array.
    auto w = AddScalar(v, 1);
    ASSERT_TRUE(w);
    w->data[0] = 100;
    EXPECT_EQ(Elements(v), (std::vector<double>{1, 2}));
    AV_Matrix m = Mat(1, 2, {1, 2});
    AV_Matrix copy(m);
    copy.data[1] = 9;
    EXPECT_EQ(m.data[1], 2);
}

TEST(MatrixVector, Products) {
    AV_Matrix a = Mat(2, 3, {1, 2, 3, 4, 5, 6});
    AV_Matrix b = Mat(3, 2, {7, 8, 9, 10, 11, 12});
    // (2x3)(3x2): entry (0, 0) = 1*7 + 2*9 + 3*11 = 58, and entry (1, 1) = 4*8 + 5*10 + 6*12 =
    // 154.
    auto ab = Multiply(a, b);
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->rows, 2u);
    EXPECT_EQ(ab->columns, 2u);
    EXPECT_EQ(Elements(*ab), (std::vector<double>{58, 64, 139, 154}));

    auto col = b.Column(1);
    ASSERT_TRUE(col);
    EXPECT_EQ(Elements(*col), (std::vector<double>{8, 10, 12}));
    auto row = a.Row(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(Elements(*row), (std::vector<double>{4, 5, 6}));

    // a times (1, 0, -1) gives 1 - 3 = -2 and 4 - 6 = -2. (1, -1) times a subtracts row 1 from row
    // 0, which gives -3 in every column.
    auto av = Multiply(a, Vec({1, 0, -1}));
    ASSERT_TRUE(av);
    EXPECT_EQ(Elements(*av), (std::vector<double>{-2, -2}));
    auto va = Multiply(Vec({1, -1}), a);
    ASSERT_TRUE(va);
    EXPECT_EQ(Elements(*va), (std::vector<double>{-3, -3, -3}));

    ASSERT_TRUE(b.SetColumn(0, Vec({0, 0, 0})));
    EXPECT_EQ(Elements(b), (std::vector<double>{0, 8, 0, 10, 0, 12}));

    // The in-place product writes row by row and keeps the target's fields.
    AV_Matrix target(4, 1);
    ASSERT_TRUE(target.SetProduct(a, Mat(3, 2, {7, 8, 9, 10, 11, 12})));
    EXPECT_EQ(target.rows, 4u);
    EXPECT_EQ(Elements(target), (std::vector<double>{58, 64, 139, 154}));
}

// a times a fails because a has 3 columns but only 2 rows. Column(3) and Row(2) are one past the
// last index. Dot leaves d at 5 when it fails.
TEST(MatrixVector, ShapeMismatchesFailWithoutTouchingMemory) {
    AV_Matrix a(2, 3), b(2, 3), c(3, 3);
    a.Fill(1);
    AV_Vector v2(2), v3(3), v4(4);
    v2.Fill(1);
    EXPECT_EQ(Multiply(a, a), nullptr);
    EXPECT_EQ(Multiply(a, v2), nullptr);
    EXPECT_EQ(Multiply(v3, a), nullptr);
    EXPECT_EQ(Add(a, c), nullptr);
    EXPECT_EQ(Subtract(v2, v3), nullptr);
    EXPECT_EQ(a.Column(3), nullptr);
    EXPECT_EQ(a.Row(2), nullptr);
    EXPECT_FALSE(a.SetColumn(0, v3));
    EXPECT_FALSE(v2.Add(v3));
    EXPECT_EQ(Elements(v2), (std::vector<double>{1, 1}));
    EXPECT_FALSE(v4.SetSum(v2, v4));
    EXPECT_FALSE(c.SetProduct(a, b));
    EXPECT_FALSE(SetProduct(v4, a, v3));
    double d = 5;
    EXPECT_FALSE(Dot(v2, v3, d));
    EXPECT_EQ(d, 5);
}

}  // namespace
