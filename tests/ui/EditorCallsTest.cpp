// The main window's calls of the traffic editor, the list editor and the two
// tool programs, with the real dialogs worked offscreen: what goes in, what
// comes back, and what the next run computes with.

#include "ui/WindowSession.h"

#include "core/Paths.h"
#include "platform/emission/ListDocuments.h"
#include "platform/emission/TrafficDocument.h"
#include "project/FileLists.h"
#include "ui/common/ElidedLabel.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/editors/TrafficTableModels.h"
#include "ui/editors/frmListEditor.h"
#include "ui/editors/frmTrafficEditor.h"
#include "ui/tools/ToolWindows.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vesk;
using test::Sample;
using test::Session;

namespace {

// Builds the full path of the sample project's traffic file in its Working folder. Tests compare
// it with the traffic label's text and read it before and after an edit to see whether anything
// was written.
std::string sampleTraffic(const Sample &sample) {
    return sample.appDir + "Working/DemoStreet.trf";
}

// Reads a traffic file into a document for comparisons. A failed read is only a non-fatal failure
// carrying the reader's error, and the test goes on with whatever document comes back.
TrafficDocument readTraffic(const std::string &path) {
    TrafficDocument doc;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return from the function and so can
    // be used only in functions returning void.
    EXPECT_TRUE(readTrafficDocument(path, &doc, &error)) << error;
    return doc;
}

// The modelled NOx of side 1 above the urban background, as the run's statistics give it.
double noxIncrement(const State &s) {
    // The two statistics are looked up by name, and Value(1) takes side 1 of each. For example, a
    // modelled mean of 30.5 over a background of 22.0 gives 8.5.
    const StatVar *mod = s.StatVarList.find("AvNOx_mod");
    const StatVar *back = s.StatVarList.find("AvNOx_b");
    // If either name is missing, the test fails here and the function returns -99. Callers then
    // reject that through their own comparisons, such as the later check that the first increment
    // is above 1.0.
    EXPECT_TRUE(mod && back);
    return mod && back ? mod->Value(1) - back->Value(1) : -99;
}

// Every flow of category c (0-based) in every day case times factor, typed into the profile table.
void scaleCategory(ui::frmTrafficEditor &d, int c, double factor) {
    // Fetches the profile model once and reuses it for every day case. Each cell is typed as text
    // through setData, as a user would enter it, rather than written into the document.
    // QString::number with its default 'g' format keeps six significant digits, so a flow of 12.5
    // scaled by 2 is typed as "25".
    ui::TrafficProfileModel *m = d.profileModel();
    for (int dc = 0; dc < static_cast<int>(d.document().dayCases.size()); ++dc) {
        // Choosing the case first makes the rows edited below the periods of case dc, which the
        // flows read from the document assume.
        d.dayCaseChosen(dc);
        for (int p = 0; p < m->rowCount(); ++p) {
            const double v = d.document()
                                 .dayCases[static_cast<size_t>(dc)]
                                 .periods[static_cast<size_t>(p)]
                                 .flows[static_cast<size_t>(c)];
            // ASSERT only leaves this function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
            // so that a refused edit also stops the test.
            ASSERT_TRUE(m->setData(m->index(p, c), QString::number(v * factor)));
        }
    }
}

// One call of the window's startProgram hook, kept so tests can check the program and its separate
// arguments without starting a process.
struct ProgramStart {
    QString program;
    QStringList arguments;
};

} // namespace

// With the sample project loaded, each traffic, list and tool command must be enabled, both as a
// menu action and as a toolbar key, and none may carry a "not available" status tip.
TEST(EditorCalls, TheTrafficListAndToolCommandsAreAvailableWithAProject) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    for (const char *name :
         {"menNewTrfFile", "menOpenVehicleList", "menOpenFuelList", "menEditTrf", "menOpenTrf",
          "menEditTarvik", "menEditVehicleList", "menEditFuelList", "menEditCNDFile"}) {
        QAction *a = s->action(QString::fromLatin1(name));
        EXPECT_TRUE(a->isEnabled()) << name;
        EXPECT_FALSE(a->statusTip().contains(QStringLiteral("not available"))) << name;
    }
    for (const char *key : {"SetTRF", "TrafficNow", "Traffic", "VLF", "Fleet", "FLF", "Fuel", "Tarvik"}) {
        EXPECT_TRUE(s->toolbarKey(QString::fromLatin1(key))->isEnabled()) << key;
    }
    // The list labels hold the full paths; the labels shorten them to the frame.
    EXPECT_EQ(s->lblFleet[1]->text().toStdString(), sample.appDir + "Lists/National/DL/Fleet2020.vlf");
    // The traffic label holds the full path, not the stored name the project keeps.
    EXPECT_EQ(s->Label4->text().toStdString(), sampleTraffic(sample));
    auto *label = qobject_cast<ui::ElidedLabel *>(s->lblFleet[1]);
    ASSERT_NE(label, nullptr);
    // At 90 pixels the path no longer fits. The shown text differs, still ends in ".vlf" so the
    // cut is not at the end, and is measured to be narrower than the label.
    label->resize(90, label->height());
    EXPECT_NE(label->shownText(), label->text());
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral(".vlf")));
    EXPECT_LT(label->fontMetrics().horizontalAdvance(label->shownText()), 90);
    // Widened again, the label shows the whole path, so the shortening is worked out anew on each
    // resize rather than kept.
    label->resize(2000, label->height());
    EXPECT_EQ(label->shownText(), label->text());
}

