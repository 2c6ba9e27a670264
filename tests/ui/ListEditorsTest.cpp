// The reference-list editors of the Settings menu: editing, Save with its
// backups and the reload of the lists, Restore, and the question on closing,
// each on a private copy of the data tree.

#include "core/KeptSizes.h"
#include "core/ListWriters.h"
#include "core/Paths.h"
#include "core/TextIO.h"
#include "project/FormatFiles.h"
#include "project/ProjectCountry.h"
#include "run/results/ResultsFixture.h"
#include "ui/WindowSession.h"
#include "ui/editors/RowsTableModel.h"
#include "ui/editors/frmListEditor.h"
#include "ui/editors/frmTrafficEditor.h"
#include "ui/inputdef/frmFormatFile.h"
#include "ui/listeditors/frmEditCityTypes.h"
#include "ui/listeditors/frmEditLimitVal.h"
#include "ui/listeditors/frmEditMetBackFiles.h"
#include "ui/listeditors/frmEditPercentiles.h"
#include "ui/listeditors/frmEditPollutants.h"
#include "ui/listeditors/frmEditScenarios.h"
#include "ui/listeditors/frmEditStdTrafficFiles.h"
#include "ui/results/ResultsTableModel.h"
#include "ui/results/StreetListModel.h"
#include "ui/results/frmMultiStreetResults.h"
#include "ui/results/frmShowResults.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::ui;
using test::Sample;
using test::Session;
namespace fs = std::filesystem;

