/*
 * A dialog choosing the default country from the caller's country list, shown as checkable items
 * followed by a last "Add New" item; it changes the list, the current country and the country code
 * through references. Checking an item unchecks the others; checking "Add New" calls
 * AddNewCountry, and any countries it appends get items before "Add New". With no current country
 * at start, the user must pick one and press OK; with one, each pick is written at once through
 * btnOK_Click, which keeps the starting country as the default in the file and leaves the dialog
 * open.
 */
#include "ui/settings/frmCountries.h"

#include "ui/common/DisplayText.h"
#include "ui/common/HelpSystem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {
bool sameName(const std::string &a, const std::string &b) {
    // Names are compared without regard to case, through QString.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}
} // namespace

frmCountries::frmCountries(std::vector<CountryEntry> &countries, std::string &currentCountry,
                           std::string &countryCode, HelpSystem *help, QWidget *parent)
    : QDialog(parent), CountryList(countries), CurrentCountry(currentCountry), CountryCode(countryCode),
      m_help(help) {
    setObjectName(QStringLiteral("frmCountries"));
    // ListUpdating is true while code changes check states, so itemChanged does not treat them as
    // clicks.
    ListUpdating = false;
    // Whether a country was set at start decides the dialog's mode for its whole life.
    HasCurrentCountry = !CurrentCountry.empty();
    if (HasCurrentCountry) {
        StartCountry = CurrentCountry;
    }
    setupUi();
    if (!HasCurrentCountry) {
        Label1->setText(QStringLiteral("The program cannot be run before one of the following countries is "
                                       "selected as the Default Country") +
                        QStringLiteral(" or you define a New Country using the Add New item at the bottom of "
                                       "the list!"));
    }
}

void frmCountries::setupUi() {
    setWindowTitle(QStringLiteral("Country Selection"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lstCountries = new QListWidget(this);
    lstCountries->setObjectName(QStringLiteral("lstCountries"));
    // Items follow CountryList's order, so row i is CountryList[i]; the name as stored is kept as
    // item data beside the display text.
    for (const auto &c : CountryList) {
        auto *item = new QListWidgetItem(displayText(c.Name), lstCountries);
        item->setData(Qt::UserRole, QString::fromStdString(c.Name));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // "Add New" gets no item data, which is how lstCountries_Click tells it from a country.
    auto *addNew = new QListWidgetItem(QStringLiteral("Add New"), lstCountries);
    addNew->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    addNew->setCheckState(Qt::Unchecked);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK stays disabled until a country is chosen.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstCountries);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    resize(420, 300);

    // itemChanged is emitted for check changes made by code too; ListUpdating lets only the user's
    // clicks reach lstCountries_Click.
    connect(lstCountries, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!ListUpdating) {
            lstCountries->setCurrentItem(item);
            lstCountries_Click(lstCountries->row(item));
        }
    });
    connect(btnOK, &QPushButton::clicked, this, &frmCountries::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmCountries::btnCancel_Click);
    connect(btnHelp, &QPushButton::clicked, this, &frmCountries::btnHelp_Click);
}

void frmCountries::setCheck(int index, bool checked) {
    // The earlier flag is restored, so a call from inside a guarded step leaves it set.
    const bool was = ListUpdating;
    ListUpdating = true;
    lstCountries->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    ListUpdating = was;
}

bool frmCountries::isChecked(int index) const {
    return lstCountries->item(index)->checkState() == Qt::Checked;
}

void frmCountries::startAdding() {
    // Only with a current country: checks "Add New" and handles it as a click, which starts the
    // adding step.
    if (HasCurrentCountry) {
        const int last = lstCountries->count() - 1;
        setCheck(last, true);
        lstCountries->setCurrentRow(last);
        lstCountries_Click(last);
    }
}

