// The settings dialogs as a user reaches them from the main window, and what
// they change in the files and in the next run.

#include "core/CountryLists.h"
#include "project/Batch.h"
#include "project/FormatFiles.h"
#include "project/InitProgram.h"
#include "project/ProjectReader.h"
#include "run/BatchRun.h"
#include "ui/WindowSession.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/inputdef/ListTextBox.h"
#include "ui/inputdef/frmFormatFile.h"
#include "ui/inputdef/frmNewFileName.h"
#include "ui/listeditors/frmEditMetBackFiles.h"
#include "ui/listeditors/frmEditPollutants.h"
#include "ui/results/frmAnimation.h"
#include "ui/settings/EditBoxes.h"
#include "ui/settings/frmConcUnits.h"
#include "ui/settings/frmCountrySelOptions.h"
#include "ui/settings/frmEmission.h"
#include "ui/settings/frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace vesk;
using namespace vesk::ui;
using test::Sample;
using test::Session;
namespace fs = std::filesystem;

namespace {

// Acts on dialog D as soon as it is shown modally; whether it was.
template <typename D> std::shared_ptr<bool> whenShown(std::function<void(D &)> act) {
    // The flag lives on the heap, so the caller can still read it after this function returns and
    // after the dialog has closed. It is set before act runs, so a failed ASSERT inside act, which
    // only returns from the lambda, still leaves the dialog counted as shown.
    auto acted = std::make_shared<bool>(false);
    test::onModal<D>([act, acted](D *dialog) {
        *acted = true;
        act(*dialog);
    });
    return acted;
}

// Stands in for a user typing into a box and pressing Enter. A bare setText would leave out the
// markEdited and enter calls that the dialog's EditBoxes receive here, in that order.
void typeAndEnter(EditBoxes *boxes, QLineEdit *box, const QString &text) {
    box->setText(text);
    boxes->markEdited(box);
    boxes->enter(box);
}

// The values of one column of a whitespace-separated table file (after its header line).
std::vector<double> column(const std::string &text, const std::string &name) {
    // Only the first line is taken as the header. Each later line is a row of whitespace-separated
    // fields.
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::istringstream head(line);
    std::vector<std::string> names;
    for (std::string n; head >> n;) {
        names.push_back(n);
    }
    // If the name is missing from the header, at equals names.size().
    const auto at = std::find(names.begin(), names.end(), name) - names.begin();
    std::vector<double> values;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string field;
        // Reads fields up to and including index at. With header "year month cNO2_mod_1" and name
        // cNO2_mod_1, at is 2. For row "2023 1 35.2" the loop reads three fields, so field ends as
        // "35.2".
        for (long k = 0; k <= at && row >> field; ++k) {
        }
        // A blank line leaves field empty and adds no value. Any other field goes through
        // std::stod, which throws on text that is not a number; "-99" parses as -99.
        if (!field.empty()) {
            values.push_back(std::stod(field));
        }
    }
    return values;
}

// One value of a statistics file (";"-separated, a row per series, a column per statistic).
double statCell(const std::string &text, const std::string &series, const std::string &statistic) {
    // Splits one line on ';' and drops the leading spaces of each field.
    auto fields = [](const std::string &line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string f; std::getline(in, f, ';');) {
            out.push_back(f.substr(f.find_first_not_of(' ')));
        }
        return out;
    };
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const auto names = fields(line);
    // With header "Series; Average_1; 19thHighest_1" and statistic 19thHighest_1, at is 2, so row
    // "NO2_mod; 30.1; 150" gives 150.
    const auto at = std::find(names.begin(), names.end(), statistic) - names.begin();
    while (std::getline(in, line)) {
        const auto row = fields(line);
        // The series is matched against the first field, and the first matching row wins. A row
        // too short to hold the column is passed over.
        if (!row.empty() && row[0] == series && at < static_cast<long>(row.size())) {
            return std::stod(row[static_cast<std::size_t>(at)]);
        }
    }
    // A non-fatal failure that prints the whole file. Returning 0 lets the calling test go on and
    // report its own comparisons as well.
    ADD_FAILURE() << series << " " << statistic << " not in\n" << text;
    return 0;
}