TEST(EditorCalls, TheFirstTrafficFileOfAProjectIsAddedAndItsPropertiesRead) {
    Sample sample;
    Session s(sample, sample.project());
    // Row 3, column 0 of the file lists is the traffic file slot; removing it leaves the project
    // without a traffic file.
    s.select(3, 0);
    s->btnRemove_Click();
    ASSERT_TRUE(s.state.TrafficFile.empty());
    EXPECT_FALSE(s->action(QStringLiteral("menEditTrf"))->isEnabled());
    // Zeroed, so that the 4 checked below can only come from reading the chosen file.
    s.state.DayCases = 0;
    // Queues the name the file dialog answers with when the SetTRF key asks for a file.
    s.names({"DemoStreet.trf"});
    s->toolbarKey(QStringLiteral("SetTRF"))->trigger();
    EXPECT_EQ(s.state.TrafficFile, "DemoStreet.trf");
    EXPECT_EQ(s.state.TrafficFileType, 2);
    EXPECT_EQ(s.state.DayCases, 4);
    EXPECT_TRUE(s->action(QStringLiteral("menEditTrf"))->isEnabled());
    EXPECT_EQ(s->Label4->text().toStdString(), sampleTraffic(sample));
}

TEST(EditorCalls, DoublingTheHeavyGoodsVehiclesInTheTrafficEditorIsSavedAndRaisesTheNextRunsNox) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    s.runToEnd();
    // Measured before any edit; the check that it is above 1.0 also rejects the -99 of a missing
    // statistic.
    const double before = noxIncrement(s.state);
    ASSERT_GT(before, 1.0);
    const TrafficDocument original = readTraffic(sampleTraffic(sample));

    std::string shownPath;
    float shownADT = 0;
    // The hook takes the place of showing the editor modally: it is given the dialog and works its
    // buttons as a user would.
    s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
        shownPath = d.path();
        shownADT = static_cast<float>(d.txtADT->text().toDouble());
        EXPECT_FALSE(d.btnSave->isHidden());
        ASSERT_NO_FATAL_FAILURE(scaleCategory(d, 2, 2.0)); // HGV
        EXPECT_TRUE(d.btnSave_Click());
        d.btnClose_Click();
    };
    // Failures raised inside the hook only leave the lambda; this wrapper turns them into a stop
    // of the test.
    ASSERT_NO_FATAL_FAILURE(s->toolbarKey(QStringLiteral("TrafficNow"))->trigger());
    EXPECT_EQ(shownPath, sampleTraffic(sample));
    EXPECT_GT(shownADT, 0);
    EXPECT_TRUE(s.state.TrafficFileOpened);
    EXPECT_TRUE(s.state.TrafficFileSaved);
    EXPECT_TRUE(s.state.TrafficFileLoaded);
    EXPECT_TRUE(s.state.TrafficEdited);
    // Only traffic changed, so the emissions are not set up again from the lists.
    EXPECT_FALSE(s->RenewEmissions) << "the fleet did not change";

    const TrafficDocument saved = readTraffic(sampleTraffic(sample));
    ASSERT_EQ(saved.dayCases.size(), original.dayCases.size());
    // Day case 1, period 7 is one sample cell: a flow of 40 must now read 80, within 0.01.
    EXPECT_NEAR(saved.dayCases[1].periods[7].flows[2], 2 * original.dayCases[1].periods[7].flows[2], 0.01);
    EXPECT_EQ(saved.dayCases[1].periods[7].flows[0], original.dayCases[1].periods[7].flows[0]);

    s.runToEnd();
    EXPECT_EQ(s->lblProgress->text(), "The calculation has ended.");
    const double after = noxIncrement(s.state);
    // The run must give at least 10 % more NOx; for example, an increment of 10 must become more
    // than 11.
    EXPECT_GT(after, before * 1.1) << before << " -> " << after;

    // The saved file loads again and computes what the edited traffic computed.
    s.open(sample.project());
    s.runToEnd();
    EXPECT_NEAR(noxIncrement(s.state), after, 1e-3);
}

