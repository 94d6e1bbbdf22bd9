// Model files: deciphering (compatible with "openssl enc -aes-256-cbc -md
// sha256 -nosalt"), the search for a model-file pair and the loading of the
// network through DL_DNN::lazyInitCPU.
#include "faces/model_files.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "faces/dl_dnn.h"
#include "faces/facial_landmark_detection.h"
#include "faces/model_file_decryptor.h"

namespace {

namespace fs = std::filesystem;

// "mean face, plain bytes\n" enciphered by
// openssl enc -aes-256-cbc -md sha256 -nosalt -pass pass:Test4Phrase
const std::vector<uint8_t> kOpenSslCipher = {0xaa, 0xc5, 0x19, 0x97, 0xf5, 0x47, 0x57, 0xa4, 0xfe, 0xf4, 0x22,
                                             0x43, 0xf7, 0xfb, 0x13, 0xca, 0xdd, 0x05, 0x8c, 0x10, 0xbc, 0x90,
                                             0x4d, 0x77, 0xfb, 0x9e, 0xa0, 0xe8, 0x73, 0xd2, 0xaa, 0xf0};
// The plain text every successful decryption here must give back; its 23 bytes pad to 32 under
// AES-CBC, so the cipher above holds exactly two 16-byte blocks.
const std::string kPlain = "mean face, plain bytes\n";

// First n bytes of the cipher; n must not exceed its 32 bytes. Cut(20) ends inside the second
// block and Cut(16) keeps only the first, so in both cases the final block's padding cannot check
// out.
std::vector<uint8_t> Cut(size_t n) {
    return {kOpenSslCipher.begin(), kOpenSslCipher.begin() + std::ptrdiff_t(n)};
}

// One decryption case: the phrase handed to the decryptor, the cipher bytes and the expected
// return, either 23 (kPlain's length) or -4.
struct DecryptRow {
    const char* name;
    const char* phrase;
    std::vector<uint8_t> cipher;
    int32_t result;  // plain length or error code
};

class Decrypt : public testing::TestWithParam<DecryptRow> {};

TEST_P(Decrypt, ResultAndPlainBytes) {
    const DecryptRow& row = GetParam();
    const ModelFileDecryptor decryptor(row.phrase);
    uint8_t* plain = nullptr;
    testing::internal::CaptureStderr();
    // Stderr is captured around this call alone, so only what decrypt prints is judged; the plain
    // bytes come back through the plain pointer.
    const int32_t n = decryptor.decrypt(row.cipher.data(), uint32_t(row.cipher.size()), plain);
    const std::string errors = testing::internal::GetCapturedStderr();
    // owned releases the buffer with delete[] whatever the outcome; if decrypt leaves plain null,
    // releasing it does nothing.
    std::unique_ptr<uint8_t[]> owned(plain);
    EXPECT_EQ(n, row.result);
    if (n >= 0) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), size_t(n)), kPlain);
        EXPECT_EQ(errors, "");
    } else {
        // OpenSSL's error queue is printed; never the phrase.
        EXPECT_NE(errors, "");
        // The phrase must not leak: it is searched for in everything printed.
        EXPECT_EQ(errors.find(row.phrase), std::string::npos);
    }
}