// The hourly output that each run in these tests leaves in the working folder.
std::string hourlyOutput(const Sample &sample) {
    return test::readFile(sample.appDir + "Working/Out2023.txt");
}

} // namespace

// ---- Menus and keys
// ----------------------------------------------------------------------------------------

TEST(SettingsMenus, OptionsInBothModesUnitsInCalculationTrafficInSpecialMode) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    // btnSeries_Click and btnGeneric_Click switch between the two modes named in the test. The
    // menu and toolbar states are checked after each switch.
    s->btnSeries_Click();
    EXPECT_TRUE(s->action("menOptions")->isEnabled());
    EXPECT_TRUE(s->action("menConcUnit")->isVisible());
    EXPECT_TRUE(s->action("menConcUnit")->isEnabled());
    EXPECT_TRUE(s->toolbarKey("Units")->isEnabled());
    EXPECT_FALSE(s->action("menEmission")->isVisible());
    s->btnGeneric_Click();
    EXPECT_TRUE(s->action("menOptions")->isEnabled());
    EXPECT_TRUE(s->action("menEmission")->isVisible());
    EXPECT_TRUE(s->action("menEmission")->isEnabled());
    EXPECT_FALSE(s->toolbarKey("Units")->isEnabled());
    EXPECT_FALSE(s->action("menConcUnit")->isVisible());
}

// ---- Options reach the files and the next run ------------------------------------------------------------

TEST(SettingsRun, NO2SwitchedOffInTheOptionsLeavesTheNextBatchRunWithoutNO2) {
    // The session is kept in its own scope, so it is destroyed before the second batch run. That
    // run then works only from the files saved here.
    Sample sample;
    {
        Session s(sample, sample.project());
        ASSERT_TRUE(s.loaded);
        // A first batch run shows that NO2 is computed before the option is changed.
        ASSERT_EQ(batchRun(sample, sample.project()), kExitSucceeded);
        const auto before = column(hourlyOutput(sample), "cNO2_mod_1");
        ASSERT_FALSE(before.empty());
        EXPECT_GT(*std::max_element(before.begin(), before.end()), 0) << "NO2 is computed at first";

        auto acted = whenShown<frmOptions>([](frmOptions &o) {
            // NO2 starts out on, so one click switches it off. The CalcNO2 check after OK confirms
            // this.
            o.chkNO2->click();
            o.btnOK_Click();
        });
        s->action("menOptions")->trigger();
        ASSERT_TRUE(*acted);
        EXPECT_EQ(s.state.CalcNO2, 0);
        // The one scripted answer goes to the question about saving the local option file. Saving
        // clears OptionFileChanged.
        s.ui.answers = {Answer::Yes}; // save the local option file
        s->menSave_Click();
        EXPECT_FALSE(s.state.OptionFileChanged);
    }
    ASSERT_EQ(batchRun(sample, sample.project()), kExitSucceeded);
    const std::string out = hourlyOutput(sample);
    for (double v : column(out, "cNO2_mod_1")) {
        // -99 is what the run writes in place of a concentration that was not computed.
        ASSERT_EQ(v, -99) << "no NO2 is computed";
    }
    const auto nox = column(out, "cNOx_mod_1");
    EXPECT_GT(*std::max_element(nox.begin(), nox.end()), 0) << "NOx is computed as before";
}