TEST(EditorCalls, ChangesKeptForTheProjectWithoutSavingAreAskedAboutWhenTheProjectClosesAndEnterSavesThem) {
    Sample sample;
    Session s(sample, sample.project());
    const std::string text = test::readFile(sampleTraffic(sample));
    s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
        ASSERT_NO_FATAL_FAILURE(scaleCategory(d, 2, 3.0));
        // Queued before Close, so the editor's close question gets No: the changes are kept in
        // memory for the project and the file is left as it was.
        s.ui.answers.push_back(Answer::No); // keep them for the project's runs
        d.btnClose_Click();
    };
    ASSERT_NO_FATAL_FAILURE(s->menEditTrf_Click());
    EXPECT_TRUE(s.state.TrafficFileOpened);
    EXPECT_FALSE(s.state.TrafficFileSaved);
    EXPECT_TRUE(s.state.TrafficEdited);
    EXPECT_EQ(test::readFile(sampleTraffic(sample)), text) << "nothing was saved";
    // The component holds the kept traffic: the editor starts from it next time.
    EXPECT_NEAR(s.state.EmissionComponent.TrafficSource.dayCases[0].periods[9].flows[2],
                3 * readTraffic(sampleTraffic(sample)).dayCases[0].periods[9].flows[2], 0.01);

    // Closing asks; Enter (Yes, the default button) opens the editor on the
    // kept traffic, where the user saves it.
    s.ui.messages.clear();
    // No answer is queued, so the close question is answered with its default button, as Enter
    // would.
    s.ui.answers.clear();
    bool startedFromKept = false;
    s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
        // The editor opened from the kept traffic shows it as neither changed nor saved, so it
        // starts from that traffic as its base.
        startedFromKept = d.changed() == false && !d.saved();
        EXPECT_TRUE(d.btnSave_Click());
        d.btnClose_Click();
    };
    s->menClose_Click();
    ASSERT_FALSE(s.ui.messages.empty());
    // The traffic question is asked first, before the project is closed.
    EXPECT_EQ(s.ui.messages.front(), "Do you want to save changes you made to the current traffic file?");
    EXPECT_TRUE(startedFromKept);
    EXPECT_NE(test::readFile(sampleTraffic(sample)), text);
    EXPECT_TRUE(s.state.ProjectFile.empty()) << "the project was closed";
}

TEST(EditorCalls, TrafficKeptForTheProjectIsRunAfterTheFocusLeftAnUntouchedSpeedBox) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    s->show();
    // The offscreen window must be active for focus changes, and the checks they queue, to happen.
    QApplication::setActiveWindow(s.w.get());
    const std::string output = sample.appDir + "Working/Out2023.txt";
    s.runToEnd();
    const std::string unedited = test::readFile(output);
    ASSERT_FALSE(unedited.empty());
    // Posts a zero-delay timer and processes events until it fires, with 5 as the limit passed to
    // the wait. The flag is shared so that a timer still pending after a timed-out wait writes
    // into live memory.
    auto queuedChecksRun = [] {
        // The check of a box left is queued when the focus moves: it has run once a later call has.
        auto reached = std::make_shared<bool>(false);
        QTimer::singleShot(0, [reached] { *reached = true; });
        return test::processEventsUntil([reached] { return *reached; }, 5);
    };

    // A click into "Travel Speed (km/h)", nothing typed.
    QTest::mouseClick(s->txtSpeed, Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return s->txtSpeed->hasFocus(); }, 5));
    // View/Edit Traffic Data: 55 cars become 900 in hour 2 of the first day case; Close, and No keeps
    // them for the calculations of the project without saving them.
    auto carsInHour2 = [](ui::frmTrafficEditor *d) {
        d->dayCaseChosen(0);
        return d->profileModel()->index(1, 0).data().toString();
    };
    QString shownFirst, shownAgain;
    test::onModal<ui::frmTrafficEditor>([&](ui::frmTrafficEditor *d) {
        ASSERT_EQ(d->document().dayCases[0].name, "Working day, summer holidays");
        shownFirst = carsInHour2(d);
        ASSERT_TRUE(d->profileModel()->setData(d->profileModel()->index(1, 0), QStringLiteral("900")));
        // Queued for the editor's close question: No keeps 900 for the project's runs without
        // saving it.
        s.ui.answers.push_back(Answer::No);
        d->btnClose_Click();
    });
    ASSERT_NO_FATAL_FAILURE(s->action(QStringLiteral("menEditTrf"))->trigger());
    ASSERT_EQ(shownFirst, "55");
    ASSERT_TRUE(s.state.TrafficFileLoaded);
    // The main window active again, its focus in the speed box as before.
    QApplication::setActiveWindow(s.w.get());
    ASSERT_TRUE(test::processEventsUntil([&] { return s->txtSpeed->hasFocus(); }, 5));
    // Lets the check queued by the focus coming back run before the run is started.
    ASSERT_TRUE(queuedChecksRun());

    // Run, clicked as a hand does: the press takes the focus from the box, the run starts at the release.
    QTest::mousePress(s->btnRun, Qt::LeftButton);
    ASSERT_TRUE(queuedChecksRun());
    // Had the check reread the file, the kept 900 cars would be lost and the run would compute
    // with 55.
    EXPECT_TRUE(s.state.TrafficFileLoaded) << "the speed box was left unchanged";
    QTest::mouseRelease(s->btnRun, Qt::LeftButton);
    ASSERT_TRUE(test::waitForRunToEnd(*s.w));
    EXPECT_EQ(s->lblProgress->text(), "The calculation has ended.");
    // Compares whole output files; only the kept 900 cars can make them differ from the unedited
    // run.
    EXPECT_TRUE(test::readFile(output) != unedited) << "the run computed with 900 cars in hour 2";

    // The editor opened again starts from the traffic kept.
    test::onModal<ui::frmTrafficEditor>([&](ui::frmTrafficEditor *d) {
        shownAgain = carsInHour2(d);
        d->btnClose_Click();
    });
    ASSERT_NO_FATAL_FAILURE(s->action(QStringLiteral("menEditTrf"))->trigger());
    EXPECT_EQ(shownAgain, "900");

    // The speed typed again as it stands keeps the traffic; another speed is read with the file.
    QApplication::setActiveWindow(s.w.get());
    ASSERT_TRUE(s.state.TrafficFileLoaded);
    const QString speed = s->txtSpeed->text();
    // The first pass types the speed the box already shows, which keeps the traffic loaded. The
    // second appends "5" (for example "50" becomes "505"), which clears the flag so the next run
    // reads the file.
    for (const QString &typed : {speed, speed + QStringLiteral("5")}) {
        s->txtSpeed->setFocus();
        ASSERT_TRUE(test::processEventsUntil([&] { return s->txtSpeed->hasFocus(); }, 5));
        // Selecting all makes the typed keys replace the text instead of adding to it.
        s->txtSpeed->selectAll();
        QTest::keyClicks(s->txtSpeed, typed);
        // Moving the focus to the traffic box is what starts the speed box's check.
        s->txtADT->setFocus();
        ASSERT_TRUE(queuedChecksRun());
        EXPECT_EQ(s.state.TrafficFileLoaded, typed == speed) << typed.toStdString();
    }
    s->hide();
}

