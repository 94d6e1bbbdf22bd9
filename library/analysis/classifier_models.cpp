// The trained warm-cast classifier models (types 0 to 14) and noise models
// (noise types 5, 6, 7, 9, 10, 11), and their set-up into a user's record.
//
// Every model is two Gaussian classes with a mean, an inverse covariance, the
// determinant of the covariance and a prior.  The covariance itself is not
// trained data: its matrix is allocated with the class model and never read.
//
// Where the inverse covariances come from.  The trained inverse covariance
// is known only for classifier type 0; there the off-diagonal and second
// diagonal elements are the trained values to six digits, and the first
// diagonal element carries the digits beyond its six shown ones that make
// the determinant of the inverse exactly the reciprocal of the seven-digit
// covariance determinant.  For the other twenty models the inverse is a
// stand-in built from the two class means and the covariance determinant:
//
//   spread   s_k = max(|mean0_k - mean1_k|, 0.05 x max(|mean0_k|, |mean1_k|))
//   inverse  Q_kk = lambda / s_k^2,  Q_kl = 0 for k != l
//   lambda   = (prod_k s_k^2 / det)^(1/n)
//
// so Q is diagonal and positive definite, each feature is weighted by the
// inverse square of how far the two classes lie apart in it (the floor keeps
// features whose class means nearly coincide finite), and the product of its
// diagonal is exactly 1 / det, the reciprocal of the class's covariance
// determinant.  The same spreads serve both classes; only lambda differs.
// The values below are those formulas evaluated once in double precision;
// the unit test recomputes them from the means and determinants.
//
// Priors: where the two printed priors of a model do not sum to 1 (type 0),
// class 0 takes the complement of class 1, which rounds to the printed
// value.  The priors of noise types 9, 10 and 11 are single-precision values
// widened to double, class 0 being the single-precision complement of class 1
// (0.2 is held as 0.199999988079071), so both sum to exactly 1.
#include "analysis/classifier_models.h"

#include <cstddef>

