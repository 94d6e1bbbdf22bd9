/*
 * Dense double vectors and matrices share one storage base that owns a heap array of `count`
 * elements. Copies are deep, and moves hand the array over and leave the source empty.
 * Element-wise and in-place operations check only element counts; matrix operations also check
 * that rows x columns equals count, and the products copy an aliased operand first. The free
 * functions build a new object by copying an operand and running the in-place operation on the
 * copy, and return null where the shape test fails.
 */
#include "analysis/matrix_vector.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Sizes beyond what `count` can hold throw std::bad_alloc instead of being truncated; zero
// elements give a null array, which the loops over `count` then never touch.
double* AllocateElements(uint64_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    return n == 0 ? nullptr : new double[static_cast<size_t>(n)];
}

// Counts only, so a 2x3 matrix and a 6-element vector pass; the matrix forms of Add and Subtract
// use SameShape instead.
bool SameCount(const AV_BaseMatut& a, const AV_BaseMatut& b) { return a.count == b.count; }

bool SameShape(const AV_Matrix& a, const AV_Matrix& b) {
    return a.rows == b.rows && a.columns == b.columns && a.count == b.count;
}

// A matrix whose count disagrees with rows x columns cannot be indexed safely.
bool Consistent(const AV_Matrix& a) { return static_cast<uint64_t>(a.rows) * a.columns == a.count; }

// Copy-constructs the result from src, then applies op to the copy, so src itself is unchanged.
template <class T, class Op>
std::unique_ptr<T> CopyThen(const T& src, Op op) {
    auto out = std::make_unique<T>(src);
    op(*out);
    return out;
}

}  // namespace

// ---- common storage -------------------------------------------------------

AV_BaseMatut::AV_BaseMatut(uint32_t n) : data(AllocateElements(n)), count(n), owns(1) {}

// Deep copy into a fresh array of the same count, filled by memcpy; nothing is copied for an empty
// source.
AV_BaseMatut::AV_BaseMatut(const AV_BaseMatut& other)
    : data(AllocateElements(other.count)), count(other.count), owns(1) {
    if (count) std::memcpy(data, other.data, sizeof(double) * count);
}

// Takes over the array; the source is left null and empty with owns = 1, so its destructor frees
// nothing.
AV_BaseMatut::AV_BaseMatut(AV_BaseMatut&& other) noexcept
    : data(other.data), count(other.count), owns(other.owns) {
    other.data = nullptr;
    other.count = 0;
    other.owns = 1;
}

// Allocating and copying before Release means a throwing allocation leaves this object as it was.
AV_BaseMatut& AV_BaseMatut::operator=(const AV_BaseMatut& other) {
    if (this == &other) return *this;
    double* copy = AllocateElements(other.count);
    if (other.count) std::memcpy(copy, other.data, sizeof(double) * other.count);
    Release();
    data = copy;
    count = other.count;
    owns = 1;
    return *this;
}

// After Release this object is empty, so the swaps hand the other object's array over and leave
// the other one null, empty and owning.
AV_BaseMatut& AV_BaseMatut::operator=(AV_BaseMatut&& other) noexcept {
    if (this == &other) return *this;
    Release();
    std::swap(data, other.data);
    std::swap(count, other.count);
    std::swap(owns, other.owns);
    return *this;
}

AV_BaseMatut::~AV_BaseMatut() { Release(); }

// Frees only when owns is set, then resets to the empty owning state that the move operations rely
// on.
void AV_BaseMatut::Release() {
    if (owns) delete[] data;
    data = nullptr;
    count = 0;
    owns = 1;
}

