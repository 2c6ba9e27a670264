/*
 * Prepares the program state at start: it resets defaults, reads the country list, takes or asks
 * for a country, sets the national and shared folders, reads the math parameters and the standard
 * vehicle-type and fuel lists, and finally loads the country's lists. Each list opener receives
 * &fileName, so a failure message can name the file read last. The order matters: the national
 * folders need CountryCode, and SharedListsDir must be set before the vehicle-type and fuel lists
 * are read. Any exception is caught, shown as a message, and ends with ErrorCode 100 and false.
 */
#include "project/InitProgram.h"

#include "core/CountryLists.h"
#include "core/EmissionLibraryTools.h"
#include "core/ListBackups.h"
#include "core/ListReading.h"
#include "core/Paths.h"
#include "core/RecordIO.h"
#include "core/TextIO.h"
#include "project/ProjectCountry.h"

#include <chrono>
#include <cmath>

namespace vesk {

namespace {

// Each folder is AppDir, a fixed part and the country code. Since AppDir ends in a slash, AppDir
// "C:/Prog/" and code "AB" give ListsDir "C:/Prog/Lists/National/AB/".
void setNationalFolders(CoreState &s) {
    s.ListsDir = s.AppDir + "Lists/National/" + s.CountryCode + "/";
    s.EmissionDir = s.AppDir + "Data/Emission/National/" + s.CountryCode + "/";
    s.TrafficDir = s.AppDir + "Data/Traffic/National/" + s.CountryCode + "/";
    s.MetBackDir = s.AppDir + "Data/MetBack/National/" + s.CountryCode + "/";
}

// Removes every double quote, including any inside the text, not only those at the ends.
std::string withoutQuotes(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c != '"') {
            out += c;
        }
    }
    return out;
}

// After the header, each record is a name, a code and a default flag. A repeated name makes add
// return null and throws, which aborts the start. Each record marked as default overwrites the
// current country and its folders, so the last such record wins.
void readCountries(CoreState &s, std::string *fileName) {
    s.CountryList.clear();
    RecordReader r = openListFile(s.AppDir + "Countries.ini", fileName);
    r.readHeaderLine();
    while (!r.atEnd()) {
        CountryItem item;
        item.Name = r.readString();
        item.code = r.readString();
        item.IsDefault = r.readBool();
        if (s.CountryList.add(item.Name, item) == nullptr) {
            throw ListLoadError(kErrDuplicateKey, kDuplicateKeyText);
        }
        if (item.IsDefault) {
            s.CountryCode = item.code;
            s.CurrentCountry = item.Name;
            setNationalFolders(s);
        }
    }
}

// The countries added earlier through "Add New", as name and code pairs.
void addRegisteredCountries(CoreState &s, Settings &settings) {
    const std::string names = settings.value("NewCountries", "Country Names");
    if (trim(names).empty()) {
        return;
    }
    const std::vector<std::string> fields = SplitList(names);
    // Fields are taken in pairs, and an odd field at the end is ignored: "A","a","B" adds only A.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        CountryItem item;
        item.Name = withoutQuotes(fields[i]);
        item.code = withoutQuotes(fields[i + 1]);
        s.CountryList.add(item.Name, item); // a name already listed is skipped
    }
}

void readVehicleTypesAndFuels(CoreState &s, std::string *fileName) {
    {
        RecordReader r = openListFile(s.SharedListsDir + "StVehTypes.lst", fileName);
        // Index 0 holds an empty placeholder, so the first listed type sits at index 1 and
        // StVehTypeCount equals the highest index. The fuel list does the same.
        s.StVehTypeNames.assign(1, std::string());
        s.StVehTypeLongNames.assign(1, std::string());
        s.StVehTypeLengthClass.assign(1, 0);
        s.StVehTypeCount = 0;
        while (!r.atEnd()) {
            std::string name = r.readString();
            std::string longName = r.readString();
            // The long value read is narrowed to int.
            const int lengthClass = static_cast<int>(r.readLong());
            s.StVehTypeNames.push_back(std::move(name));
            s.StVehTypeLongNames.push_back(std::move(longName));
            s.StVehTypeLengthClass.push_back(lengthClass);
            ++s.StVehTypeCount;
        }
    }
    RecordReader r = openListFile(s.SharedListsDir + "StFuels.lst", fileName);
    s.StFuelNames.assign(1, std::string());
    s.StFuelCount = 0;
    while (!r.atEnd()) {
        s.StFuelNames.push_back(r.readString());
        ++s.StFuelCount;
    }
}

// Only end-of-file and missing-file failures get a text that names the file. Any other number
// passes the given text through.
std::string startFailureText(int number, const std::string &text, const std::string &fileName) {
    if (number == kErrEndOfFile) {
        return "Unexpected End of File in " + visibleText(fileName);
    }
    if (number == kErrFileMissing) {
        return "The file " + visibleText(fileName) + " is missing!";
    }
    return text;
}