TEST(EditorCalls, TheEditorSavedUnderAnotherNameBecomesTheProjectsTrafficFileEditedOrNot) {
    // Each pass uses its own sample and session, so the saved copy of one pass cannot be found by
    // the other.
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "edited" : "saved as it was read");
        Sample sample;
        Session s(sample, sample.project());
        // Cleared, so that the true checked below can only come from the Save As.
        s.state.ProjectChanged = false;
        const std::string copy = sample.appDir + "Working/Heavier.trf";
        s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
            if (edited) {
                ASSERT_NO_FATAL_FAILURE(scaleCategory(d, 2, 2.0));
            }
            // Queued for the Save As dialog's answer.
            s.ui.files.push_back(copy);
            EXPECT_TRUE(d.btnSaveAs_Click());
            d.btnClose_Click();
        };
        ASSERT_NO_FATAL_FAILURE(s->menEditTrf_Click());
        EXPECT_EQ(s.state.TrafficFile, "Heavier.trf");
        EXPECT_TRUE(s.state.ProjectChanged);
        EXPECT_EQ(s->Label4->text().toStdString(), copy);
        // The file lists' traffic slot names the copy too, by its bare name.
        EXPECT_EQ(fileNameAt(s.state, 3, 0), "Heavier.trf");
        EXPECT_TRUE(std::filesystem::exists(copy));
    }
}

TEST(EditorCalls, ChoosingAnotherTrafficFileReadsItsPropertiesAndAMalformedOneGivesTheReadersMessage) {
    Sample sample;
    Session s(sample, sample.project());
    // A counted-traffic copy: the file carries its own amounts, so the street's boxes go.
    std::string counted = test::readFile(sampleTraffic(sample));
    // 8 is the length of "\"Type\",2". If the sample lacked that setting, find would give npos and
    // replace would throw std::out_of_range, failing the test.
    counted.replace(counted.find("\"Type\",2"), 8, "\"Type\",1");
    // Each stream is a temporary, closed at the end of its statement, so the file is complete
    // before the menu action reads it.
    std::filesystem::path work(sample.appDir + "Working");
    { std::ofstream(work / "Counted.trf", std::ios::binary) << counted; }
    s.names({"Counted.trf"});
    s->action(QStringLiteral("menNewTrfFile"))->trigger();
    EXPECT_EQ(s.state.TrafficFile, "Counted.trf");
    EXPECT_EQ(s.state.TrafficFileType, 1);
    EXPECT_EQ(s.state.DayCases, 4);
    EXPECT_EQ(s.state.VehCatNames[3], "HGV");
    // A newly chosen file is not kept in memory; the next run reads it.
    EXPECT_FALSE(s.state.TrafficFileLoaded) << "the run reads the new file";
    EXPECT_FALSE(s->txtADT->isEnabled());

    // A standard profile again: the street's boxes return.
    s.names({"DemoStreet.trf"});
    s->menNewTrfFile_Click();
    EXPECT_EQ(s.state.TrafficFileType, 2);
    EXPECT_TRUE(s->txtADT->isEnabled());

    // The fourth line, "Type",7, is the one the reader's message must name.
    const std::string bad = "\"Bad traffic\"\r\n[Settings]\r\n\"Name\",\"Value\"\r\n\"Type\",7\r\n";
    { std::ofstream(work / "Bad.trf", std::ios::binary) << bad; }
    s.ui.messages.clear();
    s.names({"Bad.trf"});
    s->menNewTrfFile_Click();
    EXPECT_EQ(s.state.TrafficFile, "Bad.trf");
    // The name is still taken and the error is flagged, rather than the choice being refused.
    EXPECT_TRUE(s.state.ErrorInTrafficFile);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].find("Bad.trf, line 4"), std::string::npos) << s.ui.messages[0];

    // Viewing it shows the reader's message again and never writes the file unasked.
    s.ui.messages.clear();
    bool shown = false;
    // The editor opens on a new nameless document in place of the malformed file, and the file's
    // bytes stay as they are.
    s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
        shown = true;
        EXPECT_TRUE(d.path().empty()) << "a new document without a name";
        d.btnClose_Click();
    };
    s->menEditTrf_Click();
    EXPECT_TRUE(shown);
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_NE(s.ui.messages[0].find("Bad.trf, line 4"), std::string::npos);
    EXPECT_EQ(test::readFile(work / "Bad.trf"), bad);
    // Closed without saving, the new document changes nothing: the project still names its file.
    EXPECT_EQ(s.state.TrafficFile, "Bad.trf");
    EXPECT_EQ(fileNameAt(s.state, 3, 0), "Bad.trf");
    EXPECT_FALSE(s.state.TrafficEdited);
}