TEST(SettingsRun, HourlyPercentilesSwitchedOffLeaveTheirStatisticsMissingInTheNextRun) {
    Sample sample;
    const std::string statPath = sample.appDir + "Working/Stat2023.txt";
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    // A run from the window gives the statistics that the later run is compared against.
    s.runToEnd();
    const std::string before = test::readFile(statPath);
    auto acted = whenShown<frmOptions>([](frmOptions &o) {
        o.Options->setCurrentIndex(frmOptions::HourlyPercentiles);
        // On the percentile page the calc button is on at first, so this click switches the hourly
        // percentiles off.
        o.Perc.calc->click();
        o.btnOK_Click();
    });
    s->menOptions_Click();
    ASSERT_TRUE(*acted);
    // PercSource is expected to hold NPol + 1 entries after OK, all of them 0.
    EXPECT_EQ(s.state.PercSource, std::vector<int>(static_cast<std::size_t>(s.state.NPol + 1), 0));
    s.ui.answers = {Answer::Yes};
    s->menSave_Click();
    // The batch run reads the files saved just before it, while the session is still open.
    ASSERT_EQ(batchRun(sample, sample.project()), kExitSucceeded);
    const std::string after = test::readFile(statPath);
    // The 19th highest hour is an hourly percentile; the annual average is not.
    EXPECT_GT(statCell(before, "NO2_mod", "19thHighest_1"), 0);
    EXPECT_EQ(statCell(after, "NO2_mod", "19thHighest_1"), -99);
    // The average must match the first run exactly, which shows that only the percentile
    // statistics changed.
    EXPECT_EQ(statCell(after, "NO2_mod", "Average_1"), statCell(before, "NO2_mod", "Average_1"));
}

TEST(SettingsRun, OptionsSurviveTheOptionFileAndTheNextLoad) {
    Sample sample;
    {
        Session s(sample, sample.project());
        auto acted = whenShown<frmOptions>([](frmOptions &o) {
            // The dialog's own edit path is used, as for a typed value, so the minimum is accepted
            // as 20.
            typeAndEnter(o.boxes(), o.txtMinNobsDay, "20");
            // The checks after the reload tie this button, at index 9 of Av.buttons, to
            // AvSource[2] being 1.
            o.Av.buttons[4 * 2 + 1]->click();
            o.optShowLimitVal[2]->click();
            o.btnOK_Click();
        });
        s->menOptions_Click();
        ASSERT_TRUE(*acted);
        s.ui.answers = {Answer::Yes};
        s->menSave_Click();
    }
    // A fresh session after the first one is gone, so every value checked below comes from the
    // saved files.
    Session again(sample, sample.project());
    ASSERT_TRUE(again.loaded);
    EXPECT_EQ(again.state.MinNobsDay, 20);
    EXPECT_EQ(again.state.AvSource[2], 1);
    EXPECT_EQ(again.state.ShowLimitValMode, 2);
    EXPECT_FALSE(again.state.NoLocalOptionFile) << "the working folder has its own Run.opt now";
}

// The normalisation line of a project's own option file: switch, length scale code, wind scale code.
struct Normalisation {
    bool on;
    int length, wind;
};
// Prints a value in the option file's own form, so {true, 1, 2} gives "#TRUE#,1,2". The test below
// writes this text into the file through PrintToString, and gtest uses the same form when it names
// a parameter.
void PrintTo(const Normalisation &n, std::ostream *out) {
    *out << (n.on ? "#TRUE#," : "#FALSE#,") << n.length << "," << n.wind;
}

class SettingsRunNormalisation : public testing::TestWithParam<Normalisation> {};

