/*
 * zarada_64.h - the public interface of the enhancement library.
 *
 * Plain C, usable from C and C++. Every record here is an interface record:
 * callers allocate it, the library reads and writes it in place. Layouts are
 * little-endian with 8-byte pointers and are pinned below with static
 * assertions, so a change that moves a field fails to compile.
 *
 * Functions that take an instance handle return 0 on success or a negative
 * AV_EnhanceError code; the text of the last failure is fetched with
 * plutocarlodaniel().
 */
#ifndef ZARADA_64_H
#define ZARADA_64_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZARADA_EXTERN_C extern "C"
#else
#include <uchar.h>
#define ZARADA_EXTERN_C
#endif

#if defined(__GNUC__)
#define ZARADA_API ZARADA_EXTERN_C __attribute__((visibility("default")))
#else
#define ZARADA_API ZARADA_EXTERN_C
#endif

#ifdef __cplusplus
#define ZARADA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZARADA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* UTF-16 code unit of the wide texts inside records. */
typedef char16_t AV_WChar;

/* ------------------------------------------------------------------------ */
/* Enumerations                                                             */
/* ------------------------------------------------------------------------ */

/* Channels and byte order of a pixel. The alpha orders exist only
 * pixel-interleaved. */
typedef enum AV_ColorOrder {
    AV_BGR = 0,  /* bytes blue, green, red */
    AV_RGB = 1,  /* bytes red, green, blue */
    AV_Gray = 2, /* one grey byte */
    AV_CMYK = 3, /* cyan, magenta, yellow, black */
    AV_Lab = 4,  /* L (0..255 for 0..100), a + 128, b + 128 */
    AV_BGRA = 5, /* blue, green, red, alpha */
    AV_RGBA = 6, /* red, green, blue, alpha */
    AV_ABGR = 7, /* alpha, blue, green, red */
    AV_ARGB = 8  /* alpha, red, green, blue */
} AV_ColorOrder;

/* How the samples of an image lie in memory. */
typedef enum AV_Interleave {
    AV_PixelInt = 0, /* samples of one pixel together */
    AV_LineInt = 1,  /* one line per channel, channel after channel */
    AV_PlaneInt = 2  /* one plane per channel, plane after plane */
} AV_Interleave;

/* File formats of AV_ImageInfo.FileFormat and of the encode function. */
typedef enum AV_FileFormat {
    AV_FormatUndefined = 0,
    AV_FormatJPEG = 1,
    AV_FormatTIFF = 2,
    AV_FormatPNG = 3,
    AV_FormatBMP = 4
} AV_FileFormat;

/* Return codes of the functions that take an instance handle. */
typedef enum AV_EnhanceError {
    AV_Ok = 0,
    AV_ErrNullHandle = -1,
    AV_ErrInterleave = -2,
    AV_ErrInvalidHandle = -3,
    AV_ErrParFileNameMissing = -4,
    AV_ErrParFileRead = -5,
    AV_ErrParFileWrite = -6,
    AV_ErrImageMissing = -7,
    AV_ErrDataMissing = -8,
    AV_ErrRegionMissing = -9,
    AV_ErrNullArgument = -10,
    AV_ErrNoRedEyeAnalysis = -11,
    AV_ErrAlreadyProcessed = -14,
    AV_ErrCmsSetup = -15,
    AV_ErrGeometry = -16, /* images the geometry set-up cannot pair or describe */
    AV_ErrCropRectangle = -17,
    AV_ErrMonochrome = -18,
    AV_ErrFaceDetection = -19,
    AV_ErrNoiseReduction = -21,
    AV_ErrRedEyeDetection = -22,
    AV_ErrRedEyeCorrection = -23,
    AV_ErrColorLut = -24,
    AV_ErrSharpening = -25,
    AV_ErrResize = -26,
    AV_ErrAnalysisMaps = -27,
    AV_ErrRedEyeRegion = -28,
    AV_ErrColorOrder = -29,
    AV_ErrCmsToSRGB = -32,
    AV_ErrCmsOutput = -33,
    AV_ErrOrderInterleave = -34,
    AV_ErrGa = -36
} AV_EnhanceError;

