/*
 * Loads an enciphered ONNX network on first use and runs it on the processor, either as a tiled
 * image-to-image pass or through retry loops that shrink the tile size. lazyInitCPU must run
 * first: it creates the configuration manager, deciphers the model pair into the two byte vectors,
 * builds the network and drops the bytes. On every call it also refreshes the configuration and
 * the backend. SetTileGeometry turns the configuration and inputScale into the tile sizes inferMat
 * reads. The member success, set by inferMat or a subclass step, tells the retry loops when to
 * stop.
 */
#include "dl_dnn.h"

#include <cmath>
#include <cstring>
#include <future>
#include <iostream>

#include <opencv2/imgproc.hpp>

#include "faces/dl_gpu_booking.h"
#include "faces/model_file_decryptor.h"
#include "faces/model_files.h"

namespace {

// A retry loop runs while the input scale is at least this: ten attempts
// from 1.0 down by 0.1.
constexpr float kSmallestInputScale = 0.09f;
constexpr float kInputScaleStep = 0.1f;
// Smallest tile side of the image operation's retries.
constexpr int32_t kMinTileSide = 16;

// The planes of image `i` of an N x C x H x W result as one C-channel image;
// three planes are merged in reverse order (the networks work in blue,
// green, red), other counts in order.
cv::Mat TileResult(const cv::Mat& result, int i, int channels, int height, int width) {
    std::vector<cv::Mat> planes;
    for (int c = 0; c < channels; ++c)
        planes.emplace_back(height, width, CV_32F, const_cast<float*>(result.ptr<float>(i, c)));
    if (channels == 3) std::swap(planes[0], planes[2]);
    cv::Mat merged;
    // merge copies the planes into one interleaved matrix, so the returned image no longer refers
    // to result.
    cv::merge(planes, merged);
    return merged;
}

// The description file of a model pair: one line whose first word is the
// format of the network in the weights file.
bool DescribesOnnx(const std::vector<uint8_t>& description) {
    static constexpr char kOnnx[] = "onnx";
    const size_t n = sizeof kOnnx - 1;
    if (description.size() < n || std::memcmp(description.data(), kOnnx, n) != 0) return false;
    // Matches "onnx" only as a whole first word: "onnx" and "onnx net" pass, while "onnxfoo" and
    // "ONNX" fail.
    return description.size() == n || description[n] == ' ' || description[n] == '\n';
}

}  // namespace

DL_DNN::DL_DNN(int32_t kind, const std::string& modelName) : kind(kind), modelName(modelName) {}

DL_DNN::~DL_DNN() {
    initialised = false;
    releaseModelBuffers();
    configuration.reset();
    configurationManager.reset();
}

// Base hooks: both pre-checks accept everything, the steps only report whether a network exists,
// and inferImages always fails, so subclasses supply the real work.
bool DL_DNN::checkInputA(const cv::Mat&) { return true; }
bool DL_DNN::checkInputB(const cv::Mat&) { return true; }
bool DL_DNN::isLoaded() { return !network.empty(); }
bool DL_DNN::runStepC(const cv::Mat&, cv::Mat&) { return !network.empty(); }
bool DL_DNN::inferImages(AE_Image*, AE_Image*) { return false; }
bool DL_DNN::runStepA(const cv::Mat&, cv::Mat&) { return !network.empty(); }
bool DL_DNN::runStepB(const cv::Mat&, cv::Mat&) { return !network.empty(); }

void DL_DNN::releaseModelBuffers() {
    modelDescription.clear();
    // clear alone keeps the capacity; shrink_to_fit asks to return the memory of the deciphered
    // bytes.
    modelDescription.shrink_to_fit();
    modelWeights.clear();
    modelWeights.shrink_to_fit();
}

void DL_DNN::SelectProcessor() {
    network.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    network.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
}

std::string DL_DNN::selectConfiguration() {
    DL_GPUBooking& booking = DL_GPUBooking::instance();
    // Without a manager the configuration stays as it was; for a kind outside 0 to 9
    // getConfiguration throws, and the exception leaves this call.
    if (configurationManager) configuration = configurationManager->getConfiguration();
    return booking.device();
}