TEST_P(SettingsRunNormalisation, TheOptionsShowTheScalesOfTheProjectsOptionFile) {
    const Normalisation n = GetParam();
    Sample sample;
    std::string options = test::readFile(sample.appDir + "Run.opt");
    // The sample's option file must hold this default line, or the replacement below has nothing
    // to replace.
    const std::string stored = "#FALSE#,1,2";
    ASSERT_NE(options.find(stored), std::string::npos);
    options.replace(options.find(stored), stored.size(), testing::PrintToString(n));
    // The edited copy goes into the working folder as the project's own option file. Binary mode
    // keeps the line endings as they are.
    std::ofstream(sample.appDir + "Working/Run.opt", std::ios::binary) << options;

    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    // The normalisation page is read in the mode that btnGeneric_Click selects.
    s->btnGeneric_Click();
    bool ticked = false, scalesEnabled = false;
    std::vector<std::string> wind, length;
    auto acted = whenShown<frmOptions>([&](frmOptions &o) {
        o.Options->setCurrentIndex(frmOptions::Normalised);
        ticked = o.chkNormalisation->isChecked();
        // Starts true and is ANDed over buttons 1 to 3 of both groups, so one disabled button
        // makes it false.
        scalesEnabled = true;
        for (int i = 1; i <= 3; ++i) {
            scalesEnabled = scalesEnabled && o.Option1[i]->isEnabled() && o.Option2[i]->isEnabled();
            // Only checked buttons are collected. Normally one per group is checked when
            // normalisation is on and none when it is off, so the expected vectors hold one name
            // or none.
            if (o.Option1[i]->isChecked()) {
                wind.push_back(o.Option1[i]->text().toStdString());
            }
            if (o.Option2[i]->isChecked()) {
                length.push_back(o.Option2[i]->text().toStdString());
            }
        }
        // Cancel closes the dialog after the reading.
        o.btnCancel_Click();
    });
    s->menOptions_Click();
    ASSERT_TRUE(*acted);
    EXPECT_EQ(ticked, n.on);
    EXPECT_EQ(scalesEnabled, n.on) << "the scales are greyed while results are not normalised";
    using Shown = std::vector<std::string>;
    // Both tables are indexed by the code stored in the file. {true, 1, 2} expects wind "u_mast"
    // and length "Street width", and code 0 maps to "none".
    const char *const windNames[] = {"none", "u_roof", "u_mast"};
    const char *const lengthNames[] = {"none", "Street width", "Street height"};
    EXPECT_EQ(wind, n.on ? Shown{windNames[n.wind]} : Shown{});
    EXPECT_EQ(length, n.on ? Shown{lengthNames[n.length]} : Shown{});
}

// Three cases switched on with different codes, including the zero codes, and one case switched
// off whose codes must not show.
INSTANTIATE_TEST_SUITE_P(Scales, SettingsRunNormalisation,
                         testing::Values(Normalisation{true, 1, 2}, Normalisation{true, 2, 1},
                                         Normalisation{true, 0, 0}, Normalisation{false, 2, 1}));

// ---- Units ------------------------------------------------------------------------------------------------

TEST(SettingsRun, NO2OutputInPpbIsTheMicrogramValueTimesTheFactorAndIsSavedWithTheProject) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    s.runToEnd();
    const auto microg = column(hourlyOutput(sample), "cNO2_mod_1");
    auto acted = whenShown<frmConcUnits>([](frmConcUnits &u) {
        u.cmbUnit_Click(false, 2, 4); // NO2 output: ppb
        u.btnOK_Click();
    });
    // The units dialog is opened through the toolbar key rather than the menu.
    s->Toolbar1_ButtonClick("Units");
    ASSERT_TRUE(*acted);
    EXPECT_EQ(s.state.OutputUnit[2], "ppb");
    EXPECT_TRUE(s.state.ProjectChanged);
    EXPECT_EQ(s->findChild<QLabel *>("LabelOutUnit_2")->text(), "ppb");
    // A second run, with the new unit, over the same hours.
    s.runToEnd();
    const auto ppb = column(hourlyOutput(sample), "cNO2_mod_1");
    ASSERT_EQ(ppb.size(), microg.size());
    int compared = 0;
    for (std::size_t i = 0; i < ppb.size(); ++i) {
        // Hours at 1 or below are skipped, because there the rounding of the written decimals
        // would outweigh the tolerance. For 40 the expected value is 20.916, allowed to within
        // 0.05.
        if (microg[i] > 1) {
            // The output is written with a few decimals; allow for their rounding.
            EXPECT_NEAR(ppb[i], microg[i] * 0.5229, 0.01 + 0.001 * microg[i]) << "hour " << i;
            ++compared;
        }
    }
    // More than 1000 compared hours keep the check from passing on a near-empty file.
    EXPECT_GT(compared, 1000);
    s->menSave_Click();
    // A bare State is loaded through InitProgram and LoadProject, outside the window. The unit
    // found here can therefore only come from the saved project file.
    State loaded;
    test::ScriptedInteraction ui;
    MemorySettings settings;
    ASSERT_TRUE(InitProgram(loaded, sample.appDir, ui, settings, nullptr));
    loaded.ProjectFile = sample.project();
    ASSERT_EQ(LoadProject(loaded, ui).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(loaded.OutputUnit[2], "ppb");
}