namespace {

// The program started on a copy of the data tree, without a project.
struct Lists {
    // Each Lists holds its own Sample and Session, so every test starts from a fresh copy of the
    // data tree, and the files one test writes are never seen by the next.
    Sample sample;
    // The empty string in the project's place is what starts the session without a project. Other
    // tests pass sample.project() here to open one.
    Session s{sample, ""};
    // Names are appended straight to ListsDir, as in dir() + "Pollutants.lst", so the tests rely
    // on ListsDir ending with a path separator.
    std::string dir() const { return s.state.ListsDir; }
    std::string read(const std::string &name) const { return test::readFile(dir() + name); }
    bool exists(const std::string &name) const { return fs::exists(dir() + name); }
    void write(const std::string &name, const std::string &text) const {
        // Binary mode writes the text byte for byte, so the "\r\n" endings the tests give reach
        // the list file unchanged on every platform.
        std::ofstream(dir() + name, std::ios::binary) << text;
    }
};

// Returns setData's own result, so false means the model refused the value. The tests use this to
// check each editor's validation without a view.
bool setCell(RowsTableModel *m, int row, int column, const QString &text) {
    return m->setData(m->index(row, column), text);
}
// Reads the cell's display text, which is what the tests compare against the expected strings.
QString cell(RowsTableModel *m, int row, int column) {
    return m->data(m->index(row, column)).toString();
}
// Linear search with an exact, case-sensitive match. The first matching row wins, and -1 comes
// back when no row holds the name, which tests like the BNZ deletion check for.
int rowNamed(RowsTableModel *m, const QString &name, int column = 0) {
    for (int r = 0; r < m->rowCount(); ++r) {
        if (cell(m, r, column) == name) {
            return r;
        }
    }
    return -1;
}
// Looks only at the newest message, so callers clear the list or act just before calling. An empty
// list gives false rather than an error.
bool lastMessageHas(const test::ScriptedInteraction &ui, const std::string &part) {
    return !ui.messages.empty() && ui.messages.back().find(part) != std::string::npos;
}
// Searches every message, for checks where other messages may follow the wanted one, such as the
// question on closing followed by a refusal.
bool anyMessageHas(const test::ScriptedInteraction &ui, const std::string &part) {
    for (const std::string &m : ui.messages) {
        if (m.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- Pollutants

TEST(PollutantsEditor, TheFourNeededRowsKeepTheirNameFlagAndFactorButNotTheirUnits) {
    Lists l;
    // Every editor is built on the session's state and scripted interaction with no parent. Its
    // questions are then answered from ui.answers, and its messages land in ui.messages.
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    RowsTableModel *m = e.model();
    const int no2 = rowNamed(m, "NO2");
    ASSERT_GE(no2, 0);
    // For a needed pollutant such as NO2, the name, the emitter flag and the microgram-to-ppb
    // factor are locked twice: the flags drop ItemIsEditable, and setData itself refuses a value.
    for (int column : {frmEditPollutants::Name, frmEditPollutants::Emitter, frmEditPollutants::MicrogToPpb}) {
        EXPECT_FALSE(m->flags(m->index(no2, column)) & Qt::ItemIsEditable) << column;
        EXPECT_FALSE(setCell(m, no2, column, "1"));
    }
    // The input unit of the same row stays editable, which is the "but not their units" of the
    // test name.
    EXPECT_TRUE(setCell(m, no2, frmEditPollutants::InputUnit, "ppb"));
    // PM10 is not one of the protected rows, so its name cell stays editable.
    EXPECT_TRUE(m->flags(m->index(rowNamed(m, "PM10"), frmEditPollutants::Name)) & Qt::ItemIsEditable);

    e.DataGrid1->setCurrentIndex(m->index(rowNamed(m, "o3"), 0)); // any letter case is protected
    // The selection ends on the O3 row before the delete, so the deletion is tried on a protected
    // row.
    e.DataGrid1->setCurrentIndex(m->index(rowNamed(m, "O3"), 0));
    e.btnDeleteRow_Click();
    EXPECT_GE(rowNamed(m, "O3"), 0);
    // The protected row survives, and the refusal is silent: no message is added.
    EXPECT_TRUE(l.s.ui.messages.empty());
}

TEST(PollutantsEditor, ANewRowIsSavedWithBackupsAndTheWholeProgramSeesIt) {
    Lists l;
    // The installed text is kept so the backups written by the first save can be compared with it
    // byte for byte.
    const std::string installed = l.read("Pollutants.lst");
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    RowsTableModel *m = e.model();
    // A freshly opened editor is unchanged; adding a row is enough to mark it.
    EXPECT_FALSE(e.ListChanged);
    e.btnAddRow_Click();
    EXPECT_TRUE(e.ListChanged);
    // A new row arrives with the placeholder name "PollutName", the output unit "microg" and the
    // emitter flag "True". The test finds it by that placeholder.
    const int row = rowNamed(m, "PollutName");
    ASSERT_EQ(cell(m, row, frmEditPollutants::OutputUnit), "microg");
    ASSERT_EQ(cell(m, row, frmEditPollutants::Emitter), "True");
    ASSERT_TRUE(setCell(m, row, frmEditPollutants::Name, "SO2"));
    // A factor that is not a number is refused, and the refusal is also reported to the user.
    EXPECT_FALSE(setCell(m, row, frmEditPollutants::MicrogToPpb, "abc"));
    EXPECT_TRUE(lastMessageHas(l.s.ui, "abc is not a number"));
    // A negative factor is refused at the cell too, with the message quoting the value as typed.
    // The comma here is read as a decimal separator, as "0,3817" below shows by becoming 0.3817.
    EXPECT_FALSE(setCell(m, row, frmEditPollutants::MicrogToPpb, "-0,5")) << "a list the loading refuses";
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The microgram-to-ppb factor -0,5 lies below 0."));
    ASSERT_TRUE(setCell(m, row, frmEditPollutants::MicrogToPpb, "0,3817"));
    ASSERT_TRUE(setCell(m, row, frmEditPollutants::Emitter, "False"));

    // One answer is queued: the Ok for the save question.
    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    EXPECT_FALSE(e.ListChanged);
    // The first save leaves the installed list in both Pollutants.bak and Pollutants.ls0.
    EXPECT_EQ(l.read("Pollutants.bak"), installed);
    EXPECT_EQ(l.read("Pollutants.ls0"), installed);
    EXPECT_NE(l.read("Pollutants.lst").find("\"SO2\""), std::string::npos);
    // The program's state is reloaded from the saved list: 7 pollutants plus SO2 gives 8. SO2, the
    // eighth, sits at index 8, so these arrays are read from index 1.
    EXPECT_EQ(l.s.state.NPol, 8);
    EXPECT_EQ(l.s.state.PollutantNames[8], "SO2");
    EXPECT_DOUBLE_EQ(l.s.state.MicrogToPpb[8], 0.3817);
    EXPECT_FALSE(l.s.state.PollutantList.item("SO2").Emitter);
}

TEST(PollutantsEditor, TheListTakesNoMoreRowsThanTheProgramKeeps) {
    Lists l;
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    // Adds rows from the installed count up to the cap; the message below puts that cap at 50.
    for (int k = e.model()->rowCount(); k < kMaxPollutants; ++k) {
        e.btnAddRow_Click();
    }
    ASSERT_EQ(e.model()->rowCount(), kMaxPollutants);
    // Cleared so that the next check sees only the message of the refused extra row.
    l.s.ui.messages.clear();
    e.btnAddRow_Click();
    // The row count stays at the cap, so the extra row was refused rather than added.
    EXPECT_EQ(e.model()->rowCount(), kMaxPollutants);
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The list holds at most 50 pollutants"));
}

TEST(PollutantsEditor, DeletingARowMarksTheListAndRestoreBringsTheBackupBack) {
    Lists l;
    const std::string installed = l.read("Pollutants.lst");
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    RowsTableModel *m = e.model();
    e.DataGrid1->setCurrentIndex(m->index(rowNamed(m, "BNZ"), 0));
    e.btnDeleteRow_Click();
    EXPECT_EQ(rowNamed(m, "BNZ"), -1);
    // PM10 lands on row 5 once BNZ is gone. This shows that only the selected row was removed and
    // the rows after it moved up.
    EXPECT_EQ(rowNamed(m, "PM10"), 5) << "only the selected row goes";
    EXPECT_TRUE(e.ListChanged);
    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    // After the save the state holds one pollutant fewer: 7 becomes 6.
    EXPECT_EQ(l.s.state.NPol, 6);

    // Restore asks one question. It then brings back the installed list from the backup, reloads
    // the state to 7 pollutants, refills the grid with BNZ on row 7 and clears ListChanged.
    l.s.ui.answers = {Answer::Ok};
    e.btnRestore_Click();
    EXPECT_EQ(l.read("Pollutants.lst"), installed);
    EXPECT_EQ(l.s.state.NPol, 7);
    EXPECT_EQ(rowNamed(m, "BNZ"), 7);
    EXPECT_FALSE(e.ListChanged);
}

TEST(PollutantsEditor, ARefusedListIsNotWrittenAndYesOnClosingKeepsTheEditorOpen) {
    Lists l;
    const std::string installed = l.read("Pollutants.lst");
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    // Renaming PM10 to "pm2.5" clashes with PM2.5 already in the list. The refusal names it in
    // capitals, so the duplicate check ignores letter case.
    ASSERT_TRUE(setCell(e.model(), rowNamed(e.model(), "PM10"), frmEditPollutants::Name, "pm2.5"));
    // The spy counts rejected(), the signal these tests take as the editor closing.
    QSignalSpy closed(&e, &QDialog::rejected);

    l.s.ui.answers = {Answer::Yes}; // save at the question on closing
    e.btnClose_Click();
    EXPECT_TRUE(anyMessageHas(l.s.ui, "Changes have been made to the Pollutants List."));
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The pollutant PM2.5 is in the list twice."));
    // A Yes on closing whose save is refused leaves the editor open. Nothing is written and no
    // backup appears, because the refusal comes before any file is touched.
    EXPECT_EQ(closed.count(), 0) << "the save was refused";
    EXPECT_EQ(l.read("Pollutants.lst"), installed);
    EXPECT_FALSE(l.exists("Pollutants.bak"));

    // Cancel at the question also keeps the editor open; only No closes it, and the changed list
    // is then left unsaved.
    l.s.ui.answers = {Answer::Cancel};
    e.btnClose_Click();
    EXPECT_EQ(closed.count(), 0);
    l.s.ui.answers = {Answer::No};
    e.btnClose_Click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(l.read("Pollutants.lst"), installed);
}

TEST(PollutantsEditor, AListsLoadThatFailsAfterASavePutsTheListBackWithoutAsking) {
    Lists l;
    const std::string installed = l.read("Pollutants.lst");
    frmEditPollutants e(l.s.state, l.s.ui, nullptr);
    e.btnAddRow_Click();
    ASSERT_TRUE(setCell(e.model(), rowNamed(e.model(), "PollutName"), 0, "SO2"));
    // A broken DateNames.lst makes the reload after the save fail even though Pollutants.lst
    // itself is valid.
    l.write("DateNames.lst", "broken\r\n"); // another list the load cannot read
    l.s.ui.answers = {Answer::Ok};
    l.s.ui.messages.clear();
    EXPECT_FALSE(e.btnSave_Click());
    // Exactly two messages: the save question, then a single report. Nothing else is shown, and
    // the put-back happens without a further question.
    ASSERT_EQ(l.s.ui.messages.size(), 2u) << "the save question, then one message";
    const std::string &said = l.s.ui.messages[1];
    EXPECT_NE(said.find("could not be loaded again"), std::string::npos) << said;
    EXPECT_NE(said.find("Pollutants.lst was put back as it was before this save."), std::string::npos);
    EXPECT_NE(said.find("The lists still cannot be loaded: "), std::string::npos) << "DateNames.lst stays";
    EXPECT_EQ(l.read("Pollutants.lst"), installed) << "put back";
    // The editor stays marked as changed, so the user's edit is not lost and can be saved again
    // once the other list is mended.
    EXPECT_TRUE(e.ListChanged);
    EXPECT_EQ(l.s.state.NPol, 7) << "the program goes on with the lists it had";
    // The state keeps its previous lists, 7 pollutants, and ErrorCode is back at 0 after the
    // failed load.
    EXPECT_EQ(l.s.state.ErrorCode, 0) << "and is not left marked as failed";
}

// ---- Percentiles

TEST(PercentilesEditor, EditingOneValueOfARowRecomputesTheOther) {
    Lists l;
    frmEditPercentiles e(l.s.state, l.s.ui, nullptr);
    // The percentile families are separate models: 0 is hourly, 1 is running 8-hour (as the test
    // below uses it) and 2 is daily.
    RowsTableModel *hourly = e.model(0);
    RowsTableModel *daily = e.model(2);
    // In dependent mode, writing one of the two columns of a row recomputes the other: hourly 99.9
    // gives 9th highest, daily 36th highest gives 90.1, and daily "98,0" gives 7th.
    ASSERT_TRUE(setCell(hourly, 0, frmEditPercentiles::Percentile, "99.9"));
    EXPECT_EQ(cell(hourly, 0, frmEditPercentiles::NthHighest), "9");
    ASSERT_TRUE(setCell(daily, 0, frmEditPercentiles::NthHighest, "36"));
    EXPECT_EQ(cell(daily, 0, frmEditPercentiles::Percentile), "90.1");
    ASSERT_TRUE(setCell(daily, 1, frmEditPercentiles::Percentile, "98,0"));
    EXPECT_EQ(cell(daily, 1, frmEditPercentiles::NthHighest), "7");
    EXPECT_TRUE(e.ListChanged);

    // setChecked does not emit clicked(), so the click handler is called directly to switch the
    // editor to independent mode.
    e.Check1->setChecked(true);
    e.Check1_Click();
    ASSERT_TRUE(setCell(hourly, 1, frmEditPercentiles::Percentile, "97"));
    // In independent mode only the written cell changes; the nth-highest value keeps its previous
    // "19".
    EXPECT_EQ(cell(hourly, 1, frmEditPercentiles::NthHighest), "19") << "independent: only the cell changes";

    // Restore also resets the independence flag, in the state and in the check box, and returns
    // the hourly rows to 98 and 99.8.
    l.s.ui.answers = {Answer::Ok};
    e.btnRestore_Click();
    EXPECT_FALSE(l.s.state.PercIndependent);
    EXPECT_FALSE(e.Check1->isChecked());
    EXPECT_EQ(cell(hourly, 0, frmEditPercentiles::Percentile), "98");
    EXPECT_EQ(cell(hourly, 1, frmEditPercentiles::Percentile), "99.8");
    EXPECT_FALSE(e.ListChanged);
}

TEST(PercentilesEditor, SavingWritesEachFamilySortedAndTheStatisticsFollow) {
    Lists l;
    frmEditPercentiles e(l.s.state, l.s.ui, nullptr);
    // The tab chooses which family gets the new row, here the hourly one, so it grows from 2 rows
    // to 3.
    e.SSTab1->setCurrentIndex(0);
    e.btnAddRow_Click();
    RowsTableModel *hourly = e.model(0);
    ASSERT_EQ(hourly->rowCount(), 3);
    l.s.ui.answers = {Answer::Ok};
    // The blank new row is refused before anything is written, so no PercDef.bak exists yet.
    EXPECT_FALSE(e.btnSave_Click()) << "an empty row is refused";
    EXPECT_TRUE(lastMessageHas(l.s.ui, "empty cell"));
    EXPECT_FALSE(l.exists("PercDef.bak"));
    ASSERT_TRUE(setCell(hourly, 2, frmEditPercentiles::Percentile, "90"));
    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    const std::string text = l.read("PercDef.lst");
    // The file holds each family in ascending order: 90 comes before 98, and the hourly 99.8 comes
    // before the running 8-hour family.
    EXPECT_LT(text.find("\"90_Perc\""), text.find("\"98_Perc\""));
    EXPECT_LT(text.find("\"99.8_Perc\""), text.find("_PercRun8"));
    EXPECT_EQ(l.s.state.NumPercHourly, 3);
    // After the sort, 90 is the first hourly percentile, read from index 1, and it is stored as
    // its nth-highest value, 876. A matching statistics variable name is registered.
    EXPECT_EQ(l.s.state.PercNthHourly[1], 876);
    EXPECT_NE(l.s.state.StatVarList.find("876thHighestNO2_mod"), nullptr);
    // Sorting happens only in the file; the grid keeps the row where it was typed.
    EXPECT_EQ(cell(hourly, 2, frmEditPercentiles::Percentile), "90") << "the grid keeps its own order";
}

TEST(PercentilesEditor, APercentileGivenTheNthHighestOfAnotherRowIsRefusedBeforeAnythingIsWritten) {
    Lists l;
    const std::string installed = l.read("PercDef.lst");
    frmEditPercentiles e(l.s.state, l.s.ui, nullptr);
    e.SSTab1->setCurrentIndex(1);
    RowsTableModel *run8 = e.model(1);
    // The running 8-hour family starts with 93.2, whose nth-highest value the new row is made to
    // repeat.
    ASSERT_EQ(cell(run8, 0, frmEditPercentiles::Percentile), "93.2");
    e.btnAddRow_Click();
    const int added = run8->rowCount() - 1;
    ASSERT_TRUE(setCell(run8, added, frmEditPercentiles::Percentile, "92.88"));
    ASSERT_EQ(cell(run8, added, frmEditPercentiles::NthHighest), "26") << "26 of 365 days, as for 93.2";
    // Two Ok answers are queued, yet the clash is found before the save goes further. Nothing is
    // written and ListChanged stays set.
    l.s.ui.answers = {Answer::Ok, Answer::Ok};
    EXPECT_FALSE(e.btnSave_Click());
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The running 8-hour percentiles 93.2 (nth Highest 26) and 92.88 (nth "
                                       "Highest 26) have the same nth Highest value"));
    EXPECT_EQ(l.read("PercDef.lst"), installed);
    EXPECT_FALSE(l.exists("PercDef.bak"));
    EXPECT_TRUE(e.ListChanged);

    // 92.6 gives 27th highest, distinct from the 26 of 93.2, so the same save is now accepted.
    ASSERT_TRUE(setCell(run8, added, frmEditPercentiles::Percentile, "92.6"));
    ASSERT_EQ(cell(run8, added, frmEditPercentiles::NthHighest), "27");
    l.s.ui.answers = {Answer::Ok, Answer::Ok}; // the limit values' columns, then the save
    ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(l.s.ui.messages);
    // The state now holds two running 8-hour percentiles, and the new one has its statistics
    // variable.
    EXPECT_EQ(l.s.state.NumPercRun8, 2);
    EXPECT_NE(l.s.state.StatVarList.find("27thHighestRun8NO2_mod"), nullptr);
}

TEST(PercentilesEditor, AFamilyTakesNoMoreRowsThanTheProgramKeeps) {
    Lists l;
    frmEditPercentiles e(l.s.state, l.s.ui, nullptr);
    e.SSTab1->setCurrentIndex(1);
    const int before = e.model(1)->rowCount();
    // Fills the running 8-hour family, the current tab, up to the cap; the message below puts that
    // cap at 100.
    for (int k = before; k < kMaxPercentileDefinitions; ++k) {
        e.btnAddRow_Click();
    }
    ASSERT_EQ(e.model(1)->rowCount(), kMaxPercentileDefinitions);
    l.s.ui.messages.clear();
    e.btnAddRow_Click();
    EXPECT_EQ(e.model(1)->rowCount(), kMaxPercentileDefinitions);
    EXPECT_TRUE(lastMessageHas(l.s.ui, "A family holds at most 100 percentile definitions"));
    // The cap applies per family: the hourly family, switched to by its tab, still grows to 3
    // rows.
    e.SSTab1->setCurrentIndex(0);
    e.btnAddRow_Click();
    EXPECT_EQ(e.model(0)->rowCount(), 3) << "the other families still take rows";
}

// ---- Limit values

TEST(LimitValuesEditor, TheThreeGridsOfAPollutantShareTheirRows) {
    Lists l;
    frmEditLimitVal e(l.s.state, l.s.ui, nullptr);
    // Form_Activate is called directly because it is where the editor reconciles its pollutants
    // with the pollutants list. It can add messages, so they are cleared right after.
    e.Form_Activate();
    l.s.ui.messages.clear();
    ASSERT_EQ(e.cmbPollut->currentText(), "Nitrogen dioxide");
    ASSERT_EQ(e.lblUnits->text(), "(µg/m³)");
    // Nitrogen dioxide starts with a single row in each of its three grids.
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(e.model(k)->rowCount(), 1);
    }
    e.SSTab1->setCurrentIndex(2);
    e.DataGrid1[2]->setCurrentIndex(e.model(2)->index(0, 0));
    // Adding from grid 2 adds the same placeholder row to all three grids, since they share their
    // rows.
    e.btnAddRow_Click();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e.model(k)->rowCount(), 2) << k;
        EXPECT_EQ(cell(e.model(k), 1, 0), "Add Title text");
    }
    // The title column is shared: a title typed in grid 1 shows in grid 0.
    ASSERT_TRUE(setCell(e.model(1), 1, 0, "Information threshold"));
    EXPECT_EQ(cell(e.model(0), 1, 0), "Information threshold");
    // A blank title is taken by setData, yet the user is told a title is needed and the row keeps
    // its placeholder title.
    ASSERT_TRUE(setCell(e.model(0), 1, 0, " "));
    EXPECT_TRUE(lastMessageHas(l.s.ui, "the Limit Value Title text must be provided too!"));
    EXPECT_EQ(cell(e.model(2), 1, 0), "Add Title text");
    // A limit value of 150 is kept, a negative one is refused, and an empty cell is accepted and
    // means that limit is not set.
    ASSERT_TRUE(setCell(e.model(2), 1, 1, "150"));
    EXPECT_EQ(cell(e.model(2), 1, 1), "150");
    EXPECT_FALSE(setCell(e.model(2), 1, 1, "-5"));
    ASSERT_TRUE(setCell(e.model(2), 1, 1, ""));
    EXPECT_EQ(cell(e.model(2), 1, 1), "") << "an empty cell is no limit value";