// A new traffic file saved by the traffic editor program holds no traffic
// (its own daily traffic is 0): a standard profile that cannot be scaled to
// the daily traffic the street is given. Named as the project's traffic
// file, it is refused with a message naming it, the street keeps its
// traffic, and a run is refused before its first hour, naming it again.
TEST(EditorCalls, ATrafficFileWithoutTrafficIsRefusedWhenChosenAndWhenRunNamingTheFile) {
    Sample sample;
    const std::string lists = sample.appDir + "Lists/National/DL/";
    {
        State tool;
        test::ScriptedInteraction toolUi;
        ASSERT_TRUE(ui::setUpToolState(tool, sample.appDir, "Demoland", toolUi));
        // Arguments in the same order as the command line the main window passes to the tool
        // program: mode, vehicle list, fuel list, year and country.
        const ToolCommandLine line{ToolWindow::TrafficEditor, lists + "Fleet2020.vlf",
                                   lists + "Fuels2020.flf", 2020, "Demoland"};
        ui::showToolWindow(tool, line, toolUi, [&](QDialog &window) {
            // A reference dynamic_cast throws std::bad_cast if the tool window shown is not the
            // traffic editor.
            auto &d = dynamic_cast<ui::frmTrafficEditor &>(window);
            EXPECT_EQ(d.txtADT->text(), QStringLiteral("0"));
            toolUi.files.push_back(sample.appDir + "Working/NoTraffic.trf");
            EXPECT_TRUE(d.btnSave_Click()) << d.problem().toStdString();
            d.btnClose_Click();
        });
    }
    ASSERT_EQ(readTraffic(sample.appDir + "Working/NoTraffic.trf").type, 2) << "a standard profile";

    Session s(sample, sample.project());
    ASSERT_TRUE(s->txtADT->isEnabled()) << "the sample's own traffic file gives the street its traffic";
    const QString adt = s->txtADT->text(), speed = s->txtSpeed->text();
    // Built from the daily traffic the box shows: with 5000 shown, it ends "daily traffic of 5000
    // vehicles given for the street."
    const std::string refusal = "NoTraffic.trf: every flow of the standard profiles is 0, so they cannot be "
                                "scaled to the daily traffic of " +
                                adt.toStdString() + " vehicles given for the street.";
    s.ui.messages.clear();
    s.names({"NoTraffic.trf"});
    s->action(QStringLiteral("menNewTrfFile"))->trigger();
    ASSERT_EQ(s.state.TrafficFile, "NoTraffic.trf");
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].find(refusal), std::string::npos) << s.ui.messages[0];
    // The refused file does not change the street's boxes.
    EXPECT_EQ(s->txtADT->text(), adt) << "the street keeps the traffic it was given";
    EXPECT_EQ(s->txtSpeed->text(), speed);

    s.ui.messages.clear();
    s.runToEnd();
    // The run stops before any results window is made, and the same refusal is reported again.
    EXPECT_TRUE(s.resultsWindows.empty()) << "no results of a street without traffic";
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_NE(s.ui.messages[0].find(refusal), std::string::npos) << s.ui.messages[0];
    EXPECT_EQ(s->txtADT->text(), adt) << "after the run";
}