// ---- Special Mode traffic --------------------------------------------------------------------------------

TEST(SettingsRun, SpecialModeTrafficIsSavedWithTheProjectAndRaisesTheNextSweep) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    // Traffic can only be edited in the mode that btnGeneric_Click selects, where menEmission is
    // visible.
    s->btnGeneric_Click();
    s.runToEnd();
    const auto before = column(test::readFile(sample.appDir + "Working/veskout.dat"), "NOX_1");
    auto acted = whenShown<frmEmission>([](frmEmission &e) {
        typeAndEnter(e.boxes(), e.Text1[1], "3000"); // twice the light traffic
        e.btnOK_Click();
    });
    s->action("menEmission")->trigger();
    ASSERT_TRUE(*acted);
    EXPECT_DOUBLE_EQ(s.state.TrafficLight, 3000);
    EXPECT_TRUE(s.state.ProjectChanged) << "the project is marked changed";
    s.runToEnd();
    const auto after = column(test::readFile(sample.appDir + "Working/veskout.dat"), "NOX_1");
    ASSERT_EQ(after.size(), before.size());
    ASSERT_FALSE(after.empty());
    // Only the middle row is compared, as one sample of the sweep.
    EXPECT_GT(after[after.size() / 2], before[before.size() / 2]);
    s->menSave_Click();
    // Saving clears the changed mark that the emission dialog set.
    EXPECT_FALSE(s.state.ProjectChanged);
    // A second session, opened from the saved project, must read the traffic back.
    Session again(sample, sample.project());
    EXPECT_DOUBLE_EQ(again.state.TrafficLight, 3000);
}

// ---- Adding a country from the country box
// -----------------------------------------------------------------

TEST(CountryBox, AddNewAddsTheCountryMakesItCurrentAndKeepsTheOldDefaultInTheFile) {
    Sample sample;
    Session s(sample, "");
    addCountryWithDefaults(s, "Newland", "NL");
    // The new country sits before "Add New", which stays as the last entry.
    ASSERT_EQ(s->cmbCountry->count(), 3);
    EXPECT_EQ(s->cmbCountry->itemText(1), "Newland");
    EXPECT_EQ(s->cmbCountry->itemText(2), "Add New");
    EXPECT_EQ(s->cmbCountry->currentIndex(), 1);
    EXPECT_EQ(s.state.CurrentCountry, "Newland");
    EXPECT_EQ(s.state.LoadedCountry, "Newland");
    EXPECT_EQ(s.state.CountryCode, "NL");
    EXPECT_EQ(s.state.ListsDir, sample.appDir + "Lists/National/NL/");
    EXPECT_EQ(s.state.NPol, 7) << "the new country's lists are loaded";
    // The header comes first and every line ends with CRLF. The old country stays #TRUE# as the
    // default, and the new one is added as #FALSE#.
    EXPECT_EQ(test::readFile(sample.appDir + "Countries.ini"),
              "Country Code Default\r\n\"Demoland\",\"DL\",#TRUE#\r\n\"Newland\",\"NL\",#FALSE#\r\n");
    EXPECT_EQ(sample.settings.value("NewCountries", "Country Names"), "\"Newland\",\"NL\"");
}