    e.SSTab1->setCurrentIndex(0);
    e.DataGrid1[0]->setCurrentIndex(e.model(0)->index(0, 0));
    // Deleting row 0 from grid 0 removes it from every grid, leaving only the added placeholder
    // row in each.
    e.btnDeleteRow_Click();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e.model(k)->rowCount(), 1) << k;
        EXPECT_EQ(cell(e.model(k), 0, 0), "Add Title text") << "row 1 went in every grid";
    }
    EXPECT_TRUE(e.ListChanged);
}

TEST(LimitValuesEditor, APollutantTakesNoMoreLimitValuesThanTheProgramKeeps) {
    Lists l;
    frmEditLimitVal e(l.s.state, l.s.ui, nullptr);
    e.Form_Activate();
    e.SSTab1->setCurrentIndex(0);
    // Adds limit value rows to the current pollutant up to the cap; the message below puts that
    // cap at 50.
    for (int k = e.model(0)->rowCount(); k < kMaxLimitValueRows; ++k) {
        e.btnAddRow_Click();
    }
    ASSERT_EQ(e.model(0)->rowCount(), kMaxLimitValueRows);
    l.s.ui.messages.clear();
    e.btnAddRow_Click();
    // Grid 2 is checked after an add from grid 0, which shows the cap holds for the shared rows
    // too.
    EXPECT_EQ(e.model(2)->rowCount(), kMaxLimitValueRows);
    EXPECT_TRUE(lastMessageHas(l.s.ui, "A pollutant holds at most 50 limit values"));
}

TEST(LimitValuesEditor, PollutantsAreReconciledWithThePollutantsList) {
    Lists l;
    // The pollutants list loses BNZ; the limit list lacks NOx and NO anyway.
    std::vector<PollutantRow> rows = pollutantRows(l.s.state);
    rows.pop_back();
    l.write("Pollutants.lst", pollutantListText(rows));
    ASSERT_TRUE(ReloadCountryListsKeepingProject(l.s.state, l.s.ui));
    l.s.ui.messages.clear();

    frmEditLimitVal e(l.s.state, l.s.ui, nullptr);
    // Before Form_Activate, BNZ is shown marked with " - !" and the information label is visible.
    EXPECT_FALSE(e.lblInfo->isHidden());
    EXPECT_NE(e.cmbPollut->findText("BNZ - !"), -1);
    // One Ok is queued for the question about BNZ. The messages come in order: BNZ is missing from
    // the pollutants list, then NOx and NO are added.
    l.s.ui.answers = {Answer::Ok};
    e.Form_Activate();
    ASSERT_GE(l.s.ui.messages.size(), 3u);
    EXPECT_NE(l.s.ui.messages[0].find("The pollutant BNZ is not in the Pollutants List!"), std::string::npos);
    EXPECT_NE(l.s.ui.messages[1].find("The pollutant NOx has been added"), std::string::npos);
    EXPECT_NE(l.s.ui.messages[2].find("The pollutant NO has been added"), std::string::npos);
    // After reconciling, the marked BNZ entry is gone, the label hides, the first pollutant is
    // chosen and the list counts as changed.
    EXPECT_EQ(e.cmbPollut->findText("BNZ - !"), -1);
    EXPECT_TRUE(e.lblInfo->isHidden());
    EXPECT_EQ(e.cmbPollut->currentIndex(), 0);
    EXPECT_TRUE(e.ListChanged);

    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    const std::string text = l.read("LimValDef.lst");
    // The saved limit values list no longer holds BNZ, and NOx appears after a "*" line followed
    // by ",0".
    EXPECT_EQ(text.find("\"BNZ\""), std::string::npos);
    EXPECT_NE(text.find("*\r\n\"NOx\",0\r\n"), std::string::npos);
    EXPECT_EQ(l.s.state.LimValPollutantCount, 7);
}