// How to go on when a list of the country's lists folder cannot be read (or
// is missing): the copies that the list editors keep beside it, "" when
// there are none (or the file is no list of that folder).
std::string listCopiesText(const std::string &listsDir, const std::string &fileName, bool missing) {
    // Only files whose path starts with the country lists folder, compared without letter case,
    // get a hint; a file of the shared lists folder gets "".
    if (listsDir.empty() || !startsWithI(fileName, listsDir)) {
        return {};
    }
    const ListFileNames names = listFileNames(fileNamePart(fileName));
    std::string copies;
    for (const auto &[copy, what] : {std::pair{names.previous, "the list before its last save"},
                                     std::pair{names.backup, "the list before its first save"}}) {
        if (listFileExists(listsDir, copy)) {
            // The first copy found is preceded by a space and later ones by ", ", for example " X
            // (…), Y (…)".
            copies += (copies.empty() ? " " : ", ") + copy + " (" + what + ")";
        }
    }
    if (copies.empty()) {
        return {};
    }
    return std::string("\r\n\r\n") +
           (missing ? "Put in its place one of its copies in the same folder:"
                    : "Mend the list, or put in its place one of its copies in the same folder:") +
           copies + ".";
}

} // namespace

bool InitProgram(ProjectState &s, const std::string &programDir, Interaction &ui, Settings &settings,
                 const CountryChooser &chooseCountry) {
    std::string fileName;
    try {
        // ProjectLoaded is set true only on the success path, so any early return leaves it false.
        s.ProjectLoaded = false;
        s.OpenFromRecent = false;
        s.OptionsLastTab = {-1, -1};
        s.ModelEnv = ModelEnvironment();
        s.TrafficSpeedDefault = 15.0f;
        s.DecimalSeparator = s.SysSettings.DecimalSeparator();
        s.ModelEnv.DecimalSeparator = s.DecimalSeparator;
        s.SysSettingsFlag = s.SysSettings.Flag();
        s.TrafficFileType = -1;
        s.NumReceptors = 2;
        s.NumberFormat = "0.#0";
        s.ResultsTableColor = 0x80000000L;
        // AppDir always ends in a separator, which every folder path below is appended to.
        s.AppDir = withTrailingSlash(nativePath(programDir));
        s.ModelEnv.AppDir = s.AppDir;

        s.CurrentCountry.clear();
        s.CountryCode.clear();
        readCountries(s, &fileName);

        // With no default in Countries.ini, the registered countries are added and the chooser is
        // asked. If still no country is set, the function returns false with ErrorCode 100 and no
        // message. CountryDialogShown is set even when no chooser is given.
        if (s.CurrentCountry.empty()) {
            addRegisteredCountries(s, settings);
            if (chooseCountry) {
                chooseCountry(s);
            }
            s.CountryDialogShown = true;
            if (s.CurrentCountry.empty()) {
                s.ErrorCode = 100;
                return false;
            }
            // Needed here because readCountries sets the folders only for a record marked as
            // default.
            setNationalFolders(s);
        }
        s.LoadedCountry = s.CurrentCountry;
        s.StartCountry = s.CurrentCountry;

        s.SharedEmissionDir = s.AppDir + "Data/Emission/Shared/";
        s.SharedListsDir = s.AppDir + "Lists/Shared/";
        s.ModelEnv.SharedEmissionDir = s.SharedEmissionDir;
        s.ModelEnv.SharedListsDir = s.SharedListsDir;

        {
            RecordReader r = openListFile(s.AppDir + "MathPars.ini", &fileName);
            s.MathParsText = r.readString();
            s.ModelEnv.MathPars = s.MathParsText;
        }
        readVehicleTypesAndFuels(s, &fileName);

        // Pi is derived as 4·atan(1).
        s.Pi = static_cast<float>(4.0 * std::atan(1.0));
        s.DegToRad = s.Pi / 180.0f;
        s.SketchForeColor = 0;
        s.SketchBrushes = kSketchBrushColors;
        s.ButtonFaceColor = 0x8000000FL;
        s.ModelEnv.Color = s.ButtonFaceColor;

        // Only a year that is not positive is filled from the system clock; a year already set is
        // kept.
        if (s.CurrentYear <= 0) {
            const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
            s.CurrentYear = static_cast<int>(std::chrono::year_month_day(today).year());
        }
        std::string error;
        if (!LoadProjectCountryLists(s, ui, &fileName, nullptr, &error)) {
            // ErrorCode still holds the list failure number here, which picks the text and whether
            // the file counts as missing; it must be read before being overwritten with 100.
            const int number = static_cast<int>(s.ErrorCode);
            s.ErrorCode = 100;
            ui.message("Can't start the program\r\n" + startFailureText(number, error, fileName) +
                           listCopiesText(s.ListsDir, fileName, number == kErrFileMissing),
                       Icon::Critical);
            return false;
        }
        s.ShowFileDialog = true;
        s.ProjectLoaded = true;
        return true;
    } catch (...) {
        // currentListFailure supplies the number and text for the exception just caught. This path
        // adds no hint about list copies.
        const ListFailure failure = currentListFailure();
        s.ErrorCode = 100;
        ui.message("Can't start the program\r\n" + startFailureText(failure.number, failure.text, fileName),
                   Icon::Critical);
        return false;
    }
}

} // namespace vesk