void AV_BaseMatut::Abs() {
    for (uint32_t k = 0; k < count; ++k) data[k] = std::fabs(data[k]);
}
void AV_BaseMatut::AddScalar(double x) {
    for (uint32_t k = 0; k < count; ++k) data[k] += x;
}
void AV_BaseMatut::SubtractScalar(double x) {
    for (uint32_t k = 0; k < count; ++k) data[k] -= x;
}
void AV_BaseMatut::MultiplyScalar(double x) {
    for (uint32_t k = 0; k < count; ++k) data[k] *= x;
}
// Division becomes one multiplication by the reciprocal, so results can differ from true division
// in the last bit.
void AV_BaseMatut::DivideScalar(double x) { MultiplyScalar(1.0 / x); }
void AV_BaseMatut::Fill(double x) {
    for (uint32_t k = 0; k < count; ++k) data[k] = x;
}

// On a count mismatch nothing is changed and false is returned.
bool AV_BaseMatut::Add(const AV_BaseMatut& b) {
    if (!SameCount(*this, b)) return false;
    for (uint32_t k = 0; k < count; ++k) data[k] += b.data[k];
    return true;
}
bool AV_BaseMatut::Subtract(const AV_BaseMatut& b) {
    if (!SameCount(*this, b)) return false;
    for (uint32_t k = 0; k < count; ++k) data[k] -= b.data[k];
    return true;
}
// Element k of a and b is read before element k of this is written, so a or b may be this object
// itself.
bool AV_BaseMatut::SetSum(const AV_BaseMatut& a, const AV_BaseMatut& b) {
    if (!SameCount(*this, a) || !SameCount(*this, b)) return false;
    for (uint32_t k = 0; k < count; ++k) data[k] = a.data[k] + b.data[k];
    return true;
}
bool AV_BaseMatut::SetDifference(const AV_BaseMatut& a, const AV_BaseMatut& b) {
    if (!SameCount(*this, a) || !SameCount(*this, b)) return false;
    for (uint32_t k = 0; k < count; ++k) data[k] = a.data[k] - b.data[k];
    return true;
}

// Example: {3, 4} has sum of squares 25, so every element is multiplied by 0.2, giving {0.6, 0.8};
// near-zero objects are left as they are.
void AV_BaseMatut::Normalize() {
    double s = 0.0;
    for (uint32_t k = 0; k < count; ++k) s += data[k] * data[k];
    if (s > 1e-12) MultiplyScalar(1.0 / std::sqrt(s));
}

// The strict comparison keeps the first of equal magnitudes: {-5, 3, 5} gives -5.
double AV_BaseMatut::MaxAbs() const {
    double best = 0.0, value = 0.0;
    for (uint32_t k = 0; k < count; ++k) {
        if (std::fabs(data[k]) > best) {
            best = std::fabs(data[k]);
            value = data[k];
        }
    }
    return value;
}

// ---- vector ------------------------------------------------------------------

AV_Vector::AV_Vector(uint32_t n) : AV_BaseMatut(n) {}
AV_Vector::~AV_Vector() = default;

// ---- matrix ------------------------------------------------------------------

AV_Matrix::AV_Matrix(uint32_t r, uint32_t c) : AV_BaseMatut(static_cast<uint32_t>(0)), rows(r), columns(c) {
    // The base starts empty; the 64-bit product lets AllocateElements reject r x c beyond 32 bits,
    // e.g. 70000 x 70000, instead of wrapping around.
    const uint64_t n = static_cast<uint64_t>(r) * c;
    data = AllocateElements(n);
    count = static_cast<uint32_t>(n);
}

// The base move constructor touches only the base part, so other.rows and other.columns are still
// intact when read after it; they are then zeroed to match the emptied array.
AV_Matrix::AV_Matrix(AV_Matrix&& other) noexcept
    : AV_BaseMatut(std::move(other)), rows(other.rows), columns(other.columns), tolerance(other.tolerance) {
    other.rows = other.columns = 0;
}

// The source's tolerance is copied and not reset.
AV_Matrix& AV_Matrix::operator=(AV_Matrix&& other) noexcept {
    if (this == &other) return *this;
    AV_BaseMatut::operator=(std::move(other));
    rows = std::exchange(other.rows, 0u);
    columns = std::exchange(other.columns, 0u);
    tolerance = other.tolerance;
    return *this;
}