TEST(LimitValuesEditor, PercentileColumnsAreNamedByTheDisplayModeOfTheirFamily) {
    Lists l;
    // Mode 0 names the hourly family's columns by nth highest, and mode 1 names the daily family's
    // by percentile.
    l.s.state.PercMode = 0;
    l.s.state.DailyPercMode = 1;
    frmEditLimitVal e(l.s.state, l.s.ui, nullptr);
    auto header = [&](int k, int column) {
        return e.model(k)->headerData(column, Qt::Horizontal).toString().toStdString();
    };
    // Grid 0's columns 3 and 4 read "176th highest" and "19th highest", while grid 2's column 2
    // reads "90.4 percentile". The Average and Data capture headers do not depend on the mode.
    EXPECT_EQ(header(0, 3), "176th highest");
    EXPECT_EQ(header(0, 4), "19th highest");
    EXPECT_EQ(header(2, 2), "90.4 percentile");
    EXPECT_EQ(header(0, 1), "Average");
    EXPECT_EQ(header(2, 4), "Data capture");
}

// ---- Standard urban data

TEST(CityTypesEditor, RowsMoveAndRenumberAndAnOutsideFileIsCopiedOnSave) {
    Lists l;
    frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
    e.Form_Activate();
    RowsTableModel *m = e.model();
    // The sample country has three city types.
    ASSERT_EQ(m->rowCount(), 3);
    // With the first row chosen, up (button 1) is disabled and down (button 2) is enabled.
    e.selectRow(0);
    EXPECT_FALSE(e.MoveUpDown[1]->isEnabled());
    EXPECT_TRUE(e.MoveUpDown[2]->isEnabled());
    // Moving Small town down swaps it with Medium city, and the Index column is renumbered, so
    // Small town now shows 2.
    e.MoveUpDown_Click(2);
    EXPECT_EQ(cell(m, 0, frmEditCityTypes::Population), "Medium city");
    EXPECT_EQ(cell(m, 1, frmEditCityTypes::Population), "Small town");
    EXPECT_EQ(cell(m, 1, frmEditCityTypes::Index), "2");
    EXPECT_TRUE(e.CityTypesChanged);
    // Deleting row 1 of 3 leaves Large city as row 1, renumbered to 2.
    e.btnDeleteRow_Click(); // the moved row, now row 2 of 3
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(cell(m, 1, frmEditCityTypes::Index), "2");
    EXPECT_EQ(cell(m, 1, frmEditCityTypes::Population), "Large city");
    // A blank population name is replaced by the placeholder "City Population text", and a
    // non-numeric radius is refused.
    ASSERT_TRUE(setCell(m, 1, frmEditCityTypes::Population, "  "));
    EXPECT_EQ(cell(m, 1, frmEditCityTypes::Population), "City Population text");
    EXPECT_FALSE(setCell(m, 1, frmEditCityTypes::Radius, "wide"));

    // CO's file from elsewhere; the folder already holds a file of that name, and of the next name asked.
    test::TempDir outside;
    const fs::path source = outside.write("UrbEmiCO.dat", "new CO data");
    // The Carbon monoxide entry is the file slot that dataFile(4) reads.
    e.cmbPollutants->setCurrentIndex(e.cmbPollutants->findText("Carbon monoxide"));
    // The scripted file dialog returns the queued paths in order.
    l.s.ui.files = {source.string()};
    e.btnChange_Click();
    // Until the save, the slot holds the full outside path. The text box shows it whole or, when
    // it does not fit, in its tool tip.
    EXPECT_EQ(e.dataFile(4), source.string());
    EXPECT_TRUE(e.txtDataFile->text().toStdString() == source.string() ||
                e.txtDataFile->toolTip().toStdString() == source.string())
        << "a name too long for the box is whole in its tip";
    EXPECT_TRUE(e.UrbEmiFilesChanged);
    // A file of the second name proposed is put in the folder too, so the copy has to skip two
    // taken names.
    std::ofstream(l.s.state.MetBackDir + "UrbEmiCO2.dat") << "taken";
    // The scripted answers and typed names make the save decline both taken names and copy the
    // outside file as UrbEmiCO3.dat. The file already called UrbEmiCO2.dat keeps its content.
    l.s.ui.answers = {Answer::Ok, Answer::Ok, Answer::No, Answer::No, Answer::Ok};
    l.s.ui.inputs = {std::string("UrbEmiCO2.dat"), std::string("UrbEmiCO3.dat")};
    ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(l.s.ui.messages);
    EXPECT_EQ(test::readFile(l.s.state.MetBackDir + "UrbEmiCO3.dat"), "new CO data");
    EXPECT_EQ(test::readFile(l.s.state.MetBackDir + "UrbEmiCO2.dat"), "taken");
    // After the copy, the slot and the state hold the bare file name in the folder, not the
    // outside path.
    EXPECT_EQ(e.dataFile(4), "UrbEmiCO3.dat");
    EXPECT_EQ(l.s.state.UrbEmiFileNames[4], "UrbEmiCO3.dat");
    EXPECT_EQ(l.s.state.CitySizeNames[2], "City Population text");
    // Both lists get a .bak, the city types list also gets a .ls0, and both changed flags are
    // cleared.
    EXPECT_TRUE(l.exists("UrbEmi.bak") && l.exists("UrbEmiFiles.bak") && l.exists("UrbEmi.ls0"));
    EXPECT_FALSE(e.CityTypesChanged || e.UrbEmiFilesChanged);
}

TEST(CityTypesEditor, TheMoveButtonsOfTheFirstAMiddleAndTheLastRowMoveTheRowAsFarAsTheListGoes) {
    // Each case clicks a row, then button 1 (up) or button 2 (down), and checks the buttons
    // offered before the click, the order after it and which row is current.
    struct Case {
        int row, button; // the row clicked, then the button: 1 up, 2 down
        bool up, down;   // the buttons offered on the clicked row
        std::vector<std::string> after;
        int rowAfter; // the row chosen afterwards: the one moved
    };
    // The installed order. Moving the first row up or the last row down leaves it unchanged.
    const std::vector<std::string> sample{"Small town", "Medium city", "Large city"};
    const std::vector<Case> cases{
        {0, 1, false, true, sample, 0},
        {0, 2, false, true, {"Medium city", "Small town", "Large city"}, 1},
        {1, 1, true, true, {"Medium city", "Small town", "Large city"}, 0},
        {1, 2, true, true, {"Small town", "Large city", "Medium city"}, 2},
        {2, 1, true, false, {"Small town", "Large city", "Medium city"}, 1},
        {2, 2, true, false, sample, 2},
    };
    // A real mouse click on the Radius cell, so the row is chosen through the view as a user would
    // choose it. This needs the dialog shown for visualRect to hit the cell.
    const auto clickRow = [](frmEditCityTypes &e, int row) {
        const QRect cellRect = e.DataGrid1->visualRect(e.model()->index(row, frmEditCityTypes::Radius));
        QTest::mouseClick(e.DataGrid1->viewport(), Qt::LeftButton, {}, cellRect.center());
    };
    Lists l;
    for (const Case &c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + (c.button == 1 ? ", up" : ", down"));
        // A new editor per case on the same copy: nothing is saved, so each case starts from the
        // installed three rows.
        frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
        e.show();
        RowsTableModel *m = e.model();
        ASSERT_EQ(m->rowCount(), 3);
        clickRow(e, c.row);
        EXPECT_EQ(e.MoveUpDown[1]->isEnabled(), c.up);
        EXPECT_EQ(e.lblUpDown[1]->isEnabled(), c.up);
        EXPECT_EQ(e.MoveUpDown[2]->isEnabled(), c.down);
        EXPECT_EQ(e.lblUpDown[2]->isEnabled(), c.down);
        // The buttons are indexed by std::size_t, hence the cast of the case's int.
        QTest::mouseClick(e.MoveUpDown[static_cast<std::size_t>(c.button)], Qt::LeftButton);
        std::vector<std::string> order;
        for (int r = 0; r < m->rowCount(); ++r) {
            order.push_back(cell(m, r, frmEditCityTypes::Population).toStdString());
            // After every move, the Index column runs 1, 2, 3 in the order shown.
            EXPECT_EQ(cell(m, r, frmEditCityTypes::Index), QString::number(r + 1));
        }
        EXPECT_EQ(order, c.after);
        EXPECT_EQ(e.DataGrid1->currentIndex().row(), c.rowAfter);
        EXPECT_EQ(e.MoveUpDown[1]->isEnabled(), c.rowAfter > 0) << "the buttons follow the moved row";
        EXPECT_EQ(e.MoveUpDown[2]->isEnabled(), c.rowAfter < 2);
        // A move that leaves the order as installed does not mark the city types as changed.
        EXPECT_EQ(e.CityTypesChanged, order != sample);
    }

    // Shorter lists: the second of two moves up only; the only row moves nowhere.
    frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
    e.show();
    for (const int rows : {2, 1}) {
        // selectRow(rows) picks the last row, 2 and then 1, before each delete, leaving 2 rows and
        // then 1.
        e.selectRow(rows);
        e.btnDeleteRow_Click();
        ASSERT_EQ(e.model()->rowCount(), rows);
        clickRow(e, rows - 1);
        EXPECT_EQ(e.MoveUpDown[1]->isEnabled(), rows == 2) << rows << " rows";
        EXPECT_FALSE(e.MoveUpDown[2]->isEnabled()) << rows << " rows";
    }
}