/* ------------------------------------------------------------------------ */
/* Records                                                                  */
/* ------------------------------------------------------------------------ */

/* Opaque instance handle. */
typedef struct AV_EnhanceHandle AV_EnhanceHandle;

/* EXIF facts and attached data of an image. Absent values: -32768 for the
 * 16-bit fields and -32768.0 for the floats. */
typedef struct AV_ImageInfo {
    int16_t Orientation;     /* EXIF 274 */
    int16_t Flash;           /* EXIF 37385; odd: the flash fired */
    int16_t LightSource;     /* EXIF 37384 */
    int16_t Sharpness;       /* EXIF 41994 */
    int16_t Contrast;        /* EXIF 41992 */
    int16_t Saturation;      /* EXIF 41993 */
    int16_t ISOSpeedRatings; /* EXIF 34855 */
    int16_t Reserved14;
    float ShutterSpeedValue;  /* EXIF 37377 */
    float ExposureTime;       /* EXIF 33434 */
    float ApertureValue;      /* EXIF 37378 */
    float FNumber;            /* EXIF 33437 */
    float BrightnessValue;    /* EXIF 37379 */
    int16_t AlreadyProcessed; /* 1: the file carries this library's mark */
    int16_t Reserved38;
    int32_t InfoReserved;
    float SharpeningScale;
    unsigned char* IccInputProfile;
    int32_t IccInputProfileSize;
    int32_t Reserved60;
    unsigned char* IccOutputProfile;
    int32_t IccOutputProfileSize;
    int32_t Reserved76;
    unsigned char* AlphaData;
    int32_t AlphaSize;
    int32_t AlphaPresent;
    int32_t ResolutionUnit; /* 0 none, 1 per inch, 2 per centimetre, -32768 undefined */
    float ResolutionX;
    float ResolutionY;
    int32_t FileFormat; /* AV_FileFormat */
} AV_ImageInfo;

typedef struct AV_EyeRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} AV_EyeRect;

typedef struct AV_FaceResult {
    int32_t CenterX;
    int32_t CenterY;
    int32_t SizeX;
    int32_t SizeY;
    double Reliability;
    int32_t FaceOrientation;
    float Angle;
    int32_t EyeCount; /* 2; 0 when the eyes could not be placed: the facial landmark network
                         could not be loaded (or run), and no red eye was searched in this face */
    AV_EyeRect Eyes[2];
    int32_t Reserved68;
    void* Landmarks; /* LandmarkCount 4-byte values: (float x, float y, int32 label) triples */
    int32_t LandmarkCount;
    int32_t Reserved84;
} AV_FaceResult;

typedef struct AV_RedEyeResult {
    int32_t CenterX;
    int32_t CenterY;
    int32_t Size;
    int32_t Reserved12;
    double Reliability;
    int32_t Processed;
    int32_t Reserved28;
} AV_RedEyeResult;

#define AV_MAX_FACES 128
#define AV_MAX_REDEYES 256
#define AV_TEXT_SIZE 1024

