// Build-time generator of the facial landmark network "FLD211025". The
// network is ONNX. Given a network file, that network is enciphered as it
// is (the build passes the 468-point face-landmark network of the shared
// model folder when it is there); without one, a mean-face network that
// meets the landmark contract (input 1 x 3 x 192 x 192, one output of 1404
// values = 468 points of x, y, z in input pixels) is made: it answers every
// face with the same mesh, placed so that its eye points (33/133, 159/145
// and 362/263, 386/374) fall where the eyes of a face aligned as the
// landmark step aligns it lie on average. The mean face is a global average
// pooling, a flattening and a matrix product with zero weights whose bias
// is the mesh.
//
// The pair of model files: the weights file holds the ONNX network, the
// description file one line naming the format ("onnx") and the network's
// origin. Both are enciphered as the library deciphers them (AES-256-CBC,
// PKCS#7, key and vector from EVP_BytesToKey with SHA-256, no salt, one
// round). The pass phrase is a setting written beside the model: an
// existing phrase file is kept, otherwise a random phrase of 10 letters and
// digits is made. The phrase is never printed.
//
// Usage: landmark_model_generator <output folder> [<network.onnx>]
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kModelName = "FLD211025";
constexpr const char* kPhraseFile = "models.phrase";
constexpr int kPoints = 468;
constexpr int kPhraseLength = 10;
constexpr double kPi = 3.14159265358979323846;

// Mesh geometry in pixels of the 192 x 192 network input. The aligned face
// is the face box with 18 % added on each side, so the box spans 25..167;
// the eyes of an upright face lie in its upper third.
constexpr float kEyeY = 72.0f;
constexpr float kEye1X = 63.0f, kEye2X = 129.0f;  // first eye at the left of the picture
constexpr float kEyeWidth = 26.0f, kEyeHeight = 10.0f;
// Ellipse over which the other points spread: the skin of the face.
constexpr float kFaceX = 96.0f, kFaceY = 104.0f, kFaceRadiusX = 56.0f, kFaceRadiusY = 72.0f;
constexpr float kFaceDepth = 40.0f;

struct EyePoint {
    int index;
    float x, y;
};

std::vector<float> MeanFaceMesh() {
    std::vector<float> mesh(size_t(kPoints) * 3, 0.0f);
    std::vector<bool> placed(kPoints, false);
    const float hw = 0.5f * kEyeWidth, hh = 0.5f * kEyeHeight;
    const EyePoint eyes[] = {
        {33, kEye1X - hw, kEyeY},  {133, kEye1X + hw, kEyeY}, {159, kEye1X, kEyeY - hh},
        {145, kEye1X, kEyeY + hh}, {362, kEye2X - hw, kEyeY}, {263, kEye2X + hw, kEyeY},
        {386, kEye2X, kEyeY - hh}, {374, kEye2X, kEyeY + hh},
    };
    for (const EyePoint& e : eyes) {
        mesh[size_t(e.index) * 3] = e.x;
        mesh[size_t(e.index) * 3 + 1] = e.y;
        mesh[size_t(e.index) * 3 + 2] = -0.5f * kFaceDepth;
        placed[size_t(e.index)] = true;
    }
    // The others on a sunflower spiral over the face ellipse, evenly spread;
    // z a dome towards the viewer.
    const double golden = kPi * (3.0 - std::sqrt(5.0));
    int n = 0;
    for (int i = 0; i < kPoints; ++i) {
        if (placed[size_t(i)]) continue;
        const double r = std::sqrt((n + 0.5) / double(kPoints - 8));
        const double t = n * golden;
        ++n;
        mesh[size_t(i) * 3] = float(kFaceX + kFaceRadiusX * r * std::cos(t));
        mesh[size_t(i) * 3 + 1] = float(kFaceY + kFaceRadiusY * r * std::sin(t));
        mesh[size_t(i) * 3 + 2] = float(-kFaceDepth * std::sqrt(std::max(0.0, 1.0 - r * r)));
    }
    return mesh;
}

// Protocol-buffer wire format, as much as an ONNX model needs.
void Varint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

void Bytes(std::string& out, int field, const std::string& bytes) {
    Varint(out, uint64_t(field) << 3 | 2);
    Varint(out, bytes.size());
    out += bytes;
}

void Integer(std::string& out, int field, uint64_t value) {
    Varint(out, uint64_t(field) << 3);
    Varint(out, value);
}

constexpr int kFloatType = 1;  // TensorProto.FLOAT

// TensorProto: dims (1), data_type (2), name (8), raw_data (9) as
// little-endian floats.
std::string Tensor(const std::string& name, const std::vector<int64_t>& dims,
                   const std::vector<float>& data) {
    std::string tensor, raw(data.size() * 4, '\0');
    for (int64_t d : dims) Integer(tensor, 1, uint64_t(d));
    Integer(tensor, 2, kFloatType);
    Bytes(tensor, 8, name);
    for (size_t i = 0; i < data.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &data[i], 4);
        for (int b = 0; b < 4; ++b) raw[i * 4 + size_t(b)] = char(uint8_t(bits >> (8 * b)));
    }
    Bytes(tensor, 9, raw);
    return tensor;
}