// All three failures return the same -4, so a wrong phrase cannot be told apart from a cut cipher
// by the return value alone.
INSTANTIATE_TEST_SUITE_P(ModelFileDecryptor, Decrypt,
                         testing::Values(DecryptRow{"OpenSslEncipherment", "Test4Phrase", kOpenSslCipher,
                                                    int32_t(kPlain.size())},
                                         // The final block's padding does not check out.
                                         DecryptRow{"WrongPhrase", "Other4Phrase", kOpenSslCipher, -4},
                                         DecryptRow{"IncompleteBlock", "Test4Phrase", Cut(20), -4},
                                         DecryptRow{"LastBlockMissing", "Test4Phrase", Cut(16), -4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder of its own, removed afterwards, and the environment variables
// of the search restored.
class ModelFolder : public testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place, hence the writable array; the folder it creates is new
    // and unique, so tests never see each other's files.
    void SetUp() override {
        char pattern[] = "/tmp/zirida_models_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Each variable is saved as a copied string, or as null when unset, so TearDown can tell
        // an unset variable from an empty one.
        for (const char* name : {kDataDirVariable, kModelPhraseVariable}) {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v != nullptr ? std::make_unique<std::string>(v) : nullptr);
        }
        // The search now starts at this folder, and no phrase comes from the environment unless a
        // test sets one, so the phrase file decides.
        setenv(kDataDirVariable, root.c_str(), 1);
        unsetenv(kModelPhraseVariable);
    }
    // Restores each saved variable, unsetting those that were unset, before the folder is removed;
    // gtest runs this even after a failed assertion.
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(root);
    }

    // Reproduces openssl enc -aes-256-cbc -md sha256 -nosalt: EVP_BytesToKey with SHA-256, no salt
    // and one round derives the 32-byte key and 16-byte IV from the phrase and returns the key
    // length, so anything but 32 counts as failure.
    static bool Encipher(const std::string& phrase, const std::string& plain, std::string& cipher) {
        unsigned char key[32], iv[16];
        if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr,
                           reinterpret_cast<const unsigned char*>(phrase.data()), int(phrase.size()), 1, key,
                           iv) != 32)
            return false;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        // Padding adds one to sixteen bytes, so the plain length plus 16 always suffices; for 23
        // plain bytes the update writes 16, the final call 16 more, and the resize trims to 32.
        cipher.assign(plain.size() + 16, '\0');
        auto* out = reinterpret_cast<unsigned char*>(&cipher[0]);
        int n = 0, m = 0;
        const bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                        EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                                          int(plain.size())) == 1 &&
                        EVP_EncryptFinal_ex(ctx, out + n, &m) == 1;
        EVP_CIPHER_CTX_free(ctx);
        // On failure the result is cut to whatever was written, and the false return tells the
        // caller.
        cipher.resize(size_t(n + m));
        return ok;
    }
    // Creates missing parent folders first, so names like "ziridaviewer/x" can be written
    // directly.
    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // An enciphered model file of `plain` at `relative`.
    void WriteModel(const std::string& relative, const std::string& plain, const std::string& phrase) {
        std::string cipher;
        // An ASSERT here returns only from this helper; the calling test goes on, though the
        // failure is recorded.
        ASSERT_TRUE(Encipher(phrase, plain, cipher));
        Write(relative, cipher);
    }
    // The absolute path of a file in the folder, in the form the expectations compare with the
    // searched and warned paths.
    std::string Path(const std::string& relative) const { return root + "/" + relative; }

    std::string root;
    // Pairs of variable name and saved value, filled by SetUp in the order data folder, then
    // phrase.
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> saved;
};

// Protocol-buffer fields, as much as a tiny ONNX model needs.
void Varint(std::string& out, uint64_t v) {
    // Protocol-buffer base-128 varint: seven bits per byte, lowest first, high bit set on all but
    // the last; 300 gives 0xAC then 0x02.
    for (; v >= 0x80; v >>= 7) out += char(uint8_t(v) | 0x80);
    out += char(v);
}
void Field(std::string& out, int field, const std::string& bytes) {
    // The key is the field number shifted by three with wire type 2 (length-delimited), followed
    // by the length and the bytes; field 7 gives key 58.
    Varint(out, uint64_t(field) << 3 | 2);
    Varint(out, bytes.size());
    out += bytes;
}
void Field(std::string& out, int field, uint64_t value) {
    // Wire type 0: the key is the bare shifted field number, followed by the value as a varint.
    Varint(out, uint64_t(field) << 3);
    Varint(out, value);
}

// A float tensor of 1 x 1 x 4 x 4 named `name`.
std::string TensorInfo(const char* name) {
    // Builds the ONNX ValueInfoProto from the inside out: four dim_value entries into a shape,
    // elem_type 1 (float) and the shape into a tensor type, that into a type, and finally the name
    // and type into the info.
    std::string shape, tensorType, type, info;
    for (int d : {1, 1, 4, 4}) {
        std::string dim;
        Field(dim, 1, uint64_t(d));
        Field(shape, 1, dim);
    }
    Field(tensorType, 1, uint64_t(1));
    Field(tensorType, 2, shape);
    Field(type, 1, tensorType);
    Field(info, 1, std::string(name));
    Field(info, 2, type);
    return info;
}

