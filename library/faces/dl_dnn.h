// DL_DNN: the wrapper around one network of OpenCV's dnn module that is
// loaded from an enciphered model-file pair (model_files.h). It owns the
// network, the deciphered model bytes until a run has used them, the run
// configuration and the geometry of the network input, and runs the network
// as a tiled image-to-image operation (inferMat), as an image operation with
// retries at a smaller input (inference), or through three retry drivers
// for subclasses that supply their own steps. Every network runs on the
// OpenCV backend and the processor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "faces/dl_configuration_manager.h"

class AE_Image;

// Kind of the facial landmark network in the configuration tables.
constexpr int32_t kLandmarkNetworkKind = 5;

class DL_DNN {
  public:
    DL_DNN(int32_t kind, const std::string& modelName);
    virtual ~DL_DNN();
    DL_DNN(const DL_DNN&) = delete;
    DL_DNN& operator=(const DL_DNN&) = delete;

    virtual bool checkInputA(const cv::Mat& in);
    virtual bool checkInputB(const cv::Mat& in);
    // True when the network is not empty.
    virtual bool isLoaded();
    // Default steps: true when the network is not empty.
    virtual bool runStepC(const cv::Mat& in, cv::Mat& out);
    // Tiled run of `in` (any depth and channel count the network takes) into
    // `out`: tiles of tileWidth x tileHeight with `border` replicated pixels
    // on every side, batchSize tiles per network call, the valid part of
    // each result copied back. An empty `out` is allocated as 32-bit float
    // with the output's channel count (1 to 4) and the output/input scale.
    // False only without a network; OpenCV failures raise cv::Exception.
    virtual bool inferMat(const cv::Mat& in, cv::Mat& out);
    // Image operation the retry loop of `inference` runs; false here.
    virtual bool inferImages(AE_Image* in, AE_Image* out);
    virtual bool runStepA(const cv::Mat& in, cv::Mat& out);
    virtual bool runStepB(const cv::Mat& in, cv::Mat& out);

    // Loads the network on first use: finds the model-file pair, deciphers
    // it with the pass phrase of its setting and builds the ONNX network the
    // weights file holds (the description file names the format); then
    // (on every call) selects the configuration and the processor. False
    // when the files are missing, cannot be deciphered or are not ONNX (a
    // warning on
    // standard error names the files). Bytes that are no valid network
    // raise cv::Exception.
    bool lazyInitCPU();
    // Selects the configuration of the manager's device; returns the booked
    // device name.
    std::string selectConfiguration();
    // Runs inferImages with retries: up to ten attempts from input scale 1.0
    // down by 0.1 (tile sides at least 16), each on a worker thread, then
    // one final synchronous run. The input scale starts at 1.0 on every call.
    bool inference(AE_Image* in, AE_Image* out);
    // Retry drivers: pre-check A with step A, pre-check B with step B,
    // pre-check B with step C.
    bool runWithInputScaling(const cv::Mat& in, cv::Mat& out);
    bool runWithInputScalingB(const cv::Mat& in, cv::Mat& out);
    bool runWithInputScalingC(const cv::Mat& in, cv::Mat& out);
    // Empties both deciphered byte vectors.
    void releaseModelBuffers();

    int32_t kind;
    std::string modelName;
    bool initialised = false;
    bool direct = false;
    cv::dnn::Net network;
    int32_t batchSize = -1;
    int32_t inputChannels = 0;
    int32_t tileWidth = -1;
    int32_t tileHeight = -1;
    int32_t border = 0;
    int32_t outputChannels = -1;
    int32_t outputHeight = -1;
    int32_t outputWidth = -1;
    std::shared_ptr<DL_ConfigurationManager> configurationManager;
    bool success = false;
    float inputScale = 1.0f;
    std::shared_ptr<DL_Configuration> configuration;
    std::vector<uint8_t> modelDescription;
    std::vector<uint8_t> modelWeights;

  protected:
    // Sets the processor as backend and target of the network.
    void SelectProcessor();

  private:
    using PreCheck = bool (DL_DNN::*)(const cv::Mat&);
    using Step = bool (DL_DNN::*)(const cv::Mat&, cv::Mat&);
    bool RunWithRetries(PreCheck check, Step step, const cv::Mat& in, cv::Mat& out);
    // Copies batch size, channels and border from the configuration and
    // sets the tile sides for the current input scale.
    void SetTileGeometry(bool atLeast16);
};