bool DL_DNN::lazyInitCPU() {
    // The load runs once. A failed attempt leaves the network empty and initialised false, so the
    // next call retries and builds a new manager.
    if (!initialised && network.empty()) {
        configurationManager = std::make_shared<DL_ConfigurationManager>(kind, modelName);
        const ModelFilePair pair = FindModelFiles(modelName);
        if (!pair.found) {
            std::cerr << "Warning in DL_DNN: file " << pair.description << " and/or " << pair.weights
                      << " does not exist" << std::endl;
            return false;
        }
        std::string phrase;
        // Each stage runs only if the previous one succeeded, and any failure reaches the same
        // cleanup below.
        bool deciphered = ReadModelPassPhrase(pair.description, phrase);
        if (deciphered) {
            const ModelFileDecryptor descriptionDecryptor(phrase);
            deciphered = descriptionDecryptor.decryptFile(pair.description, modelDescription);
        }
        if (deciphered) {
            const ModelFileDecryptor weightsDecryptor(phrase);
            deciphered = weightsDecryptor.decryptFile(pair.weights, modelWeights);
        }
        // Overwrites the pass phrase after both files are handled, whether or not deciphering
        // succeeded.
        if (!phrase.empty()) std::fill(phrase.begin(), phrase.end(), '\0');
        if (!deciphered) {
            std::cerr << "Warning in DL_DNN::lazyInitCPU could not decrypt the files " << pair.description
                      << " and/or " << pair.weights << std::endl;
            // Drops any partly deciphered bytes, so a failed load keeps no model data.
            releaseModelBuffers();
            return false;
        }
        // The description names the format of the weights file, which holds
        // the whole network; ONNX is the only format read.
        if (!DescribesOnnx(modelDescription)) {
            std::cerr << "Warning in DL_DNN::lazyInitCPU: the model " << pair.description
                      << " is not an ONNX network" << std::endl;
            releaseModelBuffers();
            return false;
        }
        // Reads the network from modelWeights in memory, so the bytes must still be present here;
        // invalid bytes throw before initialised is set.
        cv::dnn::Net loaded =
            cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(modelWeights.data()), modelWeights.size());
        network = loaded;
        initialised = true;
        // The network holds its own copy of the parameters.
        releaseModelBuffers();
    }
    // Runs on every call, including calls after the load.
    selectConfiguration();
    SelectProcessor();
    return true;
}

// The tile is the configured input minus the border on both sides, times inputScale. For example,
// kind 7 (256 wide, border 12) gives 232 at scale 1.0 and roundf(232 x 0.9) = 209 at 0.9. Without
// a configuration the previous geometry stays.
void DL_DNN::SetTileGeometry(bool atLeast16) {
    if (!configuration) return;
    batchSize = configuration->batchSize;
    inputChannels = configuration->inputChannels;
    border = configuration->pad;
    tileWidth = int32_t(std::roundf(float(configuration->inputWidth - 2 * border) * inputScale));
    tileHeight = int32_t(std::roundf(float(configuration->inputHeight - 2 * border) * inputScale));
    // Only the loop in inference clamps. Kind 1's 24 x 24 input gives roundf(2.4) = 2 at scale
    // 0.1, which is raised to 16.
    if (atLeast16) {
        if (tileWidth < kMinTileSide) tileWidth = kMinTileSide;
        if (tileHeight < kMinTileSide) tileHeight = kMinTileSide;
    }
}