typedef struct AV_Image {
    int32_t Width;
    int32_t Height;
    int32_t BytesPerLine;
    int32_t Reserved12;
    unsigned char* Data;
    int32_t ColorOrder; /* AV_ColorOrder */
    int32_t Interleave; /* AV_Interleave */
    AV_ImageInfo Info;
    char FileName[AV_TEXT_SIZE]; /* UTF-8 */
    char IccInputText[AV_TEXT_SIZE];
    char IccOutputText[AV_TEXT_SIZE];
    char IccInfoText[AV_TEXT_SIZE];
    int32_t InputColorSpace;
    int32_t IccInputApplied;
    int32_t IccOutputApplied;
    int32_t CmsError;
    int16_t IsMonochrome;
    int16_t IsArtificial;
    int16_t IeApplied;
    int16_t RerApplied;
    int16_t NrApplied;
    int16_t LocalShpApplied;
    int16_t GlobalShpApplied;
    int16_t FdApplied;
    int16_t ResizeApplied;
    int16_t GaApplied;
    int16_t SkinToneAdjApplied;
    int16_t AdaptiveFlashApplied;
    double BrightnessCorrStrength;
    double ColorCorrStrength;
    double ContrastCorrStrength;
    double NoiseStrength;
    double SkinToneAdjStrength;
    double AdaptiveFlashStrength;
    uint32_t FaceCount;
    int32_t Reserved4332;
    AV_FaceResult Faces[AV_MAX_FACES];
    uint32_t RedEyeCount;
    uint32_t RedEyeProcessedCount;
    AV_RedEyeResult RedEyes[AV_MAX_REDEYES];
    double OrientationLikelihood[4];
    double Seconds;
    double ResizeFactorX;
    double ResizeFactorY;
    int32_t RoiTop;
    int32_t RoiLeft;
    int32_t RoiBottom; /* inclusive */
    int32_t RoiRight;  /* inclusive */
    void* EngineImage; /* the instance's engine image of the last call */
} AV_Image;

/* Per-call options of the process and interactive red-eye functions. */
typedef struct AV_ProcessOptions {
    int32_t RegionCenterX;
    int32_t RegionCenterY;
    int32_t RegionWidth;
    int32_t RegionHeight;
    float RedEyeStrength;
    int32_t RegionReserved;
    int32_t Reserved24;
    int32_t RedEyeMode;
    int32_t RedEyeUndo;
    int32_t ResizeMode; /* 0..4 */
    int32_t CropTop;
    int32_t CropLeft;
    int32_t CropBottom; /* inclusive */
    int32_t CropRight;  /* inclusive */
    float ShadowCorrection;
    int32_t MonochromeMode;
    float MonochromeToneB;
    float MonochromeToneG;
    float MonochromeToneR;
} AV_ProcessOptions;

typedef struct AV_EnhanceStatistics {
    double TotalSeconds;
    double TotalMPixIn;
    double TotalMPixOut;
    int32_t ImageCount;
    int32_t Reserved28;
    double MPixPerSecIn;
    double MPixPerSecOut;
    double MeanMPixIn;
    double MeanMPixOut;
    double SecPerMPixIn;
    double SecPerMPixOut;
    double MeanSeconds;
} AV_EnhanceStatistics;

/* Correction of one zone (skin, sky, vegetation). */
typedef struct AV_ZonePars {
    float huerotation;
    float saturation;
    float brightness;
    float contrast;
    float strength;
} AV_ZonePars;

/* The parameter record: 36 floats followed by 10 int32 mode switches. */
typedef struct AV_EnhancePars {
    /* [Gpars] */
    float brightness;
    float contrast;
    float b;
    float g;
    float r;
    float saturation;
    float shpglobalstrength;
    float brstrength;
    float ccstrength;
    float shplocalstrength;
    float nrstrength;
    float nrmonostrength;
    float gastrength;
    float rerstrength;
    float fdstrength;
    float eyestrength;
    /* [Lpars] */
    float shadowfac;
    float highlightfac;
    float colorfac;
    float skintoneadjfac;
    float addflashfac;
    /* [Lpars.skin], [Lpars.sky], [Lpars.veg] */
    AV_ZonePars skin;
    AV_ZonePars sky;
    AV_ZonePars veg;
    /* [Config] */
    int32_t Enhancemode;
    int32_t RERmode;
    int32_t SHPmode;
    int32_t NoiseRedMode;
    int32_t SKIPmode;
    int32_t FDmode;
    int32_t GAmode;
    int32_t ProcessingSequence;
    int32_t WFmode;
    int32_t AFFmode;
} AV_EnhancePars;