TEST(CountryBox, AddNewCancelledSelectsTheLoadedCountryAgainAndWritesNothing) {
    Sample sample;
    Session s(sample, "");
    const std::string countries = test::readFile(sample.appDir + "Countries.ini");
    // The option chooser is replaced, so no dialog is shown and adding is cancelled at once.
    s->countryAddingWindows.chooseOption = [] { return NewCountryOption::Cancelled; };
    const int addNew = s->cmbCountry->count() - 1;
    // Setting the index and then calling the click handler together stand in for a user picking
    // the last entry.
    s->cmbCountry->setCurrentIndex(addNew);
    s->cmbCountry_Click(addNew);
    EXPECT_EQ(s->cmbCountry->currentText(), "Demoland");
    EXPECT_EQ(s->cmbCountry->count(), 2);
    EXPECT_EQ(s.state.CurrentCountry, "Demoland");
    // The country file must be unchanged byte for byte.
    EXPECT_EQ(test::readFile(sample.appDir + "Countries.ini"), countries);
}

TEST(CountryBox, ANewCountryWithoutPM25AndBenzeneListsAStandardMeteorologyFileThroughTheEditor) {
    Sample sample;
    Session s(sample, "");
    addCountryWithDefaults(s, "Newland", "NL");
    ASSERT_EQ(s.state.ListsDir, sample.appDir + "Lists/National/NL/");
    const std::string lists = s.state.ListsDir;
    // The country's year of meteorology and background in the default layout's 15 columns.
    const std::string met = s.state.MetBackDir + "Newland2023.txt";
    fs::copy_file(sample.appDir + "Data/MetBack/National/DL/MetBack2023.txt", met);

    // Settings > Pollutants: PM2.5 and benzene deleted, saved.
    auto pollutantsSaved = whenShown<frmEditPollutants>([&](frmEditPollutants &e) {
        // Each name is found by scanning every row; the last row whose first column matches wins.
        for (const char *name : {"PM2.5", "BNZ"}) {
            int row = -1;
            for (int r = 0; r < e.model()->rowCount(); ++r) {
                row = e.model()->data(e.model()->index(r, 0)).toString() == name ? r : row;
            }
            // A fatal failure here only returns from this lambda. ASSERT_NO_FATAL_FAILURE around
            // the trigger below catches it.
            ASSERT_GE(row, 0) << name;
            e.DataGrid1->setCurrentIndex(e.model()->index(row, 0));
            e.btnDeleteRow_Click();
        }
        // Cleared so that messages[0] is the first message raised by the save.
        s.ui.messages.clear();
        s.ui.answers = {Answer::Ok, Answer::Ok}; // the layout, then the save
        EXPECT_TRUE(e.btnSave_Click());
        e.btnClose_Click();
    });
    ASSERT_NO_FATAL_FAILURE(s->action("menPollutants")->trigger());
    ASSERT_TRUE(*pollutantsSaved);
    // Seven pollutants less the two deleted.
    EXPECT_EQ(s.state.NPol, 5);
    ASSERT_FALSE(s.ui.messages.empty());
    EXPECT_NE(s.ui.messages[0].find("names cPM2.5_r, cBNZ_r, columns of pollutants that the list no longer "
                                    "holds"),
              std::string::npos)
        << s.ui.messages[0];
    FileFormatLists layout;
    std::string error;
    ASSERT_TRUE(readMetBackFormat(lists, &layout, &error)) << error;
    // The layout keeps all 15 columns. The columns of the deleted pollutants stay in place as "?".
    EXPECT_EQ(layout.varList, "year, month, day, hour, u_mast, wind_dir, temperature, globalrad, cNOx_r, "
                              "cNO2_r, cO3_r, cCO_r, cPM10_r, ?, ?")
        << "the files keep their columns";
    EXPECT_TRUE(fs::exists(lists + "MetBack.fm0"));

    // Settings > Standard Meteorology and Background Files: the list is empty.
    auto fileListed = whenShown<frmEditMetBackFiles>([&](frmEditMetBackFiles &e) {
        ASSERT_EQ(e.lstFiles->count(), 0);
        EXPECT_TRUE(e.btnFormat->isEnabled()) << "the layout is edited without a file listed";
        std::string shownLayout;
        // Registered before btnFormat_Click, which opens the format dialog. Its title and variable
        // list are recorded, and then it is closed.
        test::onModal<frmFormatFile>([&](frmFormatFile *f) {
            shownLayout =
                f->windowTitle().toStdString() + ": " + f->boxVariables->toPlainText().toStdString();
            test::closeDialog(f);
        });
        e.btnFormat_Click();
        EXPECT_EQ(shownLayout.substr(0, shownLayout.find(':')), "Format File");
        EXPECT_NE(shownLayout.find("cPM10_r, ?, ?"), std::string::npos) << shownLayout;

        // Add File, the file named in the program's file name dialog.
        test::onModal<frmNewFileName>([&](frmNewFileName *d) {
            d->nameBox()->setText(QString::fromStdString(met));
            d->btnEndNewFileName_Click();
        });
        s.ui.messages.clear();
        e.btnAddFile_Click();
        ASSERT_EQ(e.lstFiles->count(), 1) << testing::PrintToString(s.ui.messages);
        // The file is listed with a ".\" prefix rather than the full path that was entered.
        EXPECT_EQ(e.lstFiles->item(0)->text(), ".\\Newland2023.txt");
        e.txtName->setText("Newland 2023");
        // setText does not emit textEdited in Qt, so the signal is sent by hand to register the
        // new name as a user's edit.
        Q_EMIT e.txtName->textEdited(e.txtName->text());
        s.ui.answers = {Answer::Ok, Answer::No}; // save the list; the layout has not changed
        EXPECT_TRUE(e.btnSave_Click());
        e.btnClose_Click();
    });
    ASSERT_NO_FATAL_FAILURE(s->action("menMetBackFiles")->trigger());
    ASSERT_TRUE(*fileListed);
    std::vector<StandardFile> files;
    // The list file written by the save is read back to check the name and file it stores.
    ASSERT_TRUE(readStandardFileList(lists + "MetBack.lst", &files, &error)) << error;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "Newland 2023");
    EXPECT_EQ(files[0].fileName, ".\\Newland2023.txt");
}