TEST(EditorCalls, TheTwoProgramsStartWithTheirArgumentListAndNoShellLine) {
    Sample sample;
    Session s(sample, sample.project());
    std::vector<ProgramStart> started;
    // Returning true reports the program as started, so the window goes on without a message.
    s->startProgram = [&](const QString &program, const QStringList &arguments) {
        started.push_back({program, arguments});
        return true;
    };
    const QString lists = QString::fromStdString(sample.appDir + "Lists/National/DL/");

    // The traffic editor program asks first while a project is open; Cancel starts nothing.
    s.ui.answers = {Answer::Cancel};
    // With a project open, the Kestal traffic editor asks first; the queued Cancel answers that
    // question.
    s->toolbarKey(QStringLiteral("Traffic"))->trigger();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(
        s.ui.messages[0],
        "The traffic files edited with the Kestal program will not be associated with the current project.");
    EXPECT_TRUE(started.empty());
    // No answer is queued this time, and the program is started.
    s->menOpenTrf_Click();
    ASSERT_EQ(started.size(), 1u);
    // The tool is the application's own executable, chosen by its first argument; each path
    // travels as one argument, never as a shell line.
    EXPECT_EQ(started[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(started[0].arguments,
              (QStringList{QStringLiteral("--traffic-editor"), lists + QStringLiteral("Fleet2020.vlf"),
                           lists + QStringLiteral("Fuels2020.flf"), QStringLiteral("2020"),
                           QStringLiteral("Demoland")}));

    s->toolbarKey(QStringLiteral("Tarvik"))->trigger();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].arguments[0], QStringLiteral("--emission-factors"));
    // The emission factors tool takes the same lists, year and country as the traffic editor.
    EXPECT_EQ(started[1].arguments.mid(1), started[0].arguments.mid(1));

    // Fleet data that exist only in memory: the question, and the default lists on Yes.
    s.state.VehicleListFile = "[2031]";
    s.state.ScenarioYear = 2031;
    s.ui.messages.clear();
    s.ui.answers = {Answer::No};
    s->menEditTarvik_Click();
    EXPECT_EQ(started.size(), 2u);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].find("can't be used with the Tarvik program!"), std::string::npos);
    s.ui.answers = {Answer::Yes};
    s->menEditTarvik_Click();
    ASSERT_EQ(started.size(), 3u);
    // On Yes, the tool gets the default vehicle list resolved to a full path, together with the
    // scenario year 2031.
    EXPECT_EQ(started[2].arguments[1].toStdString(),
              resolveStoredName(s.state.DefaultVehicleListFile, s.state.WorkDir, s.state.ListsDir));
    EXPECT_EQ(started[2].arguments[3], QStringLiteral("2031"));

    // A program that cannot be started is reported; the window goes on.
    s->startProgram = [](const QString &, const QStringList &) { return false; };
    s.ui.messages.clear();
    // A file name again, so the in-memory question is not asked and only the start failure is
    // reported.
    s.state.VehicleListFile = ".\\Fleet2020.vlf";
    s->menEditTarvik_Click();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_NE(s.ui.messages[0].find("could not be started"), std::string::npos);
}

TEST(EditorCalls, WithoutAProjectTheProgramsTakeTheDefaultListsAndTheCurrentYear) {
    Sample sample;
    Session s(sample, "");
    std::vector<ProgramStart> started;
    s->startProgram = [&](const QString &program, const QStringList &arguments) {
        started.push_back({program, arguments});
        return true;
    };
    ASSERT_TRUE(s->action(QStringLiteral("menEditTarvik"))->isEnabled());
    s->menEditTarvik_Click();
    s->menOpenTrf_Click();
    EXPECT_TRUE(s.ui.messages.empty()) << "no project: nothing to ask";
    ASSERT_EQ(started.size(), 2u);
    for (const auto &st : started) {
        EXPECT_EQ(st.arguments[1].toStdString(),
                  resolveStoredName(s.state.DefaultVehicleListFile, s.state.WorkDir, s.state.ListsDir));
        // Without a project, the year passed is the current year rather than a scenario year.
        EXPECT_EQ(st.arguments[3], QString::number(s.state.CurrentYear));
    }
}

TEST(EditorCalls, AVehicleListSavedInTheListEditorIsReadAgainForTheNextRun) {
    Sample sample;
    Session s(sample, sample.project());
    s.runToEnd();
    const double before = noxIncrement(s.state);
    const std::string path = sample.appDir + "Lists/National/DL/Fleet2020.vlf";
    VehicleListDocument original;
    std::string error;
    ASSERT_TRUE(readVehicleListDocument(path, &original, &error)) << error;

    // The heavy goods vehicles' oldest technology takes the whole fleet: more NOx per vehicle.
    std::string oldest;
    s->runListEditor = [&](ui::frmListEditor &d) {
        // Kind 1 is the editor working on the vehicle list, as the .vlf path checked next shows.
        EXPECT_EQ(d.kind(), 1);
        EXPECT_EQ(d.path(), path);
        int hgv = -1;
        // Finds the row whose column 0 names HGV; if several did, the last one would be kept.
        for (int r = 0; r < d.rowsModel()->rowCount(); ++r) {
            if (d.rowsModel()->data(d.rowsModel()->index(r, 0)).toString() == QStringLiteral("HGV")) {
                hgv = r;
            }
        }
        ASSERT_GE(hgv, 0);
        d.tblRows->selectRow(hgv);
        // Selecting the row in the view does not by itself fill the sub-table, so the handler is
        // also called directly.
        d.rowChosen(hgv);
        ui::RowsTableModel *fleet = d.subRowsModel();
        oldest = fleet->data(fleet->index(0, 0)).toString().toStdString();
        // Row 0 is the oldest technology. It gets 100 and every other row 0, so the shares still
        // add up to 100: 100, 0, 0, 0 for four rows.
        for (int r = 0; r < fleet->rowCount(); ++r) {
            ASSERT_TRUE(
                fleet->setData(fleet->index(r, 1), r == 0 ? QStringLiteral("100") : QStringLiteral("0")));
        }
        EXPECT_TRUE(d.problem().isEmpty()) << d.problem().toStdString();
        EXPECT_TRUE(d.btnSave_Click());
        d.btnClose_Click();
    };
    ASSERT_NO_FATAL_FAILURE(s->toolbarKey(QStringLiteral("Fleet"))->trigger());
    // gtest evaluates the streamed message only when the check fails, so front() is reached only
    // when a message exists.
    EXPECT_TRUE(s.ui.messages.empty()) << s.ui.messages.front();
    EXPECT_TRUE(s.state.EmissionReady) << "set up again from the saved list";
    const Fleet *hgv = s.state.EmissionComponent.FleetList.find("HGV");
    ASSERT_NE(hgv, nullptr);
    // The fleet in memory was set up again from the saved file, not from the editor's copy.
    EXPECT_EQ(hgv->shares.front().name, oldest);
    EXPECT_DOUBLE_EQ(hgv->shares.front().percent, 100);

    s.runToEnd();
    EXPECT_GT(noxIncrement(s.state), before * 1.05) << before << " -> " << noxIncrement(s.state);
}

