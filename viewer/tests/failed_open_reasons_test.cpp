// Every failed open names its own reason in the window's language, also
// when another failure came just before it; the library's texts and the
// colour-management text of the open image follow a language switch.
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QString>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/image_folder.h"
#include "support/modal_answerer.h"
#include "support/panel_test_window.h"
#include "viewer/driver/enhance.h"
#include "viewer/driver/library_texts.h"

namespace {

using viewer_testing::ModalAnswerer;

// The reasons in the window's four languages: English, German, French,
// Spanish (UTF-8).
enum Reason { kNotAnImage, kTooLarge, kTruncated, kUnreadable, kReasonCount };

const char* const kReasonTexts[kReasonCount][4] = {
    {"The file is not an image, or its format is not supported.",
     "Die Datei ist kein Bild, oder ihr Format wird nicht unterst\xc3\xbctzt.",
     "Le fichier n'est pas une image, ou son format n'est pas pris en charge.",
     "El archivo no es una imagen o su formato no es compatible."},
    {"The image is too large to open (60000 x 60000 pixels).",
     "Das Bild ist zu gro\xc3\x9f zum \xc3\x96"
     "ffnen (60000 x 60000 Pixel).",
     "L'image est trop grande pour \xc3\xaatre ouverte (60000 x 60000 pixels).",
     "La imagen es demasiado grande para abrirla (60000 x 60000 p\xc3\xadxeles)."},
    {"The file ends early: the image data is incomplete.",
     "Die Datei endet vorzeitig: Die Bilddaten sind unvollst\xc3\xa4ndig.",
     "Le fichier se termine pr\xc3\xa9matur\xc3\xa9ment : les donn\xc3\xa9"
     "es de l'image sont incompl\xc3\xa8tes.",
     "El archivo termina antes de tiempo: los datos de la imagen est\xc3\xa1n incompletos."},
    {"The file cannot be read.", "Die Datei kann nicht gelesen werden.",
     "Le fichier ne peut pas \xc3\xaatre lu.", "No se puede leer el archivo."},
};

// Language numbers of the window, in the column order of the texts.
const int kLanguages[4] = {0, 1, 2, 4};
const char* const kLanguageNames[4] = {"English", "German", "French", "Spanish"};

QString ReasonText(Reason reason, int column) { return QString::fromUtf8(kReasonTexts[reason][column]); }

QByteArray SmallJpeg() {
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// A JPEG cut after two fifths of its bytes.
QByteArray TruncatedJpeg() {
    const QByteArray bytes = SmallJpeg();
    return bytes.left(bytes.size() * 2 / 5);
}

// A small JPEG whose frame header declares 60000 x 60000 pixels.
QByteArray JpegBomb() {
    QByteArray bytes = SmallJpeg();
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0) return QByteArray();
    // Marker, length (2), precision (1), height (2), width (2).
    for (int offset : {frame + 5, frame + 7}) {
        bytes[offset] = char(60000 >> 8);
        bytes[offset + 1] = char(60000 & 0xFF);
    }
    return bytes;
}

QByteArray PlainText() { return QByteArrayLiteral("this is no image, only text under an image name\n"); }

// One hostile file: how it is made in the folder and the reason it gives.
struct FailedFile {
    const char* name;
    const char* file;
    Reason reason;
    // Writes the file; false when this machine cannot make it (the reason
    // goes to *why).
    bool (*make)(const QString& path, std::string* why);
    // The file is refused by its permissions: the superuser opens it under
    // the file-system identity of an unprivileged user.
    bool asUnprivilegedUser = false;
};

// The calling thread's file-system identity as an unprivileged user while
// it lives (for the superuser, who otherwise reads every file); `active`
// tells whether the identity changed.
class UnprivilegedFileAccess {
  public:
    UnprivilegedFileAccess() {
        if (geteuid() != 0) return;
        setfsuid(kNobody);
        setfsgid(kNobody);
        active = int(setfsuid(kNobody)) == int(kNobody);
    }
    ~UnprivilegedFileAccess() {
        if (geteuid() != 0) return;
        setfsuid(0);
        setfsgid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;
    bool active = false;

  private:
    static constexpr uid_t kNobody = 65534;
};

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const FailedFile kFiles[] = {
    {"TextNamedJpg", "text.jpg", kNotAnImage,
     [](const QString& path, std::string*) { return WriteBytes(path, PlainText()); }},
    {"Bomb", "bomb.jpg", kTooLarge,
     [](const QString& path, std::string*) { return WriteBytes(path, JpegBomb()); }},
    {"TruncatedJpeg", "truncated.jpg", kTruncated,
     [](const QString& path, std::string*) { return WriteBytes(path, TruncatedJpeg()); }},
    // A folder under an image's name is there but cannot be read as a file.
    {"FolderNamedJpg", "folder.jpg", kUnreadable,
     [](const QString& path, std::string*) { return QDir().mkdir(path); }},
    // A photo its owner may only write, in a folder open to everyone.
    {"NoReadPermission", "locked.jpg", kUnreadable,
     [](const QString& path, std::string* why) {
         const QString folder = QFileInfo(path).absolutePath();
         const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::ExeOther;
         if (!WriteBytes(path, SmallJpeg()) || !QFile::setPermissions(folder, open) ||
             !QFile::setPermissions(path, QFileDevice::WriteOwner)) {
             *why = "cannot set the permissions";
             return false;
         }
         UnprivilegedFileAccess access;
         if (QFile(path).open(QIODevice::ReadOnly)) {
             *why = "the file stays readable (no unprivileged file-system identity to take)";
             return false;
         }
         return true;
     },
     true},
};
constexpr int kFileCount = int(sizeof kFiles / sizeof kFiles[0]);

struct FailedOpenRow {
    int file;      // index into kFiles
    int language;  // column of the texts
};

std::ostream& operator<<(std::ostream& os, const FailedOpenRow& row) {
    return os << kFiles[row.file].name << "_" << kLanguageNames[row.language];
}

std::vector<FailedOpenRow> AllRows() {
    std::vector<FailedOpenRow> rows;
    for (int file = 0; file < kFileCount; ++file)
        for (int language = 0; language < 4; ++language) rows.push_back({file, language});
    return rows;
}

class FailedOpenReasonTest : public ::testing::TestWithParam<FailedOpenRow> {
  protected:
    ~FailedOpenReasonTest() override { m_window->SetLanguage(0); }