TEST(CityTypesEditor, AListNotChangedIsSavedOnlyWhenTheUserSaysSo) {
    // Runs once with No and once with Yes to the question about the unchanged file list.
    for (const Answer anyway : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(anyway == Answer::Yes ? "saved anyway" : "not saved");
        Lists l;
        const std::string files = l.read("UrbEmiFiles.lst");
        frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
        // Only a city type name changes, so the file list is unchanged and the editor asks whether
        // to save it anyway.
        ASSERT_TRUE(setCell(e.model(), 0, frmEditCityTypes::Population, "Village"));
        l.s.ui.messages.clear();
        // Answers in order: the save question, the "anyway" question, then an Ok that only the Yes
        // path uses. That is why the message count is 3 with Yes and 2 with No.
        l.s.ui.answers = {Answer::Ok, anyway, Answer::Ok};
        ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(l.s.ui.messages);
        ASSERT_GE(l.s.ui.messages.size(), 2u);
        EXPECT_EQ(l.s.ui.messages[1], "No changes have been made to the List of Urban Emission files.\r\n"
                                      "Do you want to save this list anyway?");
        EXPECT_EQ(l.s.ui.messages.size(), anyway == Answer::Yes ? 3u : 2u);
        // Only a save of the file list sets the previous list aside in UrbEmiFiles.ls0, while its
        // content stays the same either way.
        EXPECT_EQ(l.exists("UrbEmiFiles.ls0"), anyway == Answer::Yes) << "the list before is kept aside";
        EXPECT_EQ(l.read("UrbEmiFiles.lst"), files) << "the same files either way";
        EXPECT_NE(l.read("UrbEmi.lst").find("\"Village\""), std::string::npos);
    }
}

TEST(CityTypesEditor, RestoreKeepsTheFileListTheCountryHadBeforeItsFirstSaveOrElseItsFirstList) {
    // A country with urban emission files: the installed list is kept aside before the first save.
    {
        Lists l;
        const std::string installed = l.read("UrbEmiFiles.lst");
        frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
        e.cmbPollutants->setCurrentIndex(e.cmbPollutants->findText("Carbon monoxide"));
        // Removing CO's file changes the file list; the save then writes a list without "CO".
        e.btnDelete_Click();
        l.s.ui.answers = {Answer::No, Answer::Ok};
        ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(l.s.ui.messages);
        EXPECT_EQ(l.read("UrbEmiFiles.lst").find("\"CO\""), std::string::npos);
        l.s.ui.answers = {Answer::Ok};
        e.btnRestore_Click();
        EXPECT_EQ(l.read("UrbEmiFiles.lst"), installed);
        // Restore brings back the installed list, and with it CO's file name in slot 4.
        EXPECT_EQ(e.dataFile(4), "UrbEmiCO.dat");
    }
    // A country without any: the first list with a file is the one Restore brings back.
    Sample sample;
    // A file list holding only its heading gives a country without urban emission files. It is
    // written before the Session exists, so that session loads it.
    std::ofstream(sample.appDir + "Lists/National/DL/UrbEmiFiles.lst", std::ios::binary)
        << "PollutName, FileName\r\n";
    Session s(sample, "");
    const std::string lists = s.state.ListsDir;
    frmEditCityTypes e(s.state, s.ui, nullptr);
    ASSERT_EQ(e.dataFile(0), "");
    e.cmbPollutants->setCurrentIndex(e.cmbPollutants->findText("Nitrogen oxides"));
    s.ui.files = {s.state.MetBackDir + "UrbEmiNOx.dat"};
    e.btnChange_Click();
    s.ui.answers = {Answer::No, Answer::Ok};
    // The first save with a file. Its list is kept so the restore below can be compared with it.
    ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(s.ui.messages);
    const std::string first = test::readFile(lists + "UrbEmiFiles.lst");
    EXPECT_NE(first.find("\"UrbEmiNOx.dat\""), std::string::npos);
    e.cmbPollutants->setCurrentIndex(e.cmbPollutants->findText("Carbon monoxide"));
    s.ui.files = {s.state.MetBackDir + "UrbEmiCO.dat"};
    e.btnChange_Click();
    s.ui.answers = {Answer::No, Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(s.ui.messages);
    ASSERT_NE(test::readFile(lists + "UrbEmiFiles.lst"), first);
    s.ui.answers = {Answer::Ok};
    // After a second save, Restore brings back the first saved list rather than the latest: NOx's
    // file is back and CO's slot is empty.
    e.btnRestore_Click();
    EXPECT_EQ(test::readFile(lists + "UrbEmiFiles.lst"), first);
    EXPECT_EQ(e.dataFile(0), "UrbEmiNOx.dat");
    EXPECT_EQ(e.dataFile(4), "");
}

TEST(CityTypesEditor, WithoutCityTypesTheFilesCannotBeChosen) {
    Lists l;
    frmEditCityTypes e(l.s.state, l.s.ui, nullptr);
    // Deletes the three city types one by one, always from the top.
    for (int i = 0; i < 3; ++i) {
        e.selectRow(0);
        e.btnDeleteRow_Click();
    }
    // With no city types, the frame for choosing files is disabled. One new row enables it again
    // with a pollutant chosen.
    EXPECT_FALSE(e.FrameUrbEmi->isEnabled());
    e.btnAddRow_Click();
    EXPECT_TRUE(e.FrameUrbEmi->isEnabled());
    EXPECT_GE(e.cmbPollutants->currentIndex(), 0);
}

// ---- Standard meteorology and background files

TEST(MetBackFilesEditor, FilesOfTheFolderAreListedRelativeAndABlankNameBlocksTheSave) {
    Lists l;
    // A second year of the country's meteorology (a file is listed only when a calculation can read it).
    fs::copy_file(l.s.state.MetBackDir + "MetBack2023.txt", l.s.state.MetBackDir + "MetBack2024.txt");
    frmEditMetBackFiles e(l.s.state, l.s.ui, nullptr);
    ASSERT_EQ(e.lstFiles->count(), 1);
    // The hook replaces the file dialog. It checks that the kind is 1 and the caption is "Add New
    // File", and returns the path the dialog would have returned.
    e.chooseDataFile = [&](int kind, const QString &caption, const QString &) {
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(caption, "Add New File");
        return l.s.state.MetBackDir + "MetBack2024.txt";
    };
    e.btnAddFile_Click();
    ASSERT_EQ(e.lstFiles->count(), 2);
    // The file is listed by a path relative to the folder with a backslash, and the new row
    // becomes current.
    EXPECT_EQ(e.lstFiles->item(1)->text(), ".\\MetBack2024.txt");
    EXPECT_EQ(e.lstFiles->item(1)->toolTip(), e.lstFiles->item(1)->text())
        << "a long name shows whole in its tip";
    EXPECT_EQ(e.lstFiles->currentRow(), 1);
    EXPECT_TRUE(e.ListChanged);

    l.s.ui.answers = {Answer::Ok};
    // The added file has no name to show, so the save is refused before any backup, and
    // BlankNameRow points at row 1.
    EXPECT_FALSE(e.btnSave_Click());
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The Name To Show text for a file cannot be left blank!"));
    EXPECT_EQ(e.BlankNameRow, 1);
    EXPECT_FALSE(l.exists("MetBack.bak"));

    e.txtName->setText("Demoland 2024");
    // setText does not emit textEdited, the signal that stores the name in the row, so it is
    // emitted by hand.
    Q_EMIT e.txtName->textEdited(e.txtName->text());
    e.txtHelp->setPlainText("Synthetic year 2024");
    std::string viewed;
    // The view hook receives the full path in the folder, though the list shows the relative one.
    e.viewFile = [&](const std::string &path) { viewed = path; };
    e.btnView_Click();
    EXPECT_EQ(viewed, l.s.state.MetBackDir + "MetBack2024.txt");

    // The format hook gets the relative file name and the current lists. A returned value means
    // the edited lists are accepted; here the test adds one variable.
    e.editFormat = [](const FormatDialogInput &input) {
        EXPECT_EQ(input.fileName, ".\\MetBack2024.txt");
        FileFormatLists lists = input.lists;
        lists.varList += ", cSO2_r";
        return std::optional<FileFormatLists>(lists);
    };
    e.btnFormat_Click();
    EXPECT_TRUE(e.FormatChanged);

    // Two Ok answers: one for the file list, and one for the format list.
    l.s.ui.answers = {Answer::Ok, Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    std::vector<StandardFile> files;
    std::string error;
    ASSERT_TRUE(readStandardFileList(l.dir() + "MetBack.lst", &files, &error)) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].name, "Demoland 2024");
    EXPECT_EQ(files[1].fileName, ".\\MetBack2024.txt");
    EXPECT_EQ(files[1].helpText, "Synthetic year 2024");
    FileFormatLists format;
    ASSERT_TRUE(readMetBackFormat(l.dir(), &format, &error)) << error;
    EXPECT_NE(format.varList.find(", cSO2_r"), std::string::npos);
    // The save writes both lists with backups: MetBack.bak, MetBackFormat.bak and MetBack.fm0.
    EXPECT_TRUE(l.exists("MetBack.bak") && l.exists("MetBackFormat.bak") && l.exists("MetBack.fm0"));

    l.s.ui.answers = {Answer::Ok};
    // Restore goes back to the single installed file and to the format without the added variable.
    e.btnRestore_Click();
    EXPECT_EQ(e.lstFiles->count(), 1);
    EXPECT_EQ(e.formatLists().varList.find("cSO2_r"), std::string::npos);
}