void frmCountries::lstCountries_Click(int index) {
    if (ListUpdating || index < 0 || index >= lstCountries->count()) {
        return;
    }
    ListUpdating = true;
    for (int i = 0; i < lstCountries->count(); ++i) {
        if (i != index) {
            lstCountries->item(i)->setCheckState(Qt::Unchecked);
        }
    }
    ListUpdating = false;

    // Without a country at start the choice begins from nothing, so if nothing is chosen below
    // CurrentCountry stays empty and OK disabled.
    if (!HasCurrentCountry) {
        CurrentCountry.clear();
        CountryCode.clear();
        for (auto &c : CountryList) {
            c.IsDefault = false;
        }
    }
    // A country's name as its file holds it; "Add New" has none.
    const QVariant name = lstCountries->item(index)->data(Qt::UserRole);
    std::string text = name.isValid() ? name.toString().toStdString() : std::string("Add New");
    if (isChecked(index)) {
        if (!name.isValid()) {
            // AddNewCountry gives the new country's name; without it set, or when it gives an
            // empty name, nothing is chosen.
            text = AddNewCountry ? AddNewCountry(text) : std::string();
            if (!HasCurrentCountry) {
                setVisible(true);
            }
        }
        if (!text.empty()) {
            // Every entry matching the name becomes default; CountryCode and CurrentCountry take
            // the last match.
            for (auto &c : CountryList) {
                if (sameName(c.Name, text)) {
                    c.IsDefault = true;
                    CountryCode = c.code;
                    CurrentCountry = c.Name;
                }
            }
            ListUpdating = true;
            const int n = lstCountries->count();
            // Rows before "Add New" show CountryList's IsDefault flags; n - 1 leaves out the "Add
            // New" row.
            for (int i = 0; i < n - 1 && i < static_cast<int>(CountryList.size()); ++i) {
                lstCountries->item(i)->setCheckState(CountryList[i].IsDefault ? Qt::Checked : Qt::Unchecked);
            }
            // A country added by the adding step gets its item before "Add New".
            if (static_cast<int>(CountryList.size()) > n - 1) {
                // E.g. 5 rows (4 countries and "Add New") with 5 countries in the list: one item
                // is inserted at row 4, before "Add New".
                for (int i = n - 1; i < static_cast<int>(CountryList.size()); ++i) {
                    auto *item = new QListWidgetItem(displayText(CountryList[i].Name));
                    item->setData(Qt::UserRole, QString::fromStdString(CountryList[i].Name));
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                    item->setCheckState(CountryList[i].IsDefault ? Qt::Checked : Qt::Unchecked);
                    lstCountries->insertItem(lstCountries->count() - 1, item);
                }
            }
            // "Add New" always ends unchecked.
            lstCountries->item(lstCountries->count() - 1)->setCheckState(Qt::Unchecked);
            ListUpdating = false;
        } else {
            // When the adding step gave no name: with a current country nothing more is done,
            // otherwise every item is unchecked.
            if (HasCurrentCountry) {
                return;
            }
            ListUpdating = true;
            for (int i = 0; i < lstCountries->count(); ++i) {
                lstCountries->item(i)->setCheckState(Qt::Unchecked);
            }
            ListUpdating = false;
        }
    }
    // No country: OK stays disabled; with a current country the pick is written at once; otherwise
    // OK waits for the user.
    if (CurrentCountry.empty()) {
        btnOK->setEnabled(false);
    } else if (HasCurrentCountry) {
        btnOK_Click();
    } else {
        btnOK->setEnabled(true);
        if (isVisible()) {
            btnOK->setFocus();
        }
    }
}

void frmCountries::btnOK_Click() {
    // A copy is written; with a current country the file keeps StartCountry as its default,
    // whatever was picked, while IsDefault in CountryList is left as the pick set it.
    std::vector<CountryEntry> records = CountryList;
    if (HasCurrentCountry) {
        for (auto &r : records) {
            r.IsDefault = sameName(r.Name, StartCountry);
        }
    }
    std::string error;
    // An unset writeCountries counts as a failed write.
    if (!writeCountries || !writeCountries(records, &error)) {
        // Nothing is lost: the choice stays in the dialog and can be retried.
        QMessageBox::critical(this, QStringLiteral("WinVESK"),
                              QStringLiteral("The country list could not be saved.\n\n") +
                                  displayMessage(error));
        return;
    }
    m_written = true;
    // Only the dialog opened without a country closes on OK; with one, a written pick leaves it
    // open.
    if (!HasCurrentCountry) {
        accept();
    }
}

void frmCountries::btnCancel_Click() {
    reject();
}

void frmCountries::reject() {
    // Closing without a country at start leaves CurrentCountry empty, even if a country was
    // picked.
    if (!HasCurrentCountry) {
        CurrentCountry.clear();
    }
    QDialog::reject();
}

void frmCountries::btnHelp_Click() {
    if (m_help) {
        m_help->showContext(this, 119);
    }
}

} // namespace vesk::ui