TEST(EditorCalls, AListSavedUnderAnotherNameIsUsedOnlyWhenTheUserSaysSo) {
    Sample sample;
    Session s(sample, sample.project());
    s.state.ProjectChanged = false;
    const std::string copy = sample.appDir + "Working/MyFuels.flf";
    auto saveAs = [&](ui::frmListEditor &d) {
        // Kind 2 is the editor working on the fuel list.
        EXPECT_EQ(d.kind(), 2);
        s.ui.files.push_back(copy);
        EXPECT_TRUE(d.btnSaveAs_Click());
        d.btnClose_Click();
    };
    s->runListEditor = saveAs;
    // Answers the question whether the copy is to be the project's list: No leaves the stored name
    // and the project's changed flag as they were.
    s.ui.answers = {Answer::No};
    s->menEditFuelList_Click();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0],
              "Do you want the new Fuel List File\r\n MyFuels.flf\r\nto be used in the current Project?");
    EXPECT_EQ(s.state.FuelListFile, ".\\Fuels2020.flf");
    EXPECT_FALSE(s.state.ProjectChanged);

    s.ui.answers = {Answer::Yes};
    s->menEditFuelList_Click();
    EXPECT_EQ(s.state.FuelListFile, "MyFuels.flf");
    EXPECT_TRUE(s.state.ProjectChanged);
    // Yes makes the copy the project's list and sets the emissions up again from it.
    EXPECT_TRUE(s.state.EmissionReady);
    EXPECT_EQ(s->lblFuel[1]->text().toStdString(), copy);

    // Saving the same file asks nothing.
    s.ui.messages.clear();
    s->runListEditor = [](ui::frmListEditor &d) {
        EXPECT_TRUE(d.btnSave_Click());
        d.btnClose_Click();
    };
    s->menEditFuelList_Click();
    EXPECT_TRUE(s.ui.messages.empty());
}

TEST(EditorCalls, GeneratedFleetDataCannotBeViewedAndAMalformedListIsNeverOverwritten) {
    Sample sample;
    Session s(sample, sample.project());
    bool opened = false;
    s->runListEditor = [&](ui::frmListEditor &d) {
        opened = true;
        d.btnClose_Click();
    };
    // Fuel data made in memory, which the editor refuses to open; the stored name is restored
    // afterwards for the next step.
    s.state.FuelListFile = "[2031]";
    s->menEditFuelList_Click();
    EXPECT_FALSE(opened);
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0],
              "The currently used Fuel data are not saved to a permanent file and can't be viewed/edited!");
    s.state.FuelListFile = ".\\Fuels2020.flf";

    const std::string path = sample.appDir + "Lists/National/DL/Fleet2020.vlf";
    const std::string damaged = "\"DL\",2020\r\n[Categories]\r\n\"Name\"\r\n";
    { std::ofstream(path, std::ios::binary) << damaged; }
    s.ui.messages.clear();
    s->runListEditor = [&](ui::frmListEditor &d) {
        opened = true;
        EXPECT_TRUE(d.path().empty()) << "a new list without a name";
        d.btnClose_Click();
    };
    // The first question asked is the close question of the new list, after the read error has
    // been reported.
    s.ui.answers = {Answer::No}; // the close question of the new list
    s->menEditVehicleList_Click();
    EXPECT_TRUE(opened);
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_NE(s.ui.messages[0].find("Fleet2020.vlf, line"), std::string::npos) << s.ui.messages[0];
    // The damaged file keeps its exact bytes: opening it never writes it back.
    EXPECT_EQ(test::readFile(path), damaged);
    EXPECT_FALSE(s.state.EmissionReady);
    // The read error is reported by message, with no error code left set in the state.
    EXPECT_EQ(s.state.ErrorCode, 0);
}