TEST(MetBackFilesEditor, AFileRefusedForANameOfTheLayoutThatNoVariableHasSaysWhereToMendIt) {
    Lists l;
    FileFormatLists layout;
    std::string error;
    ASSERT_TRUE(readMetBackFormat(l.dir(), &layout, &error)) << error;
    // Swaps cBNZ_r, 6 characters, for cSO2_r in the layout, so the layout names a variable the
    // country's lists lack.
    layout.varList.replace(layout.varList.find("cBNZ_r"), 6, "cSO2_r"); // a pollutant the country lacks
    l.write("MetBack.fmt", formatFileText(layout, false));
    frmEditMetBackFiles e(l.s.state, l.s.ui, nullptr);
    e.chooseDataFile = [&](int, const QString &, const QString &) {
        return l.s.state.MetBackDir + "MetBack2023.txt";
    };
    e.btnAddFile_Click();
    // The file is refused and the message names the format file and how to mend it.
    EXPECT_EQ(e.lstFiles->count(), 1) << "not listed";
    EXPECT_TRUE(lastMessageHas(l.s.ui, "Item cSO2_r not found\r\n\r\nThe Format List of these files "
                                       "(MetBack.fmt) names cSO2_r, which is not a variable of the country's "
                                       "lists: mend it with Format File."))
        << testing::PrintToString(l.s.ui.messages);
}

// A file's name is shown visible and kept as the list holds it: Change File
// starts from it and a save writes it back as it was.
TEST(MetBackFilesEditor, AFileNameWithAControlCharacterIsShownVisibleAndSavedAsItWas) {
    Lists l;
    // The literal is split because a \x escape takes every hex digit after it, so "\x7F2024" would
    // not end the escape at 7F.
    const std::string name = ".\\Met\x7F"
                             "2024.txt";
    l.write("MetBack.lst", l.read("MetBack.lst") + "\"Demoland 2024\",\"" + name + "\",\"help\"\r\n");
    frmEditMetBackFiles e(l.s.state, l.s.ui, nullptr);
    ASSERT_EQ(e.lstFiles->count(), 2);
    // The DEL character is shown as "^?", both in the row text and in its tip.
    EXPECT_EQ(e.lstFiles->item(1)->text().toStdString(), ".\\Met^?2024.txt");
    EXPECT_EQ(e.lstFiles->item(1)->toolTip().toStdString(), ".\\Met^?2024.txt");
    e.lstFiles->setCurrentRow(1);
    QString preset;
    // The hook records the name Change File starts from and returns an empty string, which this
    // test uses as no file chosen.
    e.chooseDataFile = [&](int, const QString &, const QString &given) {
        preset = given;
        return std::string();
    };
    e.btnChangeFile_Click();
    // Change File starts from the name exactly as the list holds it, control character included.
    EXPECT_EQ(preset.toStdString(), name);

    l.s.ui.answers = {Answer::Yes, Answer::Ok, Answer::No}; // save the list unchanged, not the layout
    ASSERT_TRUE(e.btnSave_Click()) << testing::PrintToString(l.s.ui.messages);
    std::vector<StandardFile> files;
    std::string error;
    ASSERT_TRUE(readStandardFileList(l.dir() + "MetBack.lst", &files, &error)) << error;
    // Two records are read back, and the second keeps the name with its control character.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].fileName, name);
}

// ---- Standard traffic files

TEST(TrafficFilesEditor, AFileFromElsewhereIsCopiedIntoTheTrafficFolderOnlyWhenTheSaveIsConfirmed) {
    Lists l;
    test::TempDir outside;
    const std::string traffic = test::readFile(l.s.state.TrafficDir + "CityStreet.trf");
    // An identical traffic file outside the traffic folder, so only the copy step is under test.
    const fs::path source = outside.write("Avenue.trf", traffic);
    frmEditStdTrafficFiles e(l.s.state, l.s.ui, nullptr);
    // The traffic file dialog is kind 3.
    e.chooseDataFile = [&](int kind, const QString &, const QString &) {
        EXPECT_EQ(kind, 3);
        return source.string();
    };
    e.btnAddFile_Click();
    e.txtName->setText("Avenue");
    Q_EMIT e.txtName->textEdited(e.txtName->text());
    // The list shows the outside path until the save.
    EXPECT_EQ(e.lstFiles->item(1)->text().toStdString(), source.string());

    l.s.ui.answers = {Answer::Cancel};
    // A cancelled save returns false and copies nothing into the traffic folder.
    EXPECT_FALSE(e.btnSave_Click());
    EXPECT_FALSE(fs::exists(l.s.state.TrafficDir + "Avenue.trf"));

    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    // A confirmed save copies the file in and then lists it by its bare name in StrTrf.lst.
    EXPECT_EQ(test::readFile(l.s.state.TrafficDir + "Avenue.trf"), traffic);
    EXPECT_EQ(e.lstFiles->item(1)->text(), "Avenue.trf");
    EXPECT_NE(l.read("StrTrf.lst").find("\"Avenue.trf\""), std::string::npos);

    // Enter in the list changes the selected file; in an empty list it adds one.
    std::vector<std::string> captions;
    // Each dialog caption is recorded, and the empty return chooses no file.
    e.chooseDataFile = [&](int, const QString &caption, const QString &) {
        captions.push_back(caption.toStdString());
        return std::string();
    };
    e.lstFiles->setCurrentRow(0);
    // Enter on the current row opens Change File, shown by the only caption recorded.
    QTest::keyClick(e.lstFiles, Qt::Key_Return);
    EXPECT_EQ(captions, std::vector<std::string>{"Change File"});

    // The traffic editor opens the listed file of the traffic folder.
    std::string opened;
    // The hook receives the traffic editor in place of showing it and records its window title.
    e.runTrafficEditor = [&](frmTrafficEditor &editor) { opened = editor.windowTitle().toStdString(); };
    e.lstFiles->setCurrentRow(0);
    e.btnEditTraffic_Click();
    EXPECT_NE(opened.find("CityStreet.trf"), std::string::npos) << opened;
    // Opening the traffic editor leaves a vehicle list file set in the state.
    EXPECT_FALSE(l.s.state.VehicleListFile.empty()) << "the defaults of the current year";
}

TEST(TrafficFilesEditor, ANewNameTypedWithADriveLetterForACopyIsRefusedAndNoFileIsWrittenUnderIt) {
    Lists l;
    test::TempDir outside;
    const fs::path source =
        outside.write("CityStreet.trf", test::readFile(l.s.state.TrafficDir + "CityStreet.trf"));
    frmEditStdTrafficFiles e(l.s.state, l.s.ui, nullptr);
    // The outside file has the same name as one already in the traffic folder.
    e.chooseDataFile = [&](int, const QString &, const QString &) { return source.string(); };
    e.btnAddFile_Click();
    e.txtName->setText("Avenue");
    Q_EMIT e.txtName->textEdited(e.txtName->text());
    // Saved; the folder's file of that name not replaced; a new name typed, then none.
    l.s.ui.answers = {Answer::Ok, Answer::No, Answer::No};
    // The typed new name carries a drive letter; the nullopt after it gives no name at the next
    // prompt.
    l.s.ui.inputs = {std::string("C:City.trf"), std::nullopt};
    e.btnSave_Click();
    const std::string refusal = driveLetterRefusal("C:City.trf", "the new file");
    // Exactly one refusal with the given text is shown, and no file under that name appears in the
    // traffic folder.
    EXPECT_EQ(std::count(l.s.ui.messages.begin(), l.s.ui.messages.end(), refusal), 1);
    EXPECT_FALSE(fs::exists(l.s.state.TrafficDir + "C:City.trf"));
}