// A network of one ReLU from "x" to "y", in ONNX.
std::string TinyOnnx() {
    // ONNX field numbers: node input 1, output 2, op_type 4; graph node 1, name 2, input 11,
    // output 12; opset version 2 set to 11; model ir_version 1 set to 6, graph 7, opset_import 8.
    std::string node, graph, opset, model;
    Field(node, 1, std::string("x"));
    Field(node, 2, std::string("y"));
    Field(node, 4, std::string("Relu"));
    Field(graph, 1, node);
    Field(graph, 2, std::string("tiny"));
    Field(graph, 11, TensorInfo("x"));
    Field(graph, 12, TensorInfo("y"));
    Field(opset, 2, uint64_t(11));
    Field(model, 1, uint64_t(6));
    Field(model, 7, graph);
    Field(model, 8, opset);
    return model;
}

// The pair's description names the format; the weights file is the network.
const std::string kNetworkText = "onnx tiny\n";
// Built once at static initialisation and written, enciphered, as the weights file of the loading
// tests.
const std::string kNetworkBytes = TinyOnnx();

TEST_F(ModelFolder, DecryptFileGivesThePlainBytes) {
    WriteModel("plain.kmx", kPlain, "Phrase1234");
    const ModelFileDecryptor decryptor("Phrase1234");
    // Pre-filled so the check shows the vector's content is replaced, not appended to.
    std::vector<uint8_t> out{1, 2, 3};
    ASSERT_TRUE(decryptor.decryptFile(Path("plain.kmx"), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), kPlain);
    // A missing file leaves the vector as it was.
    out = {7};
    EXPECT_FALSE(decryptor.decryptFile(Path("missing.kmx"), out));
    EXPECT_EQ(out, std::vector<uint8_t>{7});
}

struct SearchRow {
    const char* name;
    std::vector<const char*> files;  // below the data folder
    const char* foundPrefix;         // below the data folder; null: not found
};

class Search : public ModelFolder, public testing::WithParamInterface<SearchRow> {};

TEST_P(Search, FindsThePairWhereBothFilesLie) {
    const SearchRow& row = GetParam();
    // Each file holds a single byte: only where the files lie is under test.
    for (const char* f : row.files) Write(f, "x");
    // SetUp pointed the data folder at root, so every candidate below it is one of the files
    // written above.
    const ModelFilePair pair = FindModelFiles("SearchModel");
    if (row.foundPrefix != nullptr) {
        EXPECT_TRUE(pair.found);
        EXPECT_EQ(pair.description, Path(row.foundPrefix) + ".xml.kmx");
        EXPECT_EQ(pair.weights, Path(row.foundPrefix) + ".bin.kmx");
    } else {
        // The paths of the last candidate.
        EXPECT_FALSE(pair.found);
        EXPECT_EQ(pair.description, Path("ziridaviewer/SearchModel.xml.kmx"));
        EXPECT_EQ(pair.weights, Path("ziridaviewer/SearchModel.bin.kmx"));
    }
}