TEST(EditorCalls, SettingTheListFilesSetsTheEmissionsUpAgain) {
    Sample sample;
    Session s(sample, sample.project());
    s.state.ProjectChanged = false;
    std::vector<QString> captions;
    // Stands in for the file dialog, answering by the caption asked: the 2030 vehicle or fuel
    // list. Kind -1 is what both list commands pass.
    s->chooseFileName = [&](int kind, const QString &caption, const QString &) {
        EXPECT_EQ(kind, -1);
        captions.push_back(caption);
        return std::string(caption.contains(QStringLiteral("Vehicle")) ? ".\\Fleet2030.vlf"
                                                                       : ".\\Fuels2030.flf");
    };
    s->toolbarKey(QStringLiteral("VLF"))->trigger();
    s->toolbarKey(QStringLiteral("FLF"))->trigger();
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("Set the Vehicle List File"),
                                              QStringLiteral("Set the Fuel List File")}));
    EXPECT_EQ(s.state.VehicleListFile, ".\\Fleet2030.vlf");
    EXPECT_EQ(s.state.FuelListFile, ".\\Fuels2030.flf");
    EXPECT_TRUE(s.state.ProjectChanged);
    EXPECT_TRUE(s.state.EmissionReady);
    // The emissions were set up again for 2030, the year of the lists chosen.
    EXPECT_EQ(s.state.EmissionComponent.scenarioYear, 2030);
    EXPECT_EQ(s->lblFleet[1]->text().toStdString(), sample.appDir + "Lists/National/DL/Fleet2030.vlf");
    EXPECT_FALSE(s.state.NewProjectPending);

    // A cancelled choice changes nothing.
    s->chooseFileName = [](int, const QString &, const QString &) { return std::string(); };
    s.state.ProjectChanged = false;
    s->menOpenVehicleList_Click();
    EXPECT_EQ(s.state.VehicleListFile, ".\\Fleet2030.vlf");
    EXPECT_FALSE(s.state.ProjectChanged);
}

TEST(EditorCalls, EditConditionsOpensTheConditionsFileInTheTextEditorOnlyWhenOneIsSet) {
    Sample sample;
    Session s(sample, sample.project());
    // Cleared, so the command must refuse with its message rather than start the text editor.
    s.state.ConditionsFile.clear();
    s->menEditCNDFile_Click();
    ASSERT_EQ(s.ui.messages.size(), 1u);
    EXPECT_EQ(s.ui.messages[0], "No Conditions File is set for the project.");
}

TEST(EditorCalls, AnotherScenarioYearChosenInTheTrafficEditorIsAFleetChangeAlsoWhenItsListsAreTheSame) {
    Sample sample;
    // A country whose fleet stays as it is from 2020 to 2025: both years name the same lists.
    {
        // The first line names the source and the range of years, 2015 to 2030. Each row then
        // gives a year and its vehicle and fuel lists; 2020 and 2025 name the same two files.
        std::ofstream(sample.appDir + "Lists/National/DL/Scenarios.lst", std::ios::binary)
            << "\"FleetShare.xls\",2015,2030\r\n"
               "2015,\".\\Fleet2015.vlf\",\".\\Fuels2015.flf\"\r\n"
               "2020,\".\\Fleet2020.vlf\",\".\\Fuels2020.flf\"\r\n"
               "2025,\".\\Fleet2020.vlf\",\".\\Fuels2020.flf\"\r\n"
               "2030,\".\\Fleet2030.vlf\",\".\\Fuels2030.flf\"\r\n";
    }
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    ASSERT_EQ(s->cmbYear->currentText(), QStringLiteral("2020"));
    std::string lists;
    std::vector<std::string> yearsShown;
    s->runTrafficEditor = [&](ui::frmTrafficEditor &d) {
        const int y2025 = d.cmbYear->findText(QStringLiteral("2025"));
        ASSERT_GE(y2025, 0);
        d.cmbYear->setCurrentIndex(y2025);
        // The handler is also called directly with the index just set.
        d.cmbYear_Click(y2025);
        lists = d.vehicleListFile() + " " + d.fuelListFile();
        d.btnClose_Click();
    };
    // The main window's year box as the editor's year reaches it.
    QObject::connect(s->cmbYear, &QComboBox::currentTextChanged,
                     [&](const QString &text) { yearsShown.push_back(text.toStdString()); });
    ASSERT_NO_FATAL_FAILURE(s->menEditTrf_Click());
    EXPECT_EQ(lists, ".\\Fleet2020.vlf .\\Fuels2020.flf") << "the lists stay";
    ASSERT_FALSE(yearsShown.empty()) << "the year box never showed the editor's year";
    EXPECT_EQ(yearsShown.front(), "2025");
    // The emissions are set up again; the fleet is the vehicle list's, which names its own year.
    EXPECT_TRUE(s.state.EmissionReady);
    // The fleet keeps the year its vehicle list names, 2020, even though 2025 was chosen.
    EXPECT_EQ(s.state.EmissionComponent.scenarioYear, 2020);

    // The project was changed: closing it asks whether to save it.
    s.ui.messages.clear();
    s.ui.answers = {Answer::No};
    s->menClose_Click();
    // The year change alone counts as a project change, so closing asks whether to save the
    // project file.
    EXPECT_NE(std::find(s.ui.messages.begin(), s.ui.messages.end(),
                        "Do you want to save changes you made to " + sample.project()),
              s.ui.messages.end());
}
