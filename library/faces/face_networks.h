// The face detector's three network texts (Caffe prototxt) and their shared
// trained weights (Caffe binary model), generated at build time by
// tools/face_networks and linked into the library's read-only data. Each
// size is 0 when the library was built without the networks.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t kFaceNetworkStage1[];
extern const size_t kFaceNetworkStage1Size;
extern const uint8_t kFaceNetworkStage2[];
extern const size_t kFaceNetworkStage2Size;
extern const uint8_t kFaceNetworkStage3[];
extern const size_t kFaceNetworkStage3Size;
extern const uint8_t kFaceNetworkWeights[];
extern const size_t kFaceNetworkWeightsSize;