// ---- Scenarios

TEST(ScenariosEditor, YearsAreUniqueAndPlausibleAndPlaceholdersAreNeverSaved) {
    Lists l;
    frmEditScenarios e(l.s.state, l.s.ui, nullptr);
    RowsTableModel *m = e.model();
    // Four scenarios are installed, and the data file box shows FleetShare.xls.
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(e.txtDataFile->text(), "FleetShare.xls");
    e.btnAddRow_Click();
    // The new row gets 2031 as its year and a placeholder for its vehicle list file.
    EXPECT_EQ(cell(m, 4, frmEditScenarios::Year), "2031");
    EXPECT_EQ(cell(m, 4, frmEditScenarios::VehicleFile), "Set Vehicle List File");
    // 2020 is refused as a duplicate, and "twenty" as outside the valid range.
    EXPECT_FALSE(setCell(m, 4, frmEditScenarios::Year, "2020"));
    EXPECT_TRUE(lastMessageHas(l.s.ui, "Duplicate Scenario Year value!"));
    EXPECT_FALSE(setCell(m, 4, frmEditScenarios::Year, "twenty"));
    EXPECT_TRUE(lastMessageHas(l.s.ui, "The date value is outside the valid range!"));
    ASSERT_TRUE(setCell(m, 4, frmEditScenarios::Year, "2010"));

    l.s.ui.answers = {Answer::Ok};
    // The placeholder vehicle list file blocks the save.
    EXPECT_FALSE(e.btnSave_Click());
    EXPECT_TRUE(lastMessageHas(l.s.ui, "has no vehicle list file"));

    // The two queued paths answer the file dialogs in order: vehicle list, then fuel list.
    l.s.ui.files = {l.s.state.ListsDir + "Fleet2015.vlf", l.s.state.ListsDir + "Fuels2015.flf"};
    ASSERT_TRUE(e.chooseListFile(4, frmEditScenarios::VehicleFile));
    ASSERT_TRUE(e.chooseListFile(4, frmEditScenarios::FuelFile));
    // A chosen file in the lists folder is kept as a relative ".\\" path.
    EXPECT_EQ(cell(m, 4, frmEditScenarios::FuelFile), ".\\Fuels2015.flf");

    // Setting txtStartEnd[1] to 2031 makes it later than the end year, 2030, which blocks the
    // save.
    e.txtStartEnd[1]->setText("2031");
    l.s.ui.answers = {Answer::Ok};
    EXPECT_FALSE(e.btnSave_Click());
    EXPECT_TRUE(lastMessageHas(l.s.ui, "must not be after its End Year"));
    e.txtStartEnd[1]->setText("2010");
    l.s.ui.answers = {Answer::Ok};
    ASSERT_TRUE(e.btnSave_Click());
    // Rows are written in ascending year order, so 2010 becomes the first scenario, at index 1.
    EXPECT_EQ(l.s.state.ScenarioYears[1], 2010) << "written in ascending year order";
    EXPECT_EQ(l.s.state.FleetFirstYear, 2010);
    // The first 33 characters are the header line, 28 characters with its "\r\n", then "2010," at
    // the start of the first record.
    EXPECT_EQ(l.read("Scenarios.lst").substr(0, 33), "\"FleetShare.xls\",2010,2030\r\n2010,");
}

TEST(ScenariosEditor, ARestoredListThatCannotBeLoadedIsPutBackSoThatTheProgramStillStarts) {
    Lists l;
    const std::string listed = l.read("Scenarios.lst");
    l.write("Scenarios.bak", "\"\",2004\r\n"); // a backup that ends before its first record does
    frmEditScenarios e(l.s.state, l.s.ui, nullptr);
    l.s.ui.answers = {Answer::Ok};
    l.s.ui.messages.clear();
    // The restored backup cannot be loaded, so Scenarios.lst is put back as it was before the
    // restore.
    e.btnRestore_Click();
    EXPECT_TRUE(lastMessageHas(l.s.ui, "Scenarios.lst was put back as it was before the restore."));
    EXPECT_EQ(l.read("Scenarios.lst"), listed);
    // A new state, interaction and settings start the program on the same folders, which shows the
    // list left behind still loads.
    ProjectState started;
    test::ScriptedInteraction ui;
    MemorySettings settings;
    EXPECT_TRUE(InitProgram(started, l.sample.appDir, ui, settings, nullptr))
        << testing::PrintToString(ui.messages);
}

TEST(ScenariosEditor, TheLastRowStaysAndAListFileOpensInTheListEditor) {
    Lists l;
    frmEditScenarios e(l.s.state, l.s.ui, nullptr);
    RowsTableModel *m = e.model();
    for (int i = 0; i < 3; ++i) {
        // Deletes the first row three times, leaving the last of the four, 2030.
        e.DataGrid1->setCurrentIndex(m->index(0, 0));
        e.btnDeleteRow_Click();
    }
    ASSERT_EQ(m->rowCount(), 1);
    // The last row cannot be deleted; the refusal is a message.
    e.btnDeleteRow_Click();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_TRUE(lastMessageHas(l.s.ui, "Can't delete the last record."));
    EXPECT_EQ(cell(m, 0, 0), "2030");

    // With a fuel file cell current, the list file button is enabled.
    e.DataGrid1->setCurrentIndex(m->index(0, frmEditScenarios::FuelFile));
    EXPECT_TRUE(e.btnListFile->isEnabled());
    std::string shown;
    // The hook receives the list editor in place of showing it, and records the path it opened.
    e.runListEditor = [&](frmListEditor &editor) { shown = editor.path(); };
    e.btnListFile_Click();
    EXPECT_NE(shown.find("Fuels2030.flf"), std::string::npos) << shown;

    l.s.ui.answers = {Answer::Ok};
    // Restore returns to the four installed rows and clears the changed flag.
    e.btnRestore_Click();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_FALSE(e.ListChanged);
}

// ---- From the main window

TEST(ListEditorsFromTheMainWindow, TheEditorsAreReachedOnlyWithoutAnOpenProject) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    // With a project open, the Settings menu is disabled; closing the project enables it.
    QAction *settings = s->menu(QStringLiteral("menSettings"))->menuAction();
    EXPECT_FALSE(settings->isEnabled()) << "the lists stay as the open project loaded them";
    s->menClose_Click();
    ASSERT_TRUE(s.state.ProjectFile.empty());
    EXPECT_TRUE(settings->isEnabled());
    // Pairs each menu action's object name with the object name of the dialog it should open.
    const std::vector<std::pair<const char *, const char *>> items = {
        {"menPollutants", "frmEditPollutants"}, {"menPercentiles", "frmEditPercentiles"},
        {"menLimitVal", "frmEditLimitVal"},     {"menMetBackFiles", "frmEditMetBackFiles"},
        {"menCities", "frmEditCityTypes"},      {"menStdTrfFiles", "frmEditStdTrafficFiles"},
        {"menScenarios", "frmEditScenarios"}};
    for (const auto &[item, form] : items) {
        QAction *a = s->action(QString::fromLatin1(item));
        ASSERT_TRUE(a->isEnabled()) << item;
        std::string shown;
        s.ui.answers = {Answer::No}; // the limit values editor adds NOx and NO: leave without saving
        // The handler runs on the next modal dialog. It records the dialog's name and rejects it,
        // so trigger() returns.
        test::onModal<QDialog>([&shown](QDialog *modal) {
            shown = modal->objectName().toStdString();
            modal->reject();
        });
        a->trigger();
        EXPECT_EQ(shown, form) << item;
        // Answers not used by one editor are cleared so they cannot reach the next.
        s.ui.answers.clear();
    }
}