AV_Matrix::~AV_Matrix() = default;

// Null when rows x columns disagrees with count or j is out of range; the returned vector holds a
// copy of the column.
std::unique_ptr<AV_Vector> AV_Matrix::Column(uint32_t j) const {
    if (!Consistent(*this) || j >= columns) return nullptr;
    auto v = std::make_unique<AV_Vector>(rows);
    for (uint32_t i = 0; i < rows; ++i) v->data[i] = At(i, j);
    return v;
}

std::unique_ptr<AV_Vector> AV_Matrix::Row(uint32_t i) const {
    if (!Consistent(*this) || i >= rows) return nullptr;
    auto v = std::make_unique<AV_Vector>(columns);
    for (uint32_t j = 0; j < columns; ++j) v->data[j] = At(i, j);
    return v;
}

// Leaves the matrix unchanged and returns false when j or the length of v does not fit.
bool AV_Matrix::SetColumn(uint32_t j, const AV_Vector& v) {
    if (!Consistent(*this) || j >= columns || v.count != rows) return false;
    for (uint32_t i = 0; i < rows; ++i) At(i, j) = v.data[i];
    return true;
}

// Both shape tests come before any write, so a failed call leaves this matrix as it was.
bool AV_Matrix::SetProduct(const AV_Matrix& a, const AV_Matrix& b) {
    if (!Consistent(a) || !Consistent(b) || a.columns != b.rows) return false;
    if (static_cast<uint64_t>(a.rows) * b.columns != count) return false;
    // When this object is an operand, copies are taken so that writing the result does not
    // overwrite inputs still being read; the recursive call then sees distinct objects.
    if (this == &a || this == &b) {
        AV_Matrix copyA(a), copyB(b);
        return SetProduct(copyA, copyB);
    }
    // The result is written row by row into the array, whatever this
    // object's own rows and columns say.
    for (uint32_t i = 0; i < a.rows; ++i) {
        for (uint32_t j = 0; j < b.columns; ++j) {
            double s = 0.0;
            for (uint32_t k = 0; k < a.columns; ++k) s += a.At(i, k) * b.At(k, j);
            data[static_cast<size_t>(i) * b.columns + j] = s;
        }
    }
    return true;
}

// ---- new-object operations ------------------------------------------------

std::unique_ptr<AV_Vector> Add(const AV_Vector& v, const AV_Vector& w) {
    if (!SameCount(v, w)) return nullptr;
    return CopyThen(v, [&](AV_Vector& r) { r.Add(w); });
}
std::unique_ptr<AV_Vector> Subtract(const AV_Vector& v, const AV_Vector& w) {
    if (!SameCount(v, w)) return nullptr;
    return CopyThen(v, [&](AV_Vector& r) { r.Subtract(w); });
}
std::unique_ptr<AV_Vector> AddScalar(const AV_Vector& v, double x) {
    return CopyThen(v, [&](AV_Vector& r) { r.AddScalar(x); });
}
std::unique_ptr<AV_Vector> SubtractScalar(const AV_Vector& v, double x) {
    return CopyThen(v, [&](AV_Vector& r) { r.SubtractScalar(x); });
}
std::unique_ptr<AV_Vector> MultiplyScalar(const AV_Vector& v, double x) {
    return CopyThen(v, [&](AV_Vector& r) { r.MultiplyScalar(x); });
}
std::unique_ptr<AV_Vector> DivideScalar(const AV_Vector& v, double x) {
    return CopyThen(v, [&](AV_Vector& r) { r.DivideScalar(x); });
}
// Same shape rather than same count, so a 2x3 and a 3x2 matrix give null.
std::unique_ptr<AV_Matrix> Add(const AV_Matrix& a, const AV_Matrix& b) {
    if (!SameShape(a, b)) return nullptr;
    return CopyThen(a, [&](AV_Matrix& r) { r.Add(b); });
}
std::unique_ptr<AV_Matrix> Subtract(const AV_Matrix& a, const AV_Matrix& b) {
    if (!SameShape(a, b)) return nullptr;
    return CopyThen(a, [&](AV_Matrix& r) { r.Subtract(b); });
}
std::unique_ptr<AV_Matrix> AddScalar(const AV_Matrix& a, double x) {
    return CopyThen(a, [&](AV_Matrix& r) { r.AddScalar(x); });
}
std::unique_ptr<AV_Matrix> SubtractScalar(const AV_Matrix& a, double x) {
    return CopyThen(a, [&](AV_Matrix& r) { r.SubtractScalar(x); });
}
std::unique_ptr<AV_Matrix> MultiplyScalar(const AV_Matrix& a, double x) {
    return CopyThen(a, [&](AV_Matrix& r) { r.MultiplyScalar(x); });
}
std::unique_ptr<AV_Matrix> DivideScalar(const AV_Matrix& a, double x) {
    return CopyThen(a, [&](AV_Matrix& r) { r.DivideScalar(x); });
}