/* A parameter set as it is kept in a parameter INI file. */
typedef struct AV_EnhanceParFile {
    AV_EnhancePars Pars;
    int32_t ResizeOn;
    int32_t ResizeFacDetMode;
    int32_t ResizePixSize;
    double ResizeFactor;
    int32_t OutputProfileMode;
    AV_WChar OutputProfilePath[AV_TEXT_SIZE];
    int32_t ResizeMode;
    int32_t CropTop;
    int32_t CropLeft;
    int32_t CropBottom;
    int32_t CropRight;
    int32_t WriteResultFiles;
    int32_t JpegComprQuality;
    double DPIResolutionSaveDefault;
    int32_t DPIResolutionSaveMode;
    double MonochromeToneB;
    double MonochromeToneG;
    double MonochromeToneR;
    float ShadowCorrection;
    int32_t MonochromeMode;
} AV_EnhanceParFile;

/* ------------------------------------------------------------------------ */
/* Layout checks                                                            */
/* ------------------------------------------------------------------------ */

ZARADA_STATIC_ASSERT(sizeof(void*) == 8, "the interface records assume 8-byte pointers");
ZARADA_STATIC_ASSERT(sizeof(AV_ImageInfo) == 112, "AV_ImageInfo size");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, ShutterSpeedValue) == 16, "AV_ImageInfo.ShutterSpeedValue");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, AlreadyProcessed) == 36, "AV_ImageInfo.AlreadyProcessed");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, InfoReserved) == 40, "AV_ImageInfo.InfoReserved");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, SharpeningScale) == 44, "AV_ImageInfo.SharpeningScale");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, IccInputProfile) == 48, "AV_ImageInfo.IccInputProfile");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, IccInputProfileSize) == 56, "AV_ImageInfo.IccInputProfileSize");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, IccOutputProfile) == 64, "AV_ImageInfo.IccOutputProfile");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, IccOutputProfileSize) == 72, "AV_ImageInfo.IccOutputProfileSize");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, AlphaData) == 80, "AV_ImageInfo.AlphaData");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, AlphaSize) == 88, "AV_ImageInfo.AlphaSize");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, AlphaPresent) == 92, "AV_ImageInfo.AlphaPresent");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, ResolutionUnit) == 96, "AV_ImageInfo.ResolutionUnit");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, ResolutionX) == 100, "AV_ImageInfo.ResolutionX");
ZARADA_STATIC_ASSERT(offsetof(AV_ImageInfo, FileFormat) == 108, "AV_ImageInfo.FileFormat");

ZARADA_STATIC_ASSERT(sizeof(AV_FaceResult) == 88, "AV_FaceResult size");
ZARADA_STATIC_ASSERT(offsetof(AV_FaceResult, Reliability) == 16, "AV_FaceResult.Reliability");
ZARADA_STATIC_ASSERT(offsetof(AV_FaceResult, Angle) == 28, "AV_FaceResult.Angle");
ZARADA_STATIC_ASSERT(offsetof(AV_FaceResult, Eyes) == 36, "AV_FaceResult.Eyes");
ZARADA_STATIC_ASSERT(offsetof(AV_FaceResult, Landmarks) == 72, "AV_FaceResult.Landmarks");
ZARADA_STATIC_ASSERT(offsetof(AV_FaceResult, LandmarkCount) == 80, "AV_FaceResult.LandmarkCount");

ZARADA_STATIC_ASSERT(sizeof(AV_RedEyeResult) == 32, "AV_RedEyeResult size");
ZARADA_STATIC_ASSERT(offsetof(AV_RedEyeResult, Reliability) == 16, "AV_RedEyeResult.Reliability");
ZARADA_STATIC_ASSERT(offsetof(AV_RedEyeResult, Processed) == 24, "AV_RedEyeResult.Processed");

