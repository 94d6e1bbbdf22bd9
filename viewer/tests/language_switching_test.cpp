// Language switching of the main window and the completeness of the
// viewer's translation catalogues: every text the sources mark for
// translation has a finished German, French and Spanish translation whose
// placeholders match, and a switch to German changes the menus, the status
// tips and the shortcut tool tips, and a switch back restores English.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <ostream>
#include <string>
#include <vector>

#include "support/image_folder.h"
#include "support/panel_test_window.h"
#include "viewer/config/tab_item.h"
#include "viewer/panels/widget_enhancement_results.h"
#include "viewer/panels/widget_process_info.h"

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = false;
};

// Reads the messages of a catalogue; an unreadable or malformed file gives
// an error text instead.
std::vector<Message> ReadCatalogue(const QString& path, QString* error) {
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            current = Message{context, QString(), QString(), false};
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            current.finished = type.isEmpty() && !current.translation.isEmpty();
            messages.push_back(current);
        }
    }
    if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
    return messages;
}

QString Key(const QString& context, const QString& source) {
    return context + QStringLiteral(" | ") + source;
}

// The numbered placeholders of a text, sorted, each once.
QStringList Placeholders(const QString& text) {
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("%\\d")).globalMatch(text);
    while (it.hasNext()) found << it.next().captured(0);
    found.removeDuplicates();
    found.sort();
    return found;
}

QString CataloguePath(const QString& language) {
    return QStringLiteral(ZIRIDA_VIEWER_TRANSLATIONS_DIR "/ziridaviewer_") + language + QStringLiteral(".ts");
}

class CatalogueTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CatalogueTest, EveryTextHasAFinishedTranslationWithItsPlaceholders) {
    QString error;
    const std::vector<Message> messages = ReadCatalogue(CataloguePath(QLatin1String(GetParam())), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(messages.empty());
    QStringList untranslated;
    QStringList placeholderMismatch;
    for (const Message& message : messages) {
        if (!message.finished)
            untranslated << Key(message.context, message.source);
        else if (Placeholders(message.source) != Placeholders(message.translation))
            placeholderMismatch << Key(message.context, message.source);
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " untranslated texts:\n"
                                        << untranslated.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(placeholderMismatch.isEmpty())
        << "placeholders differ:\n"
        << placeholderMismatch.join(QStringLiteral("\n")).toStdString();
}

// A box shows a blank that begins a line: a translated line begins with
// one only where the line of its source does, and no line that follows a
// path or name (a placeholder alone on its line) begins with one. The
// refusal of the original's own name keeps the wording given for it.
TEST_P(CatalogueTest, LinesBeginWithABlankOnlyWhereTheSourcesDo) {
    QString error;
    const std::vector<Message> messages = ReadCatalogue(CataloguePath(QLatin1String(GetParam())), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QRegularExpression placeholderLine(QStringLiteral("^%\\d$"));
    const auto blankAfterPlaceholder = [&placeholderLine](const QStringList& lines) {
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1Char(' ')) && placeholderLine.match(lines[i - 1]).hasMatch())
                return true;
        return false;
    };
    QStringList blankStarts;
    for (const Message& message : messages) {
        if (message.source.contains(QLatin1String("is identical to original filename"))) continue;
        const QStringList source = message.source.split(QLatin1Char('\n'));
        const QStringList translation = message.translation.split(QLatin1Char('\n'));
        bool blank = blankAfterPlaceholder(source) || blankAfterPlaceholder(translation);
        for (int i = 1; i < translation.size(); ++i)
            blank = blank || (translation[i].startsWith(QLatin1Char(' ')) &&
                              !(i < source.size() && source[i].startsWith(QLatin1Char(' '))));
        if (blank) blankStarts << Key(message.context, message.source);
    }
    EXPECT_TRUE(blankStarts.isEmpty()) << "lines that begin with a blank:\n"
                                       << blankStarts.join(QStringLiteral("\n")).toStdString();
}

// A text added to the sources without being added to the catalogue shows
// in English whatever the language: the catalogue is compared with a fresh
// extraction from the sources.
TEST_P(CatalogueTest, ListsEveryTextOfTheSources) {
    const QString lupdate = QStandardPaths::findExecutable(QStringLiteral("lupdate"));
    if (lupdate.isEmpty()) GTEST_SKIP() << "lupdate is not installed";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString fresh = scratch.filePath(QStringLiteral("fresh.ts"));
    QDir viewerSources(QStringLiteral(ZIRIDA_VIEWER_TRANSLATIONS_DIR));
    ASSERT_TRUE(viewerSources.cdUp());
    QStringList folders;
    for (const char* folder : {"config", "driver", "panels", "shell"})
        folders << viewerSources.filePath(QLatin1String(folder));
    QProcess extraction;
    extraction.start(lupdate, QStringList{QStringLiteral("-recursive")}
                                  << folders
                                  << QStringList{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"),
                                                 QStringLiteral("-locations"), QStringLiteral("none"),
                                                 QStringLiteral("-ts"), fresh});
    ASSERT_TRUE(extraction.waitForFinished(60000));
    ASSERT_EQ(extraction.exitCode(), 0) << extraction.readAllStandardError().toStdString();

    QString error;
    QSet<QString> committed;
    for (const Message& message : ReadCatalogue(CataloguePath(QLatin1String(GetParam())), &error))
        committed.insert(Key(message.context, message.source));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<Message> extracted = ReadCatalogue(fresh, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(extracted.empty());
    QStringList missing;
    for (const Message& message : extracted)
        if (!committed.contains(Key(message.context, message.source)))
            missing << Key(message.context, message.source);
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " texts missing from the catalogue:\n"
                                   << missing.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueTest, ::testing::Values("de", "fr", "es"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

class LanguageSwitchingTest : public ::testing::Test {
  protected:
    ~LanguageSwitchingTest() override { m_window->SetLanguage(0); }

    const Ui::ZiridaViewerClass& Form() { return m_window->form(); }
    // Which of the four language actions are checked, English first.
    std::vector<bool> Checked() {
        return {Form().actionEnglish->isChecked(), Form().actionGerman->isChecked(),
                Form().actionFrench->isChecked(), Form().actionSpanish->isChecked()};
    }

    viewer_testing::PanelTestWindow m_window;
};

TEST_F(LanguageSwitchingTest, EnglishSetsTheStatusTipsAndShortcutToolTips) {
    m_window->SetLanguage(0);
    EXPECT_EQ(Form().actionOpen_Image->statusTip(), QStringLiteral("Select and open an image"));
    EXPECT_EQ(Form().actionSettings->statusTip(),
              QStringLiteral("Open dialog for defining the configuration data of the ZIRIDA Viewer"));
    EXPECT_EQ(Form().pButtonOpenImage->toolTip(), QStringLiteral("Load image\nShortcut key: Ctrl + O"));
    EXPECT_EQ(Form().pButtonNextImage->toolTip(),
              QStringLiteral("Load next image in directory\nShortcut key: Arrow right"));
    EXPECT_EQ(Form().pLineEditDisplaySize->toolTip(),
              QStringLiteral("Display the size of the image in pixels"));
    EXPECT_EQ(Form().menuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(LanguageSwitchingTest, GermanChangesMenusStatusTipsAndToolTipsAndEnglishRestoresThem) {
    m_window->SetLanguage(1);
    EXPECT_EQ(Form().menuFile->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(Form().actionExit->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(Form().actionOpen_Image->statusTip(), QStringLiteral("Ein Bild auswählen und öffnen"));
    EXPECT_EQ(Form().actionGerman->statusTip(), QStringLiteral("Zur deutschen Sprache wechseln"));
    EXPECT_EQ(Form().pButtonOpenImage->toolTip(), QStringLiteral("Bild laden\nTastenkürzel: Ctrl + O"));
    EXPECT_EQ(Form().pButtonPreviousImage->toolTip(),
              QStringLiteral("Vorheriges Bild im Verzeichnis laden\nTastenkürzel: Pfeil links"));
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false, false}));
    // Qt's own texts (standard buttons) come from Qt's catalogue beside the
    // program.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));

    m_window->SetLanguage(0);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    EXPECT_EQ(Form().menuFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(Form().actionOpen_Image->statusTip(), QStringLiteral("Select and open an image"));
    EXPECT_EQ(Form().pButtonOpenImage->toolTip(), QStringLiteral("Load image\nShortcut key: Ctrl + O"));
}

// The texts that describe an open image are shown again after a switch,
// and the program's name stays in the title.
TEST_F(LanguageSwitchingTest, SwitchKeepsTheTitleAndShowsTheOpenImagesTexts) {
    viewer_testing::ImageFolder folder;
    const QString path = folder.pathOf(folder.write(QStringLiteral("photo.jpg"), QSize(40, 30)));
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(path, errMsg)) << errMsg.toStdString();
    const QString info = Form().pLabelImageInfo->text();
    ASSERT_FALSE(info.isEmpty());
    const QList<QLabel*> corrections =
        m_window->findChildren<QLabel*>(QStringLiteral("pLabelManCorrCurrSettings"));
    ASSERT_FALSE(corrections.isEmpty());
    const QString values = corrections.first()->text();

    for (int language : {1, 0}) {
        m_window->SetLanguage(language);
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("ZIRIDA Viewer")) << language;
        EXPECT_EQ(Form().pLabelImageOrigFilename->text(), path) << language;
        EXPECT_FALSE(Form().pLabelImageInfo->text().isEmpty()) << language;
        EXPECT_EQ(Form().pLabelImageOfImage->text(), QStringLiteral("1/1")) << language;
        EXPECT_EQ(Form().pLabelEnhancedImageOfImage->text(), QStringLiteral("0/0")) << language;
        EXPECT_EQ(corrections.first()->text(), values) << language;
    }
    EXPECT_EQ(Form().pLabelImageInfo->text(), info);
}

// The words of the enhancement summary and of the statistics line in one
// language (the numbers between them do not depend on it).
struct SummaryWords {
    const char* name;
    int language;
    const char* correction;
    const char* monochrome;
    const char* noNoiseReduction;
    const char* timing;
    const char* processed;
};

const SummaryWords kSummaryWords[4] = {
    {"English", 0, "Global brightness/color corr.: ", "detected as monochrome", "no noise red. applied",
     " sec/MPix.input)", " images processed in "},
    {"German", 1, "Globale Helligkeits-/Farbkorr.: ", "als monochrom erkannt",
     "keine Rauschunterdr. angewendet", " s/MPix. Eingabe)", " Bilder in "},
    {"French", 2, "Corr. globale luminosit\xc3\xa9/couleur : ",
     "d\xc3\xa9tect\xc3\xa9"
     "e comme monochrome",
     "pas de r\xc3\xa9"
     "duction du bruit",
     " s/MPix. en entr\xc3\xa9"
     "e)",
     " images trait\xc3\xa9"
     "es en "},
    {"Spanish", 3, "Corr. global de brillo/color: ", "detectada como monocroma",
     "sin reducci\xc3\xb3n de ruido", " s/MP\xc3\xadx. de entrada)", " im\xc3\xa1genes procesadas en "},
};

// Which of the summary and statistics words of each language a text holds,
// as "language:word" entries.
QStringList WordsIn(const QString& text) {
    QStringList found;
    for (const SummaryWords& words : kSummaryWords)
        for (const char* word :
             {words.correction, words.monochrome, words.noNoiseReduction, words.timing, words.processed})
            if (text.contains(QString::fromUtf8(word)))
                found << QString::fromLatin1(words.name) + QStringLiteral(":") + QString::fromUtf8(word);
    return found;
}

struct SummarySwitch {
    int from;
    int to;
};

std::ostream& operator<<(std::ostream& os, const SummarySwitch& row) {
    return os << kSummaryWords[row.from].name << "To" << kSummaryWords[row.to].name;
}

class SummaryLanguageTest : public LanguageSwitchingTest,
                            public ::testing::WithParamInterface<SummarySwitch> {};

// The enhancement summary and the statistics line of the open image are
// made again in the new language at once, whether the version or the
// original is shown at the switch.
TEST_P(SummaryLanguageTest, FollowsALanguageSwitchAtOnce) {
    // The language numbers of the window: 4 is Spanish.
    auto number = [](int row) { return row == 3 ? 4 : row; };
    const SummaryWords& from = kSummaryWords[GetParam().from];
    const SummaryWords& to = kSummaryWords[GetParam().to];
    viewer_testing::ImageFolder folder;
    // A grey picture with some structure: found to be monochrome.
    QImage grey(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const int level = 40 + 2 * x + y;
            grey.setPixel(x, y, qRgb(level, level, level));
        }
    const QString path = folder.pathOf(QStringLiteral("grey.png"));
    ASSERT_TRUE(grey.save(path));
    if (!m_window->EnhancementAvailable()) GTEST_SKIP() << "no library instance";
    AV_EnhanceParFile quick = m_window->ParameterSet();
    quick.Pars.NoiseRedMode = 0;
    quick.Pars.FDmode = 0;
    quick.Pars.RERmode = 0;
    m_window->SetParameterSet(quick, false);
    m_window->SetLanguage(number(from.language));
    QString errMsg;
    ASSERT_TRUE(m_window->OpenImage(path, errMsg)) << errMsg.toStdString();
    // Two versions: the statistics line needs two processed images.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(m_window->EnhanceImage(errMsg)) << errMsg.toStdString();

    const QLabel* summary = Form().pLabelImageEnhanceResults;
    // The form's summary label and both copies of each panel.
    auto summaries = [this] {
        QStringList texts{Form().pLabelImageEnhanceResults->text()};
        for (CWidgetEnhancementResults* panel :
             {m_window.Left<CWidgetEnhancementResults>(EnhancementResults),
              m_window.Right<CWidgetEnhancementResults>(EnhancementResults)})
            texts << panel->findChild<QLabel*>(QStringLiteral("pLabelImageEnhanceResults"))->text();
        return texts;
    };
    auto statistics = [this] {
        QStringList texts;
        for (CWidgetProcessInfo* panel : {m_window.Left<CWidgetProcessInfo>(ProcessInfo),
                                          m_window.Right<CWidgetProcessInfo>(ProcessInfo)})
            texts << panel->processInfo();
        return texts;
    };
    auto words = [](const SummaryWords& language, std::initializer_list<const char*> list) {
        QString joined;
        for (const char* word : list) {
            if (!joined.isEmpty()) joined += QStringLiteral(" | ");
            joined += QString::fromLatin1(language.name) + QStringLiteral(":") + QString::fromUtf8(word);
        }
        return joined.toStdString();
    };
    auto found = [](const QString& text) { return WordsIn(text).join(QStringLiteral(" | ")).toStdString(); };

    const QString summaryBefore = summary->text();
    ASSERT_EQ(found(summaryBefore),
              words(from, {from.correction, from.monochrome, from.noNoiseReduction, from.timing}))
        << summaryBefore.toStdString();
    const QStringList statisticsBefore = statistics();
    for (const QString& text : statisticsBefore)
        ASSERT_EQ(found(text), words(from, {from.processed})) << text.toStdString();

    const std::string expectedSummary =
        words(to, {to.correction, to.monochrome, to.noNoiseReduction, to.timing});
    const std::string expectedStatistics = words(to, {to.processed});

    // The version shown at the switch.
    m_window->SetLanguage(number(to.language));
    for (const QString& text : summaries()) EXPECT_EQ(found(text), expectedSummary) << text.toStdString();
    for (const QString& text : statistics()) EXPECT_EQ(found(text), expectedStatistics) << text.toStdString();

    // The original shown at the switch: no summary, the statistics line in
    // the language switched to; the version shown again has its summary in
    // that language too.
    m_window->SetLanguage(number(from.language));
    EXPECT_EQ(summary->text(), summaryBefore);
    Form().pButtonShowOriginal->click();
    ASSERT_TRUE(summary->text().isEmpty()) << summary->text().toStdString();
    m_window->SetLanguage(number(to.language));
    EXPECT_TRUE(summary->text().isEmpty()) << summary->text().toStdString();
    for (const QString& text : statistics()) EXPECT_EQ(found(text), expectedStatistics) << text.toStdString();
    Form().pButtonShowOriginal->click();
    for (const QString& text : summaries()) EXPECT_EQ(found(text), expectedSummary) << text.toStdString();

    // Back to the first language: the same texts as before, numbers and all.
    m_window->SetLanguage(number(from.language));
    EXPECT_EQ(summary->text(), summaryBefore);
    EXPECT_EQ(statistics(), statisticsBefore);
}

INSTANTIATE_TEST_SUITE_P(Languages, SummaryLanguageTest,
                         ::testing::Values(SummarySwitch{1, 0}, SummarySwitch{0, 1}, SummarySwitch{3, 2},
                                           SummarySwitch{2, 3}),
                         [](const ::testing::TestParamInfo<SummarySwitch>& info) {
                             return std::string(kSummaryWords[info.param.from].name) + "To" +
                                    kSummaryWords[info.param.to].name;
                         });

struct SwitchRow {
    const char* name;
    int language;
    const char* fileMenu;
    std::vector<bool> checked;
};

std::ostream& operator<<(std::ostream& os, const SwitchRow& row) { return os << row.name; }

class LanguageNumberTest : public LanguageSwitchingTest, public ::testing::WithParamInterface<SwitchRow> {};

// Switching from German replaces both catalogues; numbers other than 1, 2
// and 4 mean English.
TEST_P(LanguageNumberTest, SwitchFromGermanShowsTheLanguageOfTheNumber) {
    m_window->SetLanguage(1);
    m_window->SetLanguage(GetParam().language);
    EXPECT_EQ(Form().menuFile->title().toStdString(), GetParam().fileMenu);
    EXPECT_EQ(Checked(), GetParam().checked);
}

INSTANTIATE_TEST_SUITE_P(Numbers, LanguageNumberTest,
                         ::testing::Values(SwitchRow{"English", 0, "&File", {true, false, false, false}},
                                           SwitchRow{"French", 2, "&Fichier", {false, false, true, false}},
                                           SwitchRow{"UnusedThree", 3, "&File", {true, false, false, false}},
                                           SwitchRow{"Spanish", 4, "&Archivo", {false, false, false, true}},
                                           SwitchRow{"OutOfRange", 9, "&File", {true, false, false, false}}),
                         [](const ::testing::TestParamInfo<SwitchRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Every text a widget of the main window shows, with where it sits: titles,
// button and label texts, tool tips and status tips.
QStringList ShownTexts(QWidget* root) {
    QStringList texts;
    auto add = [&texts](const QString& text) {
        if (!text.isEmpty()) texts << text;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        add(widget->toolTip());
        add(widget->statusTip());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // The manual corrections' current values: numbers under fixed
            // abbreviations, written alike in every language.
            if (label->objectName() != QLatin1String("pLabelManCorrCurrSettings")) add(label->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* menu = qobject_cast<QMenu*>(widget))
            add(menu->title());
    }
    for (QAction* action : root->findChildren<QAction*>()) {
        add(action->text());
        add(action->statusTip());
    }
    return texts;
}

}  // namespace

// A text the window shows that is neither a source text of the catalogue
// nor made of them was set without translation lookup. Texts are built of
// lines, and a line may be "<text>: <key>" where the key is a source text or
// a Ctrl combination, whose name stays the same in every language.
bool MadeOfSources(const QString& text, const QSet<QString>& sources) {
    if (sources.contains(text)) return true;
    const QRegularExpression letters(QStringLiteral("[A-Za-z]{2}"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (sources.contains(line) || !line.contains(letters)) continue;
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0 || !sources.contains(line.left(colon))) return false;
        const QString key = line.mid(colon + 2);
        if (!sources.contains(key) && !key.startsWith(QStringLiteral("Ctrl + ")) && key.contains(letters))
            return false;
    }
    return true;
}

TEST_F(LanguageSwitchingTest, EveryShownTextIsInTheCatalogue) {
    QString error;
    QSet<QString> sources;
    for (const Message& message : ReadCatalogue(CataloguePath(QStringLiteral("de")), &error))
        sources.insert(message.source);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    m_window->SetLanguage(0);
    QStringList unknown;
    for (const QString& text : ShownTexts(&*m_window)) {
        if (!MadeOfSources(text, sources)) unknown << text;
    }
    unknown.removeDuplicates();
    EXPECT_TRUE(unknown.isEmpty()) << unknown.size() << " texts outside the catalogue:\n"
                                   << unknown.join(QStringLiteral("\n---\n")).toStdString();
}