// DataFolderFirst shows the data folder itself wins over its ziridaviewer subfolder when both hold
// a pair.
INSTANTIATE_TEST_SUITE_P(
    ModelFiles, Search,
    testing::Values(SearchRow{"DataFolder", {"SearchModel.xml.kmx", "SearchModel.bin.kmx"}, "SearchModel"},
                    SearchRow{"DataFolderFirst",
                              {"SearchModel.xml.kmx", "SearchModel.bin.kmx",
                               "ziridaviewer/SearchModel.xml.kmx", "ziridaviewer/SearchModel.bin.kmx"},
                              "SearchModel"},
                    SearchRow{"ViewerFolder",
                              {"ziridaviewer/SearchModel.xml.kmx", "ziridaviewer/SearchModel.bin.kmx"},
                              "ziridaviewer/SearchModel"},
                    // Split pairs are not paired.
                    SearchRow{
                        "SplitPair", {"SearchModel.xml.kmx", "ziridaviewer/SearchModel.bin.kmx"}, nullptr},
                    SearchRow{"NoFiles", {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct BesideLibraryRow {
    const char* name;
    std::vector<const char*> files;    // below the temporary folder
    std::vector<const char*> folders;  // below the temporary folder
    const char* libraryFile;           // below the temporary folder
    const char* found;                 // below the temporary folder; null: none
};

class BesideLibrary : public ModelFolder, public testing::WithParamInterface<BesideLibraryRow> {};

TEST_P(BesideLibrary, FindsTheBuildsDataFolderFromTheLibrarysFile) {
    const BesideLibraryRow& row = GetParam();
    for (const char* f : row.files) Write(f, "x");
    for (const char* d : row.folders) fs::create_directories(Path(d));
    const std::string found = DataFolderBesideLibrary(Path(row.libraryFile));
    // A found folder comes back with a trailing slash; no folder gives an empty string.
    EXPECT_EQ(found, row.found != nullptr ? Path(row.found) + "/" : std::string());
}

// The cache file must lie one folder above the library's or program's folder, with the models in
// library/DL_models beside it; TwoFoldersDeep shows a file two folders below the build is not
// traced back to it.
INSTANTIATE_TEST_SUITE_P(
    ModelFiles, BesideLibrary,
    testing::Values(BesideLibraryRow{"SharedLibraryOfABuild",
                                     {"build/CMakeCache.txt", "build/library/libzarada_64.so.1"},
                                     {"build/library/DL_models"},
                                     "build/library/libzarada_64.so.1",
                                     "build/library/DL_models"},
                    // The viewer carries the library linked in, in a folder of its own.
                    BesideLibraryRow{"ProgramOfABuild",
                                     {"build/CMakeCache.txt", "build/viewer/ZiridaViewer"},
                                     {"build/library/DL_models"},
                                     "build/viewer/ZiridaViewer",
                                     "build/library/DL_models"},
                    BesideLibraryRow{"BuildWithoutData",
                                     {"build/CMakeCache.txt", "build/viewer/ZiridaViewer"},
                                     {},
                                     "build/viewer/ZiridaViewer",
                                     nullptr},
                    // Without the build's cache, a "library/DL_models" is no build's.
                    BesideLibraryRow{"NoBuildFolder",
                                     {"tree/lib/libzarada_64.so.1"},
                                     {"tree/library/DL_models"},
                                     "tree/lib/libzarada_64.so.1",
                                     nullptr},
                    BesideLibraryRow{"TwoFoldersDeep",
                                     {"build/CMakeCache.txt", "build/hotfolder/program/Sorvane"},
                                     {"build/library/DL_models"},
                                     "build/hotfolder/program/Sorvane",
                                     nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// This test program carries the library linked in and lies in the build's
// library folder: without a setting, its data folder is the build's,
// whatever name the program was started by.
TEST_F(ModelFolder, WithoutASettingTheProgramFindsTheBuildsDataFolder) {
    // Without the variable, the data folder must come from beside this test program's own file.
    unsetenv(kDataDirVariable);
    const std::string folder = getDataFolder();
    EXPECT_EQ(folder, DataFolderBesideLibrary(getExecutablePath()));
    // Holds only when the build placed the landmark model files in its data folder.
    EXPECT_TRUE(fileExists(folder + kLandmarkModelName + ".xml.kmx")) << folder;
}

TEST(ModelFiles, DataBesideALibraryFileNamedRelativelyIsNeverSearched) {
    EXPECT_EQ(DataFolderBesideLibrary(""), "");
    EXPECT_EQ(DataFolderBesideLibrary("library/libzarada_64.so.1"), "");
}

TEST(ModelFiles, CandidatesStayOutOfTheCurrentFolder) {
    const std::vector<std::string> candidates = ModelFileCandidates("M");
    // Exactly four candidates, the first two beside the executable; each must be absolute and free
    // of "..", so the current working folder never enters the search.
    ASSERT_EQ(candidates.size(), 4u);
    const std::string exeFolder = fs::path(getExecutablePath()).parent_path().string() + "/";
    EXPECT_EQ(candidates[0], exeFolder + "M");
    EXPECT_EQ(candidates[1], exeFolder + "DL_models/M");
    for (const std::string& c : candidates) {
        EXPECT_EQ(c.front(), '/') << c;
        EXPECT_EQ(c.find(".."), std::string::npos) << c;
    }
    EXPECT_EQ(pathBesideExecutable("x"), exeFolder + "x");
}

TEST_F(ModelFolder, NoFilesWarnsWithTheLastCandidate) {
    DL_DNN dnn(kLandmarkNetworkKind, "AbsentModel");
    testing::internal::CaptureStderr();
    // With no pair found, loading fails and prints one warning naming the ziridaviewer paths, the
    // last candidate, which the Search NoFiles row also returns.
    EXPECT_FALSE(dnn.lazyInitCPU());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning in DL_DNN: file " + Path("ziridaviewer/AbsentModel.xml.kmx") + " and/or " +
                  Path("ziridaviewer/AbsentModel.bin.kmx") + " does not exist\n");
    EXPECT_TRUE(dnn.network.empty());
    EXPECT_FALSE(dnn.initialised);
}

TEST_F(ModelFolder, WrongPhraseWarnsAndLeavesTheNetworkEmpty) {
    WriteModel("TinyModel.xml.kmx", kNetworkText, "RightPhrase");
    // An empty plain still enciphers to one block of padding, so the weights file exists and is
    // not empty.
    WriteModel("TinyModel.bin.kmx", "", "RightPhrase");
    // With the environment variable unset the phrase file applies, and it holds a phrase other
    // than the one the files were enciphered with.
    Write(kModelPhraseFile, "WrongPhrase\n");
    DL_DNN dnn(kLandmarkNetworkKind, "TinyModel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dnn.lazyInitCPU());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Warning in DL_DNN::lazyInitCPU could not decrypt the files " +
                          Path("TinyModel.xml.kmx") + " and/or " + Path("TinyModel.bin.kmx") + "\n"),
              std::string::npos)
        << errors;
    // Both phrases contain "Phrase", so this single search shows neither the right nor the wrong
    // phrase was printed.
    EXPECT_EQ(errors.find("Phrase"), std::string::npos);
    EXPECT_TRUE(dnn.network.empty());
    EXPECT_TRUE(dnn.modelDescription.empty());
}

struct PhraseRow {
    const char* name;
    const char* file;         // content of the phrase file; null: none
    const char* environment;  // null: unset
};

class PhraseSetting : public ModelFolder, public testing::WithParamInterface<PhraseRow> {};

TEST_P(PhraseSetting, LoadsTheNetworkOnceAndSelectsTheProcessor) {
    const PhraseRow& row = GetParam();
    WriteModel("TinyModel.xml.kmx", kNetworkText, "Right12345");
    WriteModel("TinyModel.bin.kmx", kNetworkBytes, "Right12345");
    if (row.file != nullptr) Write(kModelPhraseFile, row.file);
    // Set after SetUp's unsetenv; TearDown restores the saved value.
    if (row.environment != nullptr) setenv(kModelPhraseVariable, row.environment, 1);
    DL_DNN dnn(kLandmarkNetworkKind, "TinyModel");
    ASSERT_TRUE(dnn.lazyInitCPU());
    EXPECT_TRUE(dnn.initialised);
    EXPECT_FALSE(dnn.network.empty());
    ASSERT_TRUE(dnn.configuration);
    // 192 is also the CPU input width of the Landmarks row in the configuration tests.
    EXPECT_EQ(dnn.configuration->inputWidth, 192);
    // The plain model is dropped once the network holds it.
    EXPECT_TRUE(dnn.modelDescription.empty());
    // A second call reads no file but selects the configuration again.
    fs::remove_all(root);
    dnn.configuration.reset();
    EXPECT_TRUE(dnn.lazyInitCPU());
    EXPECT_TRUE(dnn.configuration);
}

// A pair whose description names no format the loader reads builds no
// network and says so.
TEST_F(ModelFolder, DescriptionOfAnotherFormatLeavesTheNetworkEmpty) {
    // "caffe" in place of "onnx" as the description's first word, while the weights are the same
    // valid network.
    WriteModel("TinyModel.xml.kmx", "caffe tiny\n", "Right12345");
    WriteModel("TinyModel.bin.kmx", kNetworkBytes, "Right12345");
    Write(kModelPhraseFile, "Right12345\n");
    DL_DNN dnn(kLandmarkNetworkKind, "TinyModel");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dnn.lazyInitCPU());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("is not an ONNX network"), std::string::npos) << errors;
    EXPECT_TRUE(dnn.network.empty());
    // The weights are dropped on this failure as well, not kept for a later try.
    EXPECT_TRUE(dnn.modelWeights.empty());
}

// The last row writes "Wrong" to the file yet loads, so the environment variable is preferred over
// the file; the second row shows a missing line end is accepted.
INSTANTIATE_TEST_SUITE_P(ModelFiles, PhraseSetting,
                         testing::Values(PhraseRow{"File", "Right12345\n", nullptr},
                                         PhraseRow{"FileWithoutLineEnd", "Right12345", nullptr},
                                         PhraseRow{"EnvironmentOverridesFile", "Wrong", "Right12345"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