ZARADA_STATIC_ASSERT(sizeof(AV_Image) == 23880, "AV_Image size");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, Data) == 16, "AV_Image.Data");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, ColorOrder) == 24, "AV_Image.ColorOrder");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, Info) == 32, "AV_Image.Info");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, FileName) == 144, "AV_Image.FileName");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, IccInputText) == 1168, "AV_Image.IccInputText");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, IccOutputText) == 2192, "AV_Image.IccOutputText");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, IccInfoText) == 3216, "AV_Image.IccInfoText");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, InputColorSpace) == 4240, "AV_Image.InputColorSpace");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, CmsError) == 4252, "AV_Image.CmsError");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, IsMonochrome) == 4256, "AV_Image.IsMonochrome");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, AdaptiveFlashApplied) == 4278, "AV_Image.AdaptiveFlashApplied");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, BrightnessCorrStrength) == 4280, "AV_Image.BrightnessCorrStrength");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, AdaptiveFlashStrength) == 4320, "AV_Image.AdaptiveFlashStrength");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, FaceCount) == 4328, "AV_Image.FaceCount");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, Faces) == 4336, "AV_Image.Faces");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, RedEyeCount) == 15600, "AV_Image.RedEyeCount");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, RedEyes) == 15608, "AV_Image.RedEyes");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, OrientationLikelihood) == 23800, "AV_Image.OrientationLikelihood");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, Seconds) == 23832, "AV_Image.Seconds");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, ResizeFactorX) == 23840, "AV_Image.ResizeFactorX");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, RoiTop) == 23856, "AV_Image.RoiTop");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, RoiRight) == 23868, "AV_Image.RoiRight");
ZARADA_STATIC_ASSERT(offsetof(AV_Image, EngineImage) == 23872, "AV_Image.EngineImage");

ZARADA_STATIC_ASSERT(sizeof(AV_ProcessOptions) == 76, "AV_ProcessOptions size");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, RedEyeStrength) == 16, "AV_ProcessOptions.RedEyeStrength");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, RedEyeMode) == 28, "AV_ProcessOptions.RedEyeMode");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, ResizeMode) == 36, "AV_ProcessOptions.ResizeMode");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, CropTop) == 40, "AV_ProcessOptions.CropTop");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, ShadowCorrection) == 56,
                     "AV_ProcessOptions.ShadowCorrection");
ZARADA_STATIC_ASSERT(offsetof(AV_ProcessOptions, MonochromeToneR) == 72, "AV_ProcessOptions.MonochromeToneR");

ZARADA_STATIC_ASSERT(sizeof(AV_EnhanceStatistics) == 88, "AV_EnhanceStatistics size");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceStatistics, ImageCount) == 24, "AV_EnhanceStatistics.ImageCount");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceStatistics, MPixPerSecIn) == 32, "AV_EnhanceStatistics.MPixPerSecIn");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceStatistics, MeanSeconds) == 80, "AV_EnhanceStatistics.MeanSeconds");

ZARADA_STATIC_ASSERT(sizeof(AV_ZonePars) == 20, "AV_ZonePars size");
ZARADA_STATIC_ASSERT(sizeof(AV_EnhancePars) == 184, "AV_EnhancePars size");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, shpglobalstrength) == 24, "AV_EnhancePars.shpglobalstrength");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, eyestrength) == 60, "AV_EnhancePars.eyestrength");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, shadowfac) == 64, "AV_EnhancePars.shadowfac");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, skin) == 84, "AV_EnhancePars.skin");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, sky) == 104, "AV_EnhancePars.sky");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, veg) == 124, "AV_EnhancePars.veg");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, Enhancemode) == 144, "AV_EnhancePars.Enhancemode");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, ProcessingSequence) == 172,
                     "AV_EnhancePars.ProcessingSequence");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhancePars, AFFmode) == 180, "AV_EnhancePars.AFFmode");

ZARADA_STATIC_ASSERT(sizeof(AV_WChar) == 2, "wide texts are UTF-16");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, ResizeOn) == 184, "AV_EnhanceParFile.ResizeOn");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, ResizeFactor) == 200, "AV_EnhanceParFile.ResizeFactor");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, OutputProfilePath) == 212,
                     "AV_EnhanceParFile.OutputProfilePath");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, ResizeMode) == 2260, "AV_EnhanceParFile.ResizeMode");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, DPIResolutionSaveDefault) == 2288,
                     "AV_EnhanceParFile.DPIResolutionSaveDefault");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, MonochromeToneB) == 2304,
                     "AV_EnhanceParFile.MonochromeToneB");