TEST(ListEditorsFromTheMainWindow, AChangedLimitValueShowsInTheNextResultsAndRestoreBringsTheOldOneBack) {
    Sample sample;
    Session s(sample, sample.project());
    ASSERT_TRUE(s.loaded);
    std::string annual, average;
    // Reads the annual limit and NO2's modelled street average from the first page of the results.
    // "(none)" is stored when a row is missing, so a failure shows a readable value.
    s.onResultsWindow = [&](QDialog &dialog) {
        auto &w = dynamic_cast<frmShowResults &>(dialog);
        w.cmbPage->setCurrentIndex(0);
        const results::ResultsPage &t = w.model()->page();
        const int limit = test::ResultsFixture::rowOf(t, "EU limit value, annual and hourly");
        annual = limit < 0 ? "(none)" : t.cell(limit, test::ResultsFixture::columnOf(t, "Average")).text;
        const int no2 = test::ResultsFixture::rowOf(t, "Nitrogen dioxide (µg/m³)");
        const int modelled = test::ResultsFixture::rowOf(t, "Street Modelled", no2);
        average =
            modelled < 0 ? "(none)" : t.cell(modelled, test::ResultsFixture::columnOf(t, "Average")).text;
    };
    // Closes the project, edits (or restores) the limit values, opens the project again and runs it.
    auto editAndRun = [&](const QString &value, bool restore) {
        // The project is closed first because the list editors are reached only without an open
        // project.
        s->menClose_Click();
        // value and restore are captured by copy because the handler runs later, inside trigger().
        test::onModal<frmEditLimitVal>([&, value, restore](frmEditLimitVal *e) {
            e->cmbPollut->setCurrentIndex(e->cmbPollut->findText("Nitrogen dioxide"));
            // Restore brings back a list without NOx and NO: they are added again, and closing asks.
            s.ui.answers =
                restore ? std::deque<Answer>{Answer::Ok, Answer::No} : std::deque<Answer>{Answer::Ok};
            if (restore) {
                e->btnRestore_Click();
            } else {
                ASSERT_TRUE(setCell(e->model(0), 0, 1, value));
                ASSERT_TRUE(e->btnSave_Click());
            }
            e->btnClose_Click();
        });
        // ASSERT_NO_FATAL_FAILURE passes on a fatal failure from inside the modal handler, which
        // would otherwise only end the handler.
        ASSERT_NO_FATAL_FAILURE(s->action("menLimitVal")->trigger());
        s.open(sample.project());
        ASSERT_FALSE(s.state.ProjectFile.empty());
        s.runToEnd();
    };

    // Setting the annual limit to 30 shows as 30 both in the state and in the next results window.
    ASSERT_NO_FATAL_FAILURE(editAndRun("30", false));
    EXPECT_FLOAT_EQ(s.state.LimValAvHourly[1][1], 30.0f);
    EXPECT_EQ(annual, "30") << testing::PrintToString(s.ui.messages);
    // The statistics file of that run holds the figures the window sets against the new limit.
    const std::string statistics = sample.appDir + "Working/Stat2023.txt";
    const std::string stats = test::readFile(statistics);
    ASSERT_NE(stats.find("NO2_mod"), std::string::npos);
    // The NO2 average shown in the results is found in the run's statistics file.
    EXPECT_NE(stats.find(average), std::string::npos) << average;

    // Restore brings back 40, while the statistics file is unchanged, since limit values do not
    // feed the statistics.
    ASSERT_NO_FATAL_FAILURE(editAndRun("", true));
    EXPECT_FLOAT_EQ(s.state.LimValAvHourly[1][1], 40.0f);
    EXPECT_EQ(annual, "40");
    EXPECT_EQ(test::readFile(statistics), stats) << "the limit values do not change the statistics";
}

TEST(ListEditorsFromTheMainWindow, ADataCaptureLimitMarksOnlyTheStreetsBelowIt) {
    Sample sample;
    Session s(sample, "");
    // Settings > Limit Values: a data capture of 90 % in NO2's first row, saved.
    test::onModal<frmEditLimitVal>([&](frmEditLimitVal *e) {
        e->cmbPollut->setCurrentIndex(e->cmbPollut->findText("Nitrogen dioxide"));
        RowsTableModel *hourly = e->model(0);
        int dc = -1;
        // Finds the Data capture column by its header. The loop keeps the last column carrying
        // that header.
        for (int c = 0; c < hourly->columnCount(); ++c) {
            dc = hourly->headerData(c, Qt::Horizontal).toString() == "Data capture" ? c : dc;
        }
        ASSERT_GE(dc, 0);
        ASSERT_TRUE(setCell(hourly, 0, dc, "90"));
        s.ui.answers = {Answer::Ok};
        ASSERT_TRUE(e->btnSave_Click());
        e->btnClose_Click();
    });
    ASSERT_NO_FATAL_FAILURE(s->action("menLimitVal")->trigger());
    // The saved data capture limit of 90 is in the state before any project is opened.
    ASSERT_FLOAT_EQ(s.state.LimValDCHourly[1][1], 90.0f);

    std::vector<std::string> keyInfo, headings;
    std::vector<std::vector<std::pair<std::string, bool>>> rows; // each cell's text and whether it is marked
    s.onResultsWindow = [&](QDialog &dialog) {
        // Only the multi-street results window is read; any other results dialog is ignored.
        auto *w = dynamic_cast<frmMultiStreetResults *>(&dialog);
        if (w == nullptr) {
            return;
        }
        keyInfo = splitLines(w->txtKeyInfo->toPlainText().toStdString());
        StreetListModel *list = w->model();
        for (int c = 0; c < list->columnCount(); ++c) {
            headings.push_back(list->headerData(c, Qt::Horizontal).toString().toStdString());
        }
        for (int r = 0; r < list->rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < list->columnCount(); ++c) {
                const QModelIndex cell = list->index(r, c);
                // A cell counts as marked when it has any background colour.
                rows.back().emplace_back(cell.data().toString().toStdString(),
                                         cell.data(Qt::BackgroundRole).isValid());
            }
        }
    };
    s.open(sample.project("DemoStreets.vkm"));
    ASSERT_FALSE(s.state.ProjectFile.empty());
    s.runToEnd();

    ASSERT_GE(keyInfo.size(), 2u) << testing::PrintToString(s.ui.messages);
    // The second line of the key information gives 4 streets, 3 calculated, none over a limit.
    EXPECT_EQ(keyInfo[1], "Streets: 4, of which 3 calculated; 0 streets exceed a limit value");
    // The heading names the pollutant, the data capture and the limit on three lines.
    const auto dc = std::find(headings.begin(), headings.end(), "NO2\nData capture\nlimit 90 %");
    ASSERT_NE(dc, headings.end()) << testing::PrintToString(headings);
    const auto column = static_cast<std::size_t>(dc - headings.begin());
    ASSERT_EQ(rows.size(), 4u);
    for (const auto &row : rows) {
        // Calculated streets show 100.00 % data capture and 0 exceedances, while the others show
        // "--". No cell is marked, since complete data do not fall below 90 %.
        const bool calculated = row[StreetListModel::ColActive].first == "Yes";
        EXPECT_EQ(row[column].first, calculated ? "100.00" : "--") << row[StreetListModel::ColStreet].first;
        EXPECT_FALSE(row[column].second) << "complete data are no exceedance";
        EXPECT_EQ(row.back().first, calculated ? "0" : "--") << row[StreetListModel::ColStreet].first;
    }
}

// ---- Pictures for a look by eye (run on request only, under a display:
// QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" build/gui_tests
// --gtest_also_run_disabled_tests --gtest_filter='ListEditorPictures.*'; WINVESK_SHOTS names the folder).

namespace {
void shootScreen(const char *name) {
    // Twenty passes of the event loop let pending repaints finish before the grab.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
    }
    // The picture folder comes from WINVESK_SHOTS, or /tmp when it is unset or empty.
    const QByteArray folder =
        qgetenv("WINVESK_SHOTS").isEmpty() ? QByteArray("/tmp") : qgetenv("WINVESK_SHOTS");
    // Window id 0 grabs the whole primary screen, so the picture also shows the main window behind
    // the editor.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name);
}
} // namespace

// The DISABLED_ prefix makes gtest skip this test unless it is asked for disabled tests.
TEST(ListEditorPictures, DISABLED_SaveTheEditors) {
    Sample sample;
    Session s(sample, "");
    s->resize(1300, 740);
    s->show();
    // Opens one editor from its menu item, lets act change it, takes the picture, then queues a No
    // and rejects the editor so the next one can open.
    auto shootEditor = [&](const char *item, const char *picture, std::function<void(QDialog &)> act) {
        test::onModal<QDialog>([&, picture, act](QDialog *editor) {
            act(*editor);
            shootScreen(picture);
            s.ui.answers = {Answer::No};
            editor->reject();
        });
        s->action(QString::fromLatin1(item))->trigger();
    };
    shootEditor("menPollutants", "editor_pollutants.png", [](QDialog &) {});
    shootEditor("menPercentiles", "editor_percentiles.png", [](QDialog &d) {
        auto &e = static_cast<frmEditPercentiles &>(d);
        // A value is set so the picture shows the other column of the row recomputed.
        setCell(e.model(0), 0, frmEditPercentiles::Percentile, "99.9");
    });
    shootEditor("menLimitVal", "editor_limitvalues.png", [](QDialog &d) {
        auto &e = static_cast<frmEditLimitVal &>(d);
        e.SSTab1->setCurrentIndex(0);
        // Adds a second row to the first grid and fills in its title and one limit value for the
        // picture.
        e.btnAddRow_Click();
        setCell(e.model(0), 1, 0, "Alert threshold");
        setCell(e.model(0), 1, 2, "400");
    });
    shootEditor("menCities", "editor_urban.png", [](QDialog &) {});
    shootEditor("menMetBackFiles", "editor_metback.png", [](QDialog &) {});
    shootEditor("menStdTrfFiles", "editor_traffic.png", [](QDialog &) {});
    // The scenario editor is pictured with one row added.
    shootEditor("menScenarios", "editor_scenarios.png",
                [](QDialog &d) { static_cast<frmEditScenarios &>(d).btnAddRow_Click(); });
}