namespace {

struct TrainedModel {
    uint32_t stamp;
    uint32_t dimension;
    double prior[2];
    double determinant[2];
    const double* mean[2];
    // n x n row-major when fullInverse, else the n diagonal elements.
    const double* inverse[2];
    bool fullInverse;
};

// classifier type 0
constexpr double kType0Mean0[] = {-17.21, -22.61};
constexpr double kType0Mean1[] = {-43.81, -63.4};
constexpr double kType0Inverse0[] = {0.013478561996630889, -0.00788161, -0.00788161, 0.00849833};
constexpr double kType0Inverse1[] = {0.006543421225747995, -0.00393993, -0.00393993, 0.0039535};

// classifier type 1
constexpr double kType1Mean0[] = {25.06, -24.96, -33.86, 28.69};
constexpr double kType1Mean1[] = {23.38, -44.37, -64.28, 31.88};
constexpr double kType1Inverse0[] = {0.18172164465924415, 0.001361363653555919, 0.0005542514050350219,
                                     0.05040154576765669};
constexpr double kType1Inverse1[] = {0.15928979879020194, 0.0011933159798429402, 0.0004858342271376985,
                                     0.044179943996763636};

// classifier type 2
constexpr double kType2Mean0[] = {22.55, -23.97, -34.66, 28.59};
constexpr double kType2Mean1[] = {23.28, -44.41, -64.44, 31.89};
constexpr double kType2Inverse0[] = {0.3906189033414722, 0.0012667690210231741, 0.0005967739127248213,
                                     0.04859944808647817};
constexpr double kType2Inverse1[] = {0.28864604672457445, 0.000936073156991728, 0.00044098334520639503,
                                     0.03591233922157383};

// classifier type 3
constexpr double kType3Mean0[] = {21.96, 1.962, -23.91, 1.383, 3.233, -35.1, 28.56};
constexpr double kType3Mean1[] = {23.25, 12.35, -44.43, 7.55, 25.52, -64.51, 31.89};
constexpr double kType3Inverse0[] = {1.6206889934519397,  0.024992817699106114, 0.006405077521486595,
                                     0.07091387319739414, 0.005429700530377632, 0.003118092928354162,
                                     0.2432151569590641};
constexpr double kType3Inverse1[] = {0.5338539444726477,  0.008232618575224046,  0.0021098285441031516,
                                     0.02335898563957556, 0.0017885399710609459, 0.001027097867486999,
                                     0.08011492113707677};

// classifier type 4
constexpr double kType4Mean0[] = {30.99,  49.33, 21.19, 28.05,  -25.01, -125.7,
                                  -105.0, 10.65, 36.3,  -36.89, 28.51};
constexpr double kType4Mean1[] = {36.68,  80.69, 23.16, 10.33,  -44.52, -148.3,
                                  -118.6, 18.44, 10.4,  -64.65, 31.81};
constexpr double kType4Inverse0[] = {0.03963612739896163,   0.0013048591654127696, 0.33066124462921576,
                                     0.004086846379731624,  0.0033713295690115724, 0.002512458344979092,
                                     0.00693805808975737,   0.021146613763432624,  0.0019130055071950659,
                                     0.0016652399637401502, 0.1178386799156588};
constexpr double kType4Inverse1[] = {0.045406088239302915,  0.0014948117864347049, 0.3787966846464731,
                                     0.004681781988202793,  0.003862105052632383,  0.002878205132438904,
                                     0.007948053922169643,  0.024224995566293237,  0.0021914879823563987,
                                     0.0019076543975176472, 0.13499284237323217};

// classifier type 5
constexpr double kType5Mean0[] = {30.91,  49.36, 20.67, 25.49,  -25.56, -125.9,
                                  -104.6, 11.0,  31.66, -37.95, 27.55};
constexpr double kType5Mean1[] = {36.66,  80.83, 23.15, 9.894,  -44.71, -148.3,
                                  -118.8, 18.49, 10.03, -64.79, 31.7};
constexpr double kType5Inverse0[] = {0.04875583926868889,  0.0016276792993554416, 0.26209513784811206,
                                     0.006627288442562629, 0.004395666848423601,  0.0032126712687759558,
                                     0.007994395634898947, 0.02873417223536188,   0.0034454764604754658,
                                     0.002237676510775651, 0.09359790598467269};
constexpr double kType5Inverse1[] = {0.04767682844733833,   0.001591657284268918,  0.2562947353895886,
                                     0.006480620555126038,  0.0042983867653065225, 0.003141571947823901,
                                     0.007817472428784571,  0.028098259014513738,  0.0033692249500651182,
                                     0.0021881547056744623, 0.09152649966846407};

// classifier type 6
constexpr double kType6Mean0[] = {131.6, 101.0, 2.479, 1.723, 151.3, 77.57, 4.102};
constexpr double kType6Mean1[] = {136.2, 84.32, 12.57, 7.672, 174.0, 45.34, 25.98};
constexpr double kType6Inverse0[] = {0.055615075495177996, 0.009270318646780136, 0.02532901741385503,
                                     0.072878397930341,    0.005005356794566023, 0.002482939536323989,
                                     0.005388545060855183};
constexpr double kType6Inverse1[] = {0.022915725248072474, 0.0038197570205602887, 0.01043660911527254,
                                     0.030028932418444485, 0.0020624152723265243, 0.001023074404113868,
                                     0.0022203047825067085};

// classifier type 7
constexpr double kType7Mean0[] = {0.1616, 0.1473, 0.09047, 0.1144, 0.121, 0.1235, 0.1052};
constexpr double kType7Mean1[] = {0.5642, 0.495, 0.5519, 0.4611, 0.5062, 0.4817, 0.5714};
constexpr double kType7Inverse0[] = {93.58463862962336,  125.47081744248675, 71.24271390645322,
                                     126.19566178957987, 102.23028037684092, 118.22271963177208,
                                     69.79230959791606};
constexpr double kType7Inverse1[] = {76.40903606960943,  102.44313977199715, 58.16752809314083,
                                     103.03495332893235, 83.46794190908723,  96.52528642379127,
                                     56.98331670172715};

// classifier type 8
constexpr double kType8Mean0[] = {0.2895, 1.413};
constexpr double kType8Mean1[] = {0.1127, 1.271};
constexpr double kType8Inverse0[] = {7.987861128381557, 12.382785173458688};
constexpr double kType8Inverse1[] = {14.566972216575476, 22.5817255315933};

// classifier type 9
constexpr double kType9Mean0[] = {124.3,   91.95,    48.02,    50.75,   55.01,  66.45,
                                  0.01409, 0.006081, 0.001288, 0.03859, 0.1741, 2.269};
constexpr double kType9Mean1[] = {136.2,    83.96,    36.77,    49.37,   58.65,   44.63,
                                  0.004122, 0.001616, 0.000744, 0.03952, 0.09189, 2.496};
constexpr double kType9Inverse0[] = {0.001118305770927746, 0.00248062393732274,  0.0012512654239690102,
                                     0.024594748560142158, 0.011952306501409687, 0.0003326174244171709,
                                     1593.8169097480095,   7943.493826994723,    535126.7849165961,
                                     40558.38078733206,    23.431775214367647,   3.073284562500301};
constexpr double kType9Inverse1[] = {0.001291109511078806, 0.0028639368964627093, 0.0014446144621342771,
                                     0.028395197998708155, 0.013799210380982774,  0.00038401440051523427,
                                     1840.0979629987448,   9170.944743243492,     617816.0746373181,
                                     46825.5753925316,     27.052518754001273,    3.5481771015131214};

// classifier type 10
constexpr double kType10Mean0[] = {127.1,    89.99,    46.01,     50.34,   55.35,  63.25,
                                   0.003631, 0.002089, 0.0005775, 0.04779, 0.1493, 2.348};
constexpr double kType10Mean1[] = {136.4,    83.25,     36.16,     49.14,   58.58,   43.5,
                                   0.002366, 0.0005506, 0.0004064, 0.04039, 0.08333, 2.497};
constexpr double kType10Inverse0[] = {0.0016242027243045388, 0.003092333595107382, 0.0014478836726027453,
                                      0.02217377827990165,   0.013464836586672944, 0.0003601404739627621,
                                      87785.96361455413,     59356.404974032375,   4798506.778434721,
                                      2565.3267645197225,    32.27848654296883,    6.327520995680368};
constexpr double kType10Inverse1[] = {0.0016860305131675415, 0.003210048056332741, 0.001502999604049174,
                                      0.023017857446418145,  0.013977396417473692, 0.0003738497781351989,
                                      91127.67209852427,     61615.89833621273,    4981169.360829898,
                                      2662.979895614703,     33.507217058521,      6.568387869188819};

// classifier type 11
constexpr double kType11Mean0[] = {126.8, 89.91, 45.91, 50.19, 1.953, 156.8, 55.28, 32.8, 57.7, 63.17};
constexpr double kType11Mean1[] = {136.5, 83.24, 36.15, 49.14, 5.043, 175.4, 58.56, 36.87, 82.69, 43.46};
constexpr double kType11Inverse0[] = {0.007652903347185621, 0.016185198463812216, 0.007559099493758984,
                                      0.11433923887580578,  0.0754141322291027,   0.0020813437274155855,
                                      0.06693018254914254,  0.043469123021370216, 0.0011530209137463642,
                                      0.0018535164655044969};
constexpr double kType11Inverse1[] = {0.006296153467216261, 0.0133157951698149,   0.0062189796901284365,
                                      0.09406853355223901,  0.062044289411545585, 0.0017123513693212472,
                                      0.05506442219385577,  0.0357626716569601,   0.0009486068612805324,
                                      0.0015249146097108693};

// classifier type 12
constexpr double kType12Mean0[] = {122.2, 84.91, 41.98, 49.37, 2.445, 162.2, 56.73, 33.02, 59.58, 55.88};
constexpr double kType12Mean1[] = {136.2, 82.22, 35.12, 49.04, 5.362, 176.0, 58.89, 36.92, 84.03, 41.56};
constexpr double kType12Inverse0[] = {0.0030802578391676792, 0.033495421900748744, 0.01282906222060672,
                                      0.09907791980483176,   0.0709529218769764,   0.00317018765215744,
                                      0.06963378873879096,   0.03969300042582935,  0.0010099163795348192,
                                      0.002944130842498985};
constexpr double kType12Inverse1[] = {0.0024606241568719068, 0.026757384796030386, 0.010248330515917961,
                                      0.07914711547337944,   0.05667982444557599,  0.0025324634254720226,
                                      0.05562605199033686,   0.03170824028579179,  0.0008067586447813327,
                                      0.002351880865272682};

// classifier type 13
constexpr double kType13Mean0[] = {0.183,  0.2031, 0.4156, 0.2915, 0.2083, 0.2001, 0.2293,
                                   0.1946, 0.2767, 0.236,  0.2407, 0.289,  0.1846};
constexpr double kType13Mean1[] = {0.6337, 0.5867, 0.7849, 0.3642, 0.5417, 0.5332, 0.5633,
                                   0.6524, 0.6949, 0.623,  0.6891, 0.6205, 0.5125};
constexpr double kType13Inverse0[] = {
    42.08981412048623,  58.10251439292055, 62.68931272851294, 1617.6453073158295, 76.91675131953178,
    77.05536084478548,  76.64065192641623, 40.79439974714907, 48.885950870399746, 57.086076332907936,
    42.522708187458115, 77.80097837930596, 79.51870350671379};
constexpr double kType13Inverse1[] = {
    37.16555901257166,  51.304869659612955, 55.355040176694224, 1428.3905354952312, 67.91795402180155,
    68.04034706625107,  67.67415659711354,  36.02170032979923,  43.16658863730168,  50.40734873937596,
    37.547807077297726, 68.69873183366066,  70.21549345221531};

// classifier type 14
constexpr double kType14Mean0[] = {86.71, 172.4, 112.7};
constexpr double kType14Mean1[] = {48.95, 173.9, 92.96};
constexpr double kType14Inverse0[] = {0.0006532236547072008, 0.012319319016902423, 0.002390185336471004};
constexpr double kType14Inverse1[] = {0.0004906294969447275, 0.009252912457179303, 0.001795243360810439};

// noise type 5
constexpr double kNoise5Mean0[] = {0.1245, 0.7764, 0.04408, 27.81, 8.461};
constexpr double kNoise5Mean1[] = {0.4131, 0.8961, 0.03957, 38.95, 8.804};
constexpr double kNoise5Inverse0[] = {0.3126591484750184, 1.817504494326762, 1280.296948890042,
                                      0.00020984248112095708, 0.13438899860952025};
constexpr double kNoise5Inverse1[] = {0.4040068106496832, 2.348513381667736, 1654.353277453881,
                                      0.0002711508425388935, 0.17365258934355188};

// noise type 6
constexpr double kNoise6Mean0[] = {0.03696, 8.547, 28.12, 0.7691};
constexpr double kNoise6Mean1[] = {0.03335, 8.538, 38.05, 0.9027};
constexpr double kNoise6Inverse0[] = {1307.6314719960735, 0.09331089431360429, 0.00017282289324567097,
                                      0.9547438117515007};
constexpr double kNoise6Inverse1[] = {1611.3781851507138, 0.11498586777230552, 0.00021296752642822677,
                                      1.1765190603095452};

// noise type 7
constexpr double kNoise7Mean0[] = {30.47, 0.8775, 5.355, 0.457, 0.02764};
constexpr double kNoise7Mean1[] = {39.18, 0.9304, 7.871, 0.6282, 0.03148};
constexpr double kNoise7Inverse0[] = {0.0013748049426450905, 37.27057137778997, 0.0164761645736478,
                                      3.5585237946996426, 7073.183841235451};
constexpr double kNoise7Inverse1[] = {0.0012416752502198566, 33.66146324169941, 0.014880689714634644,
                                      3.213932963243388, 6388.249738919018};

// noise type 9
constexpr double kNoise9Mean0[] = {0.3492, 0.07441, 8.329, 3.32, 7.345, 30.55};
constexpr double kNoise9Mean1[] = {0.4565, 0.03336, 11.03, 7.551, 7.74, 33.89};
constexpr double kNoise9Inverse0[] = {6.002541304903738,     41.01174781969355,   0.009472954095372582,
                                      0.0038605443899117596, 0.44293541919778884, 0.006195005089850404};
constexpr double kNoise9Inverse1[] = {4.9023710555506375,    33.49494742910927,  0.007736712437076545,
                                      0.0031529680704255178, 0.3617524092303187, 0.005059559293104863};

// noise type 10
constexpr double kNoise10Mean0[] = {0.4344, 0.03633, 11.06, 4.719, 5.843, 35.1};
constexpr double kNoise10Mean1[] = {0.623, 0.02869, 17.03, 10.43, 7.928, 43.52};
constexpr double kNoise10Inverse0[] = {8.653892474323342,    5273.611762903673,   0.008636667681118666,
                                       0.009437795249567909, 0.07080806932145962, 0.004341808740020398};
constexpr double kNoise10Inverse1[] = {6.146502173210182,    3745.628485393067,   0.006134268114469589,
                                       0.006703275917039598, 0.05029204525668656, 0.0030838073081425736};

// noise type 11
constexpr double kNoise11Mean0[] = {32.21, 11.3, 4.251, 6.278, 0.4242, 0.03055};
constexpr double kNoise11Mean1[] = {36.43, 16.26, 9.182, 6.574, 0.6143, 0.02734};
constexpr double kNoise11Inverse0[] = {0.005673923651088392, 0.004107192294324046, 0.0041556444642019096,
                                       0.9352096540579323,   2.7960449938456087,   9806.145315752217};
constexpr double kNoise11Inverse1[] = {0.006343549245751635, 0.004591915257058213, 0.004646085659161665,
                                       1.0455813050076628,   3.126028865121334,    10963.447791465851};
// Classifier types 0 to 14, in type order: stamp, n, priors, determinants,
// means, inverses.
// clang-format off
constexpr TrainedModel kClassifierModels[kClassifierTypeCount] = {
    {0x4a0d57d6, 2, {1.0 - 0.0523707, 0.0523707}, {1.907469e4, 9.665228e4}, {kType0Mean0, kType0Mean1}, {kType0Inverse0, kType0Inverse1}, true},
    {0x4a0d6112, 4, {0.903152, 0.096848}, {1.447e8, 2.451e8}, {kType1Mean0, kType1Mean1}, {kType1Inverse0, kType1Inverse1}, false},
    {0x4a0d66e1, 4, {0.893372, 0.106628}, {6.968e7, 2.337e8}, {kType2Mean0, kType2Mean1}, {kType2Inverse0, kType2Inverse1}, false},
    {0x4a0d6ac9, 7, {0.888798, 0.111202}, {1.32e10, 3.137e13}, {kType3Mean0, kType3Mean1}, {kType3Inverse0, kType3Inverse1}, false},
    {0x4a0d6de9, 11, {0.872445, 0.127555}, {3.067e22, 6.878e21}, {kType4Mean0, kType4Mean1}, {kType4Inverse0, kType4Inverse1}, false},
    {0x4a0d7071, 11, {0.861297, 0.138703}, {3.099e21, 3.964e21}, {kType5Mean0, kType5Mean1}, {kType5Inverse0, kType5Inverse1}, false},
    {0x4a0d7284, 7, {0.851253, 0.148747}, {1.569e13, 7.781e15}, {kType6Mean0, kType6Mean1}, {kType6Inverse0, kType6Inverse1}, false},
    {0x4a0d7a4a, 7, {0.810945, 0.189055}, {1.123e-14, 4.643e-14}, {kType7Mean0, kType7Mean1}, {kType7Inverse0, kType7Inverse1}, false},
    {0x4a13c523, 2, {0.806686, 0.193314}, {0.01011, 0.00304}, {kType8Mean0, kType8Mean1}, {kType8Inverse0, kType8Inverse1}, false},
    {0x4a13c87d, 12, {0.786568, 0.213432}, {0.0001489, 2.655e-5}, {kType9Mean0, kType9Mean1}, {kType9Inverse0, kType9Inverse1}, false},
    {0x4a13ca64, 12, {0.705847, 0.294153}, {9.762e-8, 6.235e-8}, {kType10Mean0, kType10Mean1}, {kType10Inverse0, kType10Inverse1}, false},
    {0x4a13e707, 10, {0.694797, 0.305203}, {9.571e18, 6.737e19}, {kType11Mean0, kType11Mean1}, {kType11Inverse0, kType11Inverse1}, false},
    {0x4a13eadb, 10, {0.6, 0.4}, {4.125e18, 3.898e19}, {kType12Mean0, kType12Mean1}, {kType12Inverse0, kType12Inverse1}, false},
    {0x4a165c7b, 13, {0.588561, 0.411439}, {2.964e-25, 1.494e-24}, {kType13Mean0, kType13Mean1}, {kType13Inverse0, kType13Inverse1}, false},
    {0x4a2fbe4b, 3, {0.661215, 0.338785}, {5.199e7, 1.227e8}, {kType14Mean0, kType14Mean1}, {kType14Inverse0, kType14Inverse1}, false},
};
// clang-format on

struct NoiseModel {
    uint32_t type;
    TrainedModel model;
};

// clang-format off
constexpr NoiseModel kNoiseModels[] = {
    {5, {0x48efd36e, 5, {0.629703, 0.370297}, {48.74, 13.53}, {kNoise5Mean0, kNoise5Mean1}, {kNoise5Inverse0, kNoise5Inverse1}, false}},
    {6, {0x48f3a396, 4, {0.631111, 0.368889}, {49.67, 21.54}, {kNoise6Mean0, kNoise6Mean1}, {kNoise6Inverse0, kNoise6Inverse1}, false}},
    {7, {0x48f60a24, 5, {0.709697, 0.290303}, {0.04706, 0.07831}, {kNoise7Mean0, kNoise7Mean1}, {kNoise7Inverse0, kNoise7Inverse1}, false}},
    {9, {0x48f8a4c0, 6, {double{1.0f - 0.8f}, double{0.8f}}, {4.048e4, 1.364e5}, {kNoise9Mean0, kNoise9Mean1}, {kNoise9Inverse0, kNoise9Inverse1}, false}},
    {10, {0x4901d281, 6, {double{1.0f - 0.66f}, double{0.66f}}, {874.4, 6.811e3}, {kNoise10Mean0, kNoise10Mean1}, {kNoise10Inverse0, kNoise10Inverse1}, false}},
    {11, {0x4901dd11, 6, {double{1.0f - 0.57f}, double{0.57f}}, {402.7, 206.2}, {kNoise11Mean0, kNoise11Mean1}, {kNoise11Inverse0, kNoise11Inverse1}, false}},
};
// clang-format on

// Allocates the two class models of the dimension and copies the constants.
std::unique_ptr<AE_Bayes> BuildModel(const TrainedModel& trained) {
    const uint32_t n = trained.dimension;
    auto bayes = std::make_unique<AE_Bayes>(static_cast<int32_t>(n));
    bayes->priorMode = 1;
    for (int cls = 0; cls < 2; ++cls) {
        AE_MultiVarGauss* gauss = bayes->Model(cls);
        for (uint32_t k = 0; k < n; ++k) gauss->mean->data[k] = trained.mean[cls][k];
        AV_Matrix& inverse = *gauss->inverseCovariance;
        if (trained.fullInverse) {
            for (uint32_t k = 0; k < n * n; ++k) inverse.data[k] = trained.inverse[cls][k];
        } else {
            inverse.Fill(0.0);
            for (uint32_t k = 0; k < n; ++k) inverse.At(k, k) = trained.inverse[cls][k];
        }
        gauss->determinant = trained.determinant[cls];
        gauss->prior = trained.prior[cls];
    }
    return bayes;
}

uint32_t SetUp(const TrainedModel* trained, std::unique_ptr<AE_Bayes>& model, uint32_t& stamp) {
    model.reset();
    if (!trained) return 0;
    stamp = trained->stamp;
    model = BuildModel(*trained);
    return trained->dimension;
}

}  // namespace

uint32_t SetUpClassifierModel(AE_ClassifierCascade& record, uint32_t type) {
    const TrainedModel* trained = type < kClassifierTypeCount ? &kClassifierModels[type] : nullptr;
    return SetUp(trained, record.model, record.stamp);
}

uint32_t SetUpNoiseModel(std::unique_ptr<AE_Bayes>& model, uint32_t& stamp, uint32_t type) {
    const TrainedModel* trained = nullptr;
    for (const auto& entry : kNoiseModels) {
        if (entry.type == type) trained = &entry.model;
    }
    return SetUp(trained, model, stamp);
}