ZARADA_STATIC_ASSERT(offsetof(AV_EnhanceParFile, MonochromeMode) == 2332, "AV_EnhanceParFile.MonochromeMode");
ZARADA_STATIC_ASSERT(sizeof(AV_EnhanceParFile) == 2336, "AV_EnhanceParFile size");

/* ------------------------------------------------------------------------ */
/* Functions                                                                */
/* ------------------------------------------------------------------------ */

/* Instance: create for colour order AV_BGR or AV_RGB and an interleave;
 * null when it cannot be built. */
ZARADA_API AV_EnhanceHandle* trackdonaldtick(int32_t colorOrder, int32_t interleave);
/* Instance: destroy; a null or invalid handle is ignored. */
ZARADA_API void trickdonaldtrick(AV_EnhanceHandle* handle);
/* Does nothing and returns null, whatever it is given. */
ZARADA_API void* tricktrackdonald(void* anything);

/* Parameters: set (clamps strengths in the caller's record) and read. */
ZARADA_API int32_t gundelclarabelladaisy(AV_EnhanceHandle* handle, AV_EnhancePars* pars);
ZARADA_API int32_t donalddilbertgustav(AV_EnhanceHandle* handle, AV_EnhancePars* pars);
/* Parameter INI file: load and set (copies the result into pars when not
 * null), and save. File names are UTF-8. */
ZARADA_API int32_t plutomickeyminnie(AV_EnhanceHandle* handle, AV_EnhancePars* pars, const char* fileName);
ZARADA_API int32_t clarabelladaisygoofy(AV_EnhanceHandle* handle, const char* fileName);

/* Analyse an image without correcting it. */
ZARADA_API int32_t minniegundelgoofy(AV_EnhanceHandle* handle, AV_Image* image);
/* Enhance an image in place. */
ZARADA_API int32_t mickeydanielcarl(AV_EnhanceHandle* handle, AV_Image* image);
/* Enhance source into destination (may be the source) under options (may
 * be null). */
ZARADA_API int32_t roadrunnermickeygoofy(AV_EnhanceHandle* handle, AV_Image* source, AV_Image* destination,
                                         AV_ProcessOptions* options);
/* Interactive red-eye correction: one region, then finish. */
ZARADA_API int32_t daisydaniel(AV_EnhanceHandle* handle, AV_Image* image, AV_ProcessOptions* options);
ZARADA_API int32_t tweetydagobert(AV_EnhanceHandle* handle, AV_Image* image);

/* Processing statistics of the instance. */
ZARADA_API int32_t tweetyplutosylvester(AV_EnhanceHandle* handle, AV_EnhanceStatistics* statistics);
/* Copy the text of the last failure into a buffer of AV_TEXT_SIZE bytes. */
ZARADA_API int32_t plutocarlodaniel(AV_EnhanceHandle* handle, char* text);

/* Record initialisers. */
ZARADA_API void tweetymickeygoofy(AV_ProcessOptions* options);
ZARADA_API void goofymickeytweety(AV_Image* image, int32_t colorOrder, int32_t interleave);
ZARADA_API void dagobertdaisydaniel(AV_ImageInfo* info);

/* Decode a JPEG, PNG, TIFF, WebP or camera-raw file held in memory into an
 * image record; the record's buffers come from malloc and belong to the
 * caller. 0 on success, -1 otherwise. */
ZARADA_API int32_t mickeyplutodagobert(AV_Image* image, const unsigned char* data, int32_t size);
/* Encode an image record as JPEG (1), TIFF (2) or PNG (3) into a malloc'ed
 * buffer that belongs to the caller. 0 on success, -1 otherwise. */
ZARADA_API int32_t goofymickeydagobert(AV_Image* image, unsigned char** buffer, int32_t* size,
                                       int32_t format);
/* The library's version text. */
ZARADA_API const char* donaldtracktick(void);

#endif /* ZARADA_64_H */