// ValueInfoProto: name (1), type (2) { tensor_type (1) { elem_type (1),
// shape (2) { dim (1) { dim_value (1) } } } }.
std::string ValueInfo(const std::string& name, const std::vector<int64_t>& dims) {
    std::string shape, tensorType, type, info;
    for (int64_t d : dims) {
        std::string dim;
        Integer(dim, 1, uint64_t(d));
        Bytes(shape, 1, dim);
    }
    Integer(tensorType, 1, kFloatType);
    Bytes(tensorType, 2, shape);
    Bytes(type, 1, tensorType);
    Bytes(info, 1, name);
    Bytes(info, 2, type);
    return info;
}

// NodeProto: input (1), output (2), name (3), op_type (4), attribute (5)
// { name (1), i (3), type (20) = INT }.
std::string Node(const std::string& name, const std::string& op, const std::vector<std::string>& inputs,
                 const std::string& output, const char* intAttribute = nullptr, int64_t value = 0) {
    std::string node;
    for (const std::string& in : inputs) Bytes(node, 1, in);
    Bytes(node, 2, output);
    Bytes(node, 3, name);
    Bytes(node, 4, op);
    if (intAttribute != nullptr) {
        std::string attribute;
        Bytes(attribute, 1, intAttribute);
        Integer(attribute, 3, uint64_t(value));
        Integer(attribute, 20, 2);
        Bytes(node, 5, attribute);
    }
    return node;
}

// ModelProto: ir_version (1), producer_name (2), graph (7), opset_import
// (8) { version (2) }. GraphProto: node (1), name (2), initializer (5),
// input (11), output (12).
std::string MeanFaceNetwork() {
    std::string graph;
    Bytes(graph, 1, Node("pool", "GlobalAveragePool", {"input"}, "pooled"));
    Bytes(graph, 1, Node("flat", "Flatten", {"pooled"}, "features"));
    Bytes(graph, 1, Node("mesh", "Gemm", {"features", "weights", "mesh"}, "landmarks", "transB", 1));
    Bytes(graph, 2, kModelName);
    Bytes(graph, 5, Tensor("weights", {kPoints * 3, 3}, std::vector<float>(size_t(kPoints) * 3 * 3, 0.0f)));
    Bytes(graph, 5, Tensor("mesh", {kPoints * 3}, MeanFaceMesh()));
    Bytes(graph, 11, ValueInfo("input", {1, 3, 192, 192}));
    Bytes(graph, 12, ValueInfo("landmarks", {1, kPoints * 3}));
    std::string opset, model;
    Integer(opset, 2, 11);
    Integer(model, 1, 6);
    Bytes(model, 2, "landmark_model_generator");
    Bytes(model, 7, graph);
    Bytes(model, 8, opset);
    return model;
}

bool ReadNetwork(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !bytes.empty();
}

bool ReadPhrase(const std::string& path, std::string& phrase) {
    std::ifstream in(path);
    if (!in) return false;
    std::getline(in, phrase);
    while (!phrase.empty() && (phrase.back() == '\r' || phrase.back() == '\n')) phrase.pop_back();
    return !phrase.empty();
}

bool MakePhrase(std::string& phrase) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const size_t letters = sizeof kAlphabet - 1;
    phrase.clear();
    while (phrase.size() < size_t(kPhraseLength)) {
        unsigned char byte;
        if (RAND_bytes(&byte, 1) != 1) return false;
        // Rejection keeps the letters equally likely.
        if (byte >= 256 - 256 % letters) continue;
        phrase += kAlphabet[byte % letters];
    }
    return true;
}

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

bool Encipher(const std::string& phrase, const std::string& plain, std::string& cipher) {
    unsigned char key[32], iv[16];
    if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr,
                       reinterpret_cast<const unsigned char*>(phrase.data()), int(phrase.size()), 1, key,
                       iv) != 32)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> ctx(EVP_CIPHER_CTX_new());
    cipher.assign(plain.size() + 16, '\0');
    int n = 0, m = 0;
    auto* out = reinterpret_cast<unsigned char*>(&cipher[0]);
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out + n, &m) == 1;
    cipher.resize(ok ? size_t(n + m) : 0);
    return ok;
}

// Writes `bytes` beside `path` and renames it into place; the file is
// created with `mode` (before the umask), so a secret is never readable by
// others, not even while it is written.
bool WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    return written && std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [<network.onnx>]\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::string phrase;
    if (ReadPhrase(folder + kPhraseFile, phrase)) {
        // A phrase kept from an earlier build becomes owner-only as well.
        ::chmod((folder + kPhraseFile).c_str(), 0600);
    } else {
        if (!MakePhrase(phrase) || !WriteFile(folder + kPhraseFile, phrase + "\n", 0600)) {
            std::fprintf(stderr, "%s: cannot write the pass phrase setting in %s\n", argv[0], argv[1]);
            return 1;
        }
    }
    std::string network;
    if (argc == 3) {
        if (!ReadNetwork(argv[2], network)) {
            std::fprintf(stderr, "%s: cannot read the network %s\n", argv[0], argv[2]);
            return 1;
        }
    } else {
        network = MeanFaceNetwork();
    }
    const std::string format = argc == 3 ? "onnx face-mesh 468 points\n" : "onnx mean face\n";
    std::string description, weights;
    if (!Encipher(phrase, format, description) || !Encipher(phrase, network, weights) ||
        !WriteFile(folder + kModelName + ".xml.kmx", description) ||
        !WriteFile(folder + kModelName + ".bin.kmx", weights)) {
        std::fprintf(stderr, "%s: cannot write the model files in %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
