// The entry of automatic red-eye detection.
#pragma once

class AE_Image;
class CAE_FaceDetection;
class CAE_RedEyeRemoval;

// Runs the detection stages on the working image in their fixed order: the
// pixel classification, the first candidate pass on the cleaned plane, the
// cluster pass, the second candidate pass, the candidate features, the
// partner rule and the face confirmation (`faces` may be null: only the
// inside-face marks are set then); clears the candidates' correction state
// and rebuilds the image's result table. planeA and planeB stay for the
// correction. 0 with done bit 0x40 set, or -1 with the reason in errorText.
int RemoveRedEyes(CAE_RedEyeRemoval& rer, CAE_FaceDetection* faces, AE_Image& image);