// ---- Pictures for a look by eye (run on request only, under a display:
// QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" build/gui_tests
// --gtest_also_run_disabled_tests --gtest_filter='SettingsPictures.*'; WINVESK_SHOTS names the folder).

namespace {
void shoot(const char *name) {
    // Lets pending layout and paint events run before the screen is grabbed.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    const QByteArray folder =
        qgetenv("WINVESK_SHOTS").isEmpty() ? QByteArray("/tmp") : qgetenv("WINVESK_SHOTS");
    // Window id 0 grabs the whole primary screen, not only the dialog.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name);
}
} // namespace

TEST(SettingsPictures, DISABLED_SaveTheSettingsDialogs) {
    Sample sample;
    Session s(sample, sample.project());
    // The window is given a size and shown, so the grabs have something to show.
    s->resize(1300, 740);
    s->show();
    shoot("main_calculation.png");
    whenShown<frmOptions>([](frmOptions &o) {
        o.resize(o.sizeHint());
        shoot("options_general.png");
        o.Options->setCurrentIndex(frmOptions::RunningAverages);
        shoot("options_running.png");
        o.Options->setCurrentIndex(frmOptions::HourlyPercentiles);
        o.Perc.calc->click();
        shoot("options_percentiles_off.png");
        o.btnCancel_Click();
    });
    s->menOptions_Click();
    whenShown<frmConcUnits>([](frmConcUnits &u) {
        // Two unit choices and a definition are left pending for the picture, then cancelled.
        u.cmbUnit_Click(false, 2, 4);
        u.cmbUnit_Click(false, 4, 6);
        u.txtUnitDef->setText("1,91");
        shoot("units_pending.png");
        u.btnCancel_Click();
    });
    s->menConcUnit_Click();
    s->btnGeneric_Click();
    whenShown<frmOptions>([](frmOptions &o) {
        shoot("options_special_no2.png");
        o.btnCancel_Click();
    });
    s->menOptions_Click();
    whenShown<frmEmission>([](frmEmission &e) {
        // The box is marked edited but not entered, and is pictured in that state.
        e.Text1[2]->setText("-5");
        e.boxes()->markEdited(e.Text1[2]);
        shoot("emission_red_box.png");
        e.btnCancel_Click();
    });
    s->menEmission_Click();
}