bool DL_DNN::inferMat(const cv::Mat& in, cv::Mat& out) {
    if (network.empty()) return false;
    success = false;
    // The geometry must come from SetTileGeometry; the initial -1 values fail this assert.
    CV_Assert(tileWidth > 0 && tileHeight > 0 && border >= 0 && batchSize > 0);
    // Tile counts round up. A 500-wide input with 232-wide tiles needs nx = 3, covering 696
    // columns, so extraX = 196.
    const uint64_t nx = uint64_t(std::ceil(double(in.cols) / double(tileWidth)));
    const uint64_t ny = uint64_t(std::ceil(double(in.rows) / double(tileHeight)));
    const int extraX = int(nx * uint64_t(tileWidth)) - in.cols;
    const int extraY = int(ny * uint64_t(tileHeight)) - in.rows;

    std::vector<cv::Mat> tiles;
    bool partialX = false, partialY = false;
    for (uint64_t r = 0; r < ny; ++r) {
        for (uint64_t c = 0; c < nx; ++c) {
            const int x0 = int(c) * tileWidth, y0 = int(r) * tileHeight;
            int w = std::min(in.cols, tileWidth), h = std::min(in.rows, tileHeight);
            bool shortX = false, shortY = false;
            // The last tile of a row is cut at the image edge, and extra right border makes up the
            // shortfall. In the example, 36 real columns plus 196 padding keep every padded tile
            // tileWidth + 2 x border wide.
            if (c == nx - 1 && extraX != 0) {
                w = in.cols - x0;
                shortX = partialX = true;
            }
            if (r == ny - 1 && extraY != 0) {
                h = in.rows - y0;
                shortY = partialY = true;
            }
            cv::Mat padded;
            // Because the source is a region of in, copyMakeBorder takes border pixels from
            // neighbouring parts of in where they exist and replicates only beyond the image edge,
            // so tiles overlap by the border.
            cv::copyMakeBorder(in(cv::Rect(x0, y0, w, h)), padded, border, border + (shortY ? extraY : 0),
                               border, border + (shortX ? extraX : 0), cv::BORDER_REPLICATE);
            tiles.push_back(padded);
        }
    }

    const float paddedWidth = float(tileWidth + 2 * border), paddedHeight = float(tileHeight + 2 * border);
    uint64_t k = 0;
    // column is 1-based and row is 0-based. Both advance left to right, then down, in the same
    // order the tiles were pushed.
    int column = 1, row = 0;
    // Tiles go to the network batchSize at a time, and the last batch may be smaller: 7 tiles with
    // batchSize 4 make calls of 4 and 3.
    for (size_t first = 0; first < tiles.size(); first += size_t(batchSize)) {
        const size_t last = std::min(tiles.size(), first + size_t(batchSize));
        const std::vector<cv::Mat> batch(tiles.begin() + std::ptrdiff_t(first),
                                         tiles.begin() + std::ptrdiff_t(last));
        const cv::Mat blob =
            cv::dnn::blobFromImages(batch, 1.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
        network.setInput(blob, "", 1.0, cv::Scalar());
        const cv::Mat result = network.forward();
        CV_Assert(result.dims == 4);
        // The output geometry comes from the first result and is kept for later calls on the same
        // object.
        if (outputChannels == -1 || outputHeight == -1 || outputWidth == -1) {
            outputChannels = result.size[1];
            outputHeight = result.size[2];
            outputWidth = result.size[3];
        }
        // rx and ry are output pixels per padded input pixel; an output twice the padded size
        // gives rx = 2.
        const float rx = float(outputWidth) / paddedWidth;
        const float ry = float(outputHeight) / paddedHeight;
        // out is allocated only when empty and the output has 1 to 4 channels; otherwise its
        // existing size and type are used.
        if (out.empty() && outputChannels >= 1 && outputChannels <= 4)
            out.create(int(float(in.rows) * ry), int(float(in.cols) * rx), CV_32FC(outputChannels));
        for (size_t i = 0; i < batch.size(); ++i) {
            ++k;
            // k counts the tiles copied so far, so k % nx == 0 marks the last tile of a row, which
            // needs the extra right crop; the bottom crop applies on the last row.
            const int rightCrop = border + ((k % nx) == 0 && partialX ? extraX : 0);
            const int bottomCrop = border + (partialY && uint64_t(row + 1) == ny ? extraY : 0);
            const cv::Mat tile = TileResult(result, int(i), outputChannels, outputHeight, outputWidth);
            // source drops the scaled border on the left and top, and the border plus any padding
            // on the right and bottom. With rx = 1, border 12 and extraX 196, the last tile keeps
            // 256 - 208 - 12 = 36 columns.
            const cv::Rect source(int(rx * float(border)), int(ry * float(border)),
                                  int(float(outputWidth) - rx * float(rightCrop) - rx * float(border)),
                                  int(float(outputHeight) - ry * float(bottomCrop) - ry * float(border)));
            // target is the tile's unpadded position scaled to output pixels. It has the same size
            // as source, so copyTo writes straight into out.
            const cv::Rect target(int(float(tileWidth) * rx * float(column - 1)),
                                  int(float(tileHeight) * ry * float(row)), source.width, source.height);
            CV_Assert(out.type() == tile.type());
            cv::Mat destination = out(target);
            tile(source).copyTo(destination);
            // After the nx-th column, the position wraps to column 1 of the next row.
            if (uint64_t(column) == nx) {
                ++row;
                column = 1;
            } else {
                ++column;
            }
        }
    }
    // success is set only after every batch finished; an exception leaves it false for the retry
    // loops.
    success = true;
    return true;
}

bool DL_DNN::inference(AE_Image* in, AE_Image* out) {
    // The load result is ignored here; the empty-network check below covers a failed load. In
    // direct mode the image operation runs once, without retries.
    lazyInitCPU();
    if (direct) {
        const bool result = inferImages(in, out);
        releaseModelBuffers();
        return result;
    }
    if (network.empty()) return false;
    // The image operation's pre-check sees no matrix: the default accepts.
    if (!checkInputB(cv::Mat())) return false;
    inputScale = 1.0f;
    while (inputScale >= kSmallestInputScale) {
        SetTileGeometry(true);
        success = false;
        try {
            // The run goes to a separate thread and get() waits for it, re-raising any exception
            // into the catch. The return value is discarded, so only success decides the outcome.
            std::async(std::launch::async, [this, in, out] { return inferImages(in, out); }).get();
        } catch (...) {
            success = false;
        }
        if (success) {
            releaseModelBuffers();
            return true;
        }
        std::cerr
            << "Warning in DL_DNN: Not enough GPU memory to perform the current inference. Retrying with a "
               "reduced Input layer size."
            << std::endl;
        // Every unsuccessful attempt prints the warning above and then lowers the scale.
        inputScale -= kInputScaleStep;
    }
    // After the last scale fails, backend and target are set again and one synchronous attempt
    // runs with the smallest scale's geometry; its return value is the result.
    SelectProcessor();
    const bool result = inferImages(in, out);
    releaseModelBuffers();
    return result;
}

// Unlike inference, this runs steps on the calling thread, lets exceptions propagate, does not
// raise tiles to 16 and releases the model bytes after each attempt.
bool DL_DNN::RunWithRetries(PreCheck check, Step step, const cv::Mat& in, cv::Mat& out) {
    lazyInitCPU();
    if (network.empty()) return false;
    if (!(this->*check)(in)) return false;
    inputScale = 1.0f;
    while (inputScale >= kSmallestInputScale) {
        SetTileGeometry(false);
        (this->*step)(in, out);
        releaseModelBuffers();
        // The step's return value is ignored inside the loop; only the success member ends it
        // early.
        if (success) return true;
        inputScale -= kInputScaleStep;
    }
    SelectProcessor();
    return (this->*step)(in, out);
}

bool DL_DNN::runWithInputScaling(const cv::Mat& in, cv::Mat& out) {
    return RunWithRetries(&DL_DNN::checkInputA, &DL_DNN::runStepA, in, out);
}

bool DL_DNN::runWithInputScalingB(const cv::Mat& in, cv::Mat& out) {
    return RunWithRetries(&DL_DNN::checkInputB, &DL_DNN::runStepB, in, out);
}

bool DL_DNN::runWithInputScalingC(const cv::Mat& in, cv::Mat& out) {
    return RunWithRetries(&DL_DNN::checkInputB, &DL_DNN::runStepC, in, out);
}