// Example: {1, 2} and {3, 4} give 1 x 3 + 2 x 4 = 11.
bool Dot(const AV_Vector& v, const AV_Vector& w, double& result) {
    if (!SameCount(v, w)) return false;
    double s = 0.0;
    for (uint32_t k = 0; k < v.count; ++k) s += v.data[k] * w.data[k];
    result = s;
    return true;
}

// The new matrix is sized a.rows x b.columns, so the count test in SetProduct passes here.
std::unique_ptr<AV_Matrix> Multiply(const AV_Matrix& a, const AV_Matrix& b) {
    if (!Consistent(a) || !Consistent(b) || a.columns != b.rows) return nullptr;
    auto out = std::make_unique<AV_Matrix>(a.rows, b.columns);
    out->SetProduct(a, b);
    return out;
}

// The target can only alias v, not the matrix; when target is v, v is copied first because each
// target element depends on all of v.
bool SetProduct(AV_Vector& target, const AV_Matrix& a, const AV_Vector& v) {
    if (!Consistent(a) || v.count != a.columns || target.count != a.rows) return false;
    if (&target == &v) {
        AV_Vector copy(v);
        return SetProduct(target, a, copy);
    }
    for (uint32_t i = 0; i < a.rows; ++i) {
        double s = 0.0;
        for (uint32_t j = 0; j < a.columns; ++j) s += a.At(i, j) * v.data[j];
        target.data[i] = s;
    }
    return true;
}

// Row vector times matrix: target[i] is the sum over j of v[j] x A(j, i), one result per column.
bool SetProduct(AV_Vector& target, const AV_Vector& v, const AV_Matrix& a) {
    if (!Consistent(a) || v.count != a.rows || target.count != a.columns) return false;
    if (&target == &v) {
        AV_Vector copy(v);
        return SetProduct(target, copy, a);
    }
    for (uint32_t i = 0; i < a.columns; ++i) {
        double s = 0.0;
        for (uint32_t j = 0; j < a.rows; ++j) s += v.data[j] * a.At(j, i);
        target.data[i] = s;
    }
    return true;
}

// The result is given a.rows elements so that the checks of the in-place product pass.
std::unique_ptr<AV_Vector> Multiply(const AV_Matrix& a, const AV_Vector& v) {
    if (!Consistent(a) || v.count != a.columns) return nullptr;
    auto out = std::make_unique<AV_Vector>(a.rows);
    SetProduct(*out, a, v);
    return out;
}

std::unique_ptr<AV_Vector> Multiply(const AV_Vector& v, const AV_Matrix& a) {
    if (!Consistent(a) || v.count != a.rows) return nullptr;
    auto out = std::make_unique<AV_Vector>(a.columns);
    SetProduct(*out, v, a);
    return out;
}