    // Opens the file and gives the text of the box that refused it.
    QString FailedOpenText(const QString& path) {
        const int before = int(m_answerer.MessageBoxTexts().size());
        m_answerer.AnswerMessageBox(QMessageBox::Ok);
        QString errMsg;
        EXPECT_FALSE(m_window->OpenImage(path, errMsg)) << path.toStdString();
        EXPECT_EQ(m_answerer.Pending(), 0u);
        EXPECT_TRUE(m_answerer.Unexpected().isEmpty());
        if (int(m_answerer.MessageBoxTexts().size()) != before + 1) return QString();
        return m_answerer.MessageBoxTexts().last();
    }

    viewer_testing::ImageFolder m_folder;
    viewer_testing::PanelTestWindow m_window;
    ModalAnswerer m_answerer;
};

// The file of the row is opened right after the next file of the table
// failed (a different reason where the table has one), so a reason left
// over from that failure would show.
TEST_P(FailedOpenReasonTest, NamesItsOwnReasonAfterAnotherFailure) {
    const FailedOpenRow row = GetParam();
    const FailedFile& file = kFiles[row.file];
    int previous = (row.file + 1) % kFileCount;
    while (kFiles[previous].reason == file.reason) previous = (previous + 1) % kFileCount;
    std::string why;
    const QString path = m_folder.pathOf(QLatin1String(file.file));
    if (!file.make(path, &why)) {
        ASSERT_FALSE(why.empty()) << "could not write " << file.file;
        GTEST_SKIP() << file.name << ": " << why;
    }
    const QString previousPath = m_folder.pathOf(QLatin1String(kFiles[previous].file));
    ASSERT_TRUE(kFiles[previous].make(previousPath, &why)) << why;

    m_window->SetLanguage(kLanguages[row.language]);
    const QString previousText = FailedOpenText(previousPath);
    EXPECT_TRUE(previousText.contains(ReasonText(kFiles[previous].reason, row.language)))
        << previousText.toStdString();

    QString text;
    {
        std::unique_ptr<UnprivilegedFileAccess> access;
        if (file.asUnprivilegedUser) access = std::make_unique<UnprivilegedFileAccess>();
        text = FailedOpenText(path);
    }
    EXPECT_TRUE(text.contains(ReasonText(file.reason, row.language))) << text.toStdString();
    EXPECT_FALSE(text.contains(ReasonText(kFiles[previous].reason, row.language))) << text.toStdString();
    // Nothing of the image-file code's own English text reaches the box.
    EXPECT_FALSE(text.contains(QStringLiteral("LoadImageFile"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("AllocateMemory"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("PNG"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FilesAndLanguages, FailedOpenReasonTest, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<FailedOpenRow>& info) {
                             return std::string(kFiles[info.param.file].name) + "_" +
                                    kLanguageNames[info.param.language];
                         });

// The first failure of a run names its reason too.
TEST(FailedOpenFirstTest, TheFirstFailureOfARunNamesItsReason) {
    viewer_testing::ImageFolder folder;
    viewer_testing::PanelTestWindow window;
    ModalAnswerer answerer;
    const QString path = folder.pathOf(QStringLiteral("text.jpg"));
    ASSERT_TRUE(WriteBytes(path, PlainText()));
    answerer.AnswerMessageBox(QMessageBox::Ok);
    QString errMsg;
    EXPECT_FALSE(window->OpenImage(path, errMsg));
    ASSERT_EQ(answerer.MessageBoxTexts().size(), 1);
    EXPECT_TRUE(answerer.MessageBoxTexts().first().contains(ReasonText(kNotAnImage, 0)))
        << answerer.MessageBoxTexts().first().toStdString();
}

// A library text in each language: the library's own pieces translated,
// what it adds around them kept.
struct LibraryTextRow {
    int language;  // column
    const char* text;
    const char* expected;  // UTF-8
};

std::ostream& operator<<(std::ostream& os, const LibraryTextRow& row) { return os << row.text; }

class LibraryTextTest : public ::testing::TestWithParam<LibraryTextRow> {
  protected:
    ~LibraryTextTest() override { m_window->SetLanguage(0); }
    viewer_testing::PanelTestWindow m_window;
};

TEST_P(LibraryTextTest, IsShownInTheWindowsLanguage) {
    m_window->SetLanguage(kLanguages[GetParam().language]);
    EXPECT_EQ(viewer::TranslateLibraryText(QLatin1String(GetParam().text)).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LibraryTextTest,
    ::testing::Values(
        LibraryTextRow{0, "Running the correction steps: image already processed",
                       "Running the correction steps: image already processed"},
        LibraryTextRow{1, "Running the correction steps: image already processed",
                       "Ausf\xc3\xbchren der Korrekturschritte: Bild bereits verarbeitet"},
        LibraryTextRow{2, "image already processed",
                       "image d\xc3\xa9j\xc3\xa0 trait\xc3\xa9"
                       "e"},
        LibraryTextRow{
            3, "Analysing the image: crop rectangle not inside the image",
            "An\xc3\xa1lisis de la imagen: el rect\xc3\xa1ngulo de recorte no est\xc3\xa1 dentro de la "
            "imagen"},
        // The longer text is taken whole, numbers and added words stay.
        LibraryTextRow{1, "Analysing the image: (colour order does not fit, should be 1)",
                       "Analyse des Bildes: (Farbreihenfolge passt nicht, should be 1)"},
        LibraryTextRow{1, "", ""}),
    [](const ::testing::TestParamInfo<LibraryTextRow>& info) {
        return std::string(kLanguageNames[info.param.language]) + "_" + std::to_string(info.index);
    });

// A failed save says so in the window's language.
TEST(FailedSaveLanguageTest, TheDetailIsInTheWindowsLanguage) {
    viewer_testing::ImageFolder folder;
    viewer_testing::PanelTestWindow window;
    window->SetLanguage(1);
    const QString path = folder.pathOf(QStringLiteral("missing/out.jpg"));
    QString title, detail, hint, location;
    EXPECT_FALSE(window->Enhancer()->SaveImage(0, path, title, detail, hint, location));
    EXPECT_EQ(detail, QStringLiteral("Das Bild kann nicht nach %1 geschrieben werden.").arg(path));
    window->SetLanguage(0);
}

// The colour-management text of the open image is made again in the new
// language at once, not kept in the language it was first shown in.
TEST(ColourInfoLanguageTest, FollowsALanguageSwitchAtOnce) {
    viewer_testing::ImageFolder folder;
    viewer_testing::PanelTestWindow window;
    const QString path = folder.pathOf(folder.write(QStringLiteral("photo.jpg"), QSize(40, 30)));
    QString errMsg;
    ASSERT_TRUE(window->OpenImage(path, errMsg)) << errMsg.toStdString();
    if (!window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    const QLabel* label = window->form().pLabelImageCCInfo;
    EXPECT_EQ(label->text(), QStringLiteral("no embedded ICC profile, RGB data"));
    window->SetLanguage(2);
    EXPECT_EQ(label->text(), QString::fromUtf8("aucun profil ICC incorpor\xc3\xa9, donn\xc3\xa9"
                                               "es RVB"));
    window->SetLanguage(1);
    EXPECT_EQ(label->text(), QStringLiteral("kein eingebettetes ICC-Profil, RGB-Daten"));
    window->SetLanguage(0);
    EXPECT_EQ(label->text(), QStringLiteral("no embedded ICC profile, RGB data"));
}

}  // namespace