TEST(SettingsPictures, DISABLED_SaveAddingACountry) {
    Sample sample;
    Session s(sample, "");
    s->resize(1300, 740);
    s->show();
    // Unlike the tests above, the real option dialog is shown here. It is pictured and confirmed
    // with OK, and its choice is returned.
    s->countryAddingWindows.chooseOption = [&s] {
        frmCountrySelOptions dialog(nullptr, s.w.get());
        test::onModal<frmCountrySelOptions>([](frmCountrySelOptions *shown) {
            shoot("country_options.png");
            shown->btnOK_Click();
        });
        dialog.exec();
        return dialog.NewCountryOption_;
    };
    s.ui.answers = {Answer::Ok};
    // The name and code that the adding step asks for, in that order.
    s.ui.inputs = {std::string("Newland"), std::string("NL")};
    const int addNew = s->cmbCountry->count() - 1;
    s->cmbCountry->setCurrentIndex(addNew);
    s->cmbCountry_Click(addNew);
    // The list is opened so that its entries appear in the picture.
    s->cmbCountry->showPopup();
    shoot("country_added.png");
    s->cmbCountry->hidePopup();

    // A package: the copying window is shot while it shows the first file.
    const std::string package = sample.appDir + "Package/";
    fs::create_directories(package);
    fs::copy_file(sample.appDir + "Lists/National/DL/PercDef.lst", package + "PercDef.lst");
    // The package's file list names the one file copied into the folder. The line is written with
    // CRLF.
    std::ofstream(package + "Files.lst") << "AppPath\\Lists\\National\\Code\\PercDef.lst\r\n";
    s->countryAddingWindows.chooseOption = [] { return NewCountryOption::Package; };
    s->countryAddingWindows.chooseSourceFolder = [package] { return std::optional<std::string>(package); };
    s.ui.inputs = {std::string("Packland"), std::string("PK")};
    // Looks again at every turn of the event loop until the copying window is up (while the test runs,
    // for a minute at most).
    auto looking = std::make_shared<QElapsedTimer>();
    looking->start();
    // The function reschedules itself through a weak_ptr, so it does not own itself. The
    // shared_ptr held here keeps it alive until the test function returns.
    auto whenCopying = std::make_shared<std::function<void()>>();
    *whenCopying = [again = std::weak_ptr<std::function<void()>>(whenCopying), looking] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmAnimation *>(w) && w->isVisible()) {
                shoot("country_copying.png");
                return;
            }
        }
        // Looking stops once the copying window is seen, after 60000 ms, or when the function has
        // been destroyed.
        if (const auto next = again.lock(); next && looking->elapsed() < 60000) {
            QTimer::singleShot(0, *next);
        }
    };
    // Queued before the click, so the first look runs on the first event loop turn during the
    // adding.
    QTimer::singleShot(0, *whenCopying);
    const int addAgain = s->cmbCountry->count() - 1;
    s->cmbCountry->setCurrentIndex(addAgain);
    s->cmbCountry_Click(addAgain);
}
