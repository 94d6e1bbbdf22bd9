// Dense real-valued vectors and matrices of the image analysis: class means,
// covariance matrices, posterior and feature vectors.
//
// Callers construct these objects, read and write their elements directly
// through `data`, and release them through the virtual destructor.  The
// arithmetic below checks the shapes of its operands: an in-place operation
// on operands of different shape returns false and changes nothing, an
// operation that makes a new object returns null.  No operation ever reads
// or writes outside an operand's array.
#pragma once

#include <cstdint>
#include <memory>

class AV_Vector;
class AV_Matrix;

class AV_BaseMatut {
  public:
    virtual ~AV_BaseMatut();

    double* data = nullptr;  // exactly `count` elements; undefined until written
    uint32_t count = 0;
    uint8_t owns = 1;  // set by every constructor; the destructor frees data

    // Element-wise operations over all elements.
    void Abs();
    void AddScalar(double x);
    void SubtractScalar(double x);
    void MultiplyScalar(double x);
    void DivideScalar(double x);  // multiplies by 1 / x
    void Fill(double x);
    // The operand must hold as many elements as this object.
    bool Add(const AV_BaseMatut& b);
    bool Subtract(const AV_BaseMatut& b);
    // a and b must both hold as many elements as this object.
    bool SetSum(const AV_BaseMatut& a, const AV_BaseMatut& b);
    bool SetDifference(const AV_BaseMatut& a, const AV_BaseMatut& b);
    // Scales to unit length when the sum of squares exceeds 1e-12.
    void Normalize();
    // The element of largest magnitude with its sign; the first one on ties,
    // 0.0 for an empty or all-zero object.
    double MaxAbs() const;

  protected:
    AV_BaseMatut() = default;
    explicit AV_BaseMatut(uint32_t n);
    AV_BaseMatut(const AV_BaseMatut& other);
    AV_BaseMatut(AV_BaseMatut&& other) noexcept;
    AV_BaseMatut& operator=(const AV_BaseMatut& other);
    AV_BaseMatut& operator=(AV_BaseMatut&& other) noexcept;
    void Release();
};

class AV_Vector : public AV_BaseMatut {
  public:
    explicit AV_Vector(uint32_t n = 0);
    AV_Vector(const AV_Vector& other) = default;
    AV_Vector(AV_Vector&& other) noexcept = default;
    AV_Vector& operator=(const AV_Vector& other) = default;
    AV_Vector& operator=(AV_Vector&& other) noexcept = default;
    ~AV_Vector() override;

    uint32_t Length() const { return count; }
    double tolerance = 1e-10;  // kept for the model files; no operation reads it
};

class AV_Matrix : public AV_BaseMatut {
  public:
    AV_Matrix(uint32_t r = 0, uint32_t c = 0);
    AV_Matrix(const AV_Matrix& other) = default;
    AV_Matrix(AV_Matrix&& other) noexcept;
    AV_Matrix& operator=(const AV_Matrix& other) = default;
    AV_Matrix& operator=(AV_Matrix&& other) noexcept;
    ~AV_Matrix() override;

    double& At(uint32_t i, uint32_t j) { return data[static_cast<size_t>(i) * columns + j]; }
    double At(uint32_t i, uint32_t j) const { return data[static_cast<size_t>(i) * columns + j]; }

    // Column j (length rows) / row i (length columns); null when out of range.
    std::unique_ptr<AV_Vector> Column(uint32_t j) const;
    std::unique_ptr<AV_Vector> Row(uint32_t i) const;
    // A(i, j) = v[i] for every row i; v must have `rows` elements.
    bool SetColumn(uint32_t j, const AV_Vector& v);
    // This = a x b; a.columns == b.rows and count == a.rows x b.columns.
    // The target's rows and columns fields are left as they are.
    bool SetProduct(const AV_Matrix& a, const AV_Matrix& b);

    uint32_t rows = 0;
    uint32_t columns = 0;
    double tolerance = 1e-10;
};

// Results that are new objects belong to the caller; null on a shape mismatch.
std::unique_ptr<AV_Vector> Add(const AV_Vector& v, const AV_Vector& w);
std::unique_ptr<AV_Vector> Subtract(const AV_Vector& v, const AV_Vector& w);
std::unique_ptr<AV_Vector> AddScalar(const AV_Vector& v, double x);
std::unique_ptr<AV_Vector> SubtractScalar(const AV_Vector& v, double x);
std::unique_ptr<AV_Vector> MultiplyScalar(const AV_Vector& v, double x);
std::unique_ptr<AV_Vector> DivideScalar(const AV_Vector& v, double x);
std::unique_ptr<AV_Matrix> Add(const AV_Matrix& a, const AV_Matrix& b);
std::unique_ptr<AV_Matrix> Subtract(const AV_Matrix& a, const AV_Matrix& b);
std::unique_ptr<AV_Matrix> AddScalar(const AV_Matrix& a, double x);
std::unique_ptr<AV_Matrix> SubtractScalar(const AV_Matrix& a, double x);
std::unique_ptr<AV_Matrix> MultiplyScalar(const AV_Matrix& a, double x);
std::unique_ptr<AV_Matrix> DivideScalar(const AV_Matrix& a, double x);

// Sum of v[k] x w[k]; the lengths must agree.  Returns false on a mismatch
// and leaves `result` alone; 0.0 for two empty vectors.
bool Dot(const AV_Vector& v, const AV_Vector& w, double& result);

// A x B (A.rows x B.columns); A.columns must equal B.rows.
std::unique_ptr<AV_Matrix> Multiply(const AV_Matrix& a, const AV_Matrix& b);
// A x v (length A.rows); v must have A.columns elements.
std::unique_ptr<AV_Vector> Multiply(const AV_Matrix& a, const AV_Vector& v);
// v x A (length A.columns); v must have A.rows elements.
std::unique_ptr<AV_Vector> Multiply(const AV_Vector& v, const AV_Matrix& a);
// In place on an existing target of the result's length.
bool SetProduct(AV_Vector& target, const AV_Matrix& a, const AV_Vector& v);
bool SetProduct(AV_Vector& target, const AV_Vector& v, const AV_Matrix& a);
