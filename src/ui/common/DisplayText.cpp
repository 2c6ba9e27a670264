/*
 * Turns texts from files into what a window can show. shown walks a text one character at a time,
 * writes control characters in caret notation, and cuts with an ellipsis once maxChars would be
 * passed. shownUtf8 first decodes only a bounded head of the UTF-8 bytes and then hands it to
 * shown. The public display functions choose whether tabs and line ends are kept. The combo-box
 * and line-edit helpers keep the full text beside the shown one, as item data or as the fileText
 * property, and give it back while what is shown still matches.
 */
#include "ui/common/DisplayText.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstddef>

namespace vesk::ui {

namespace {

constexpr QChar kEllipsis(0x2026);

bool isLineLayout(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\t';
}

// The text shown of text; more: text is the head of a longer one.
QString shown(QStringView text, int maxChars, bool keepLineLayout, bool more) {
    maxChars = std::max(maxChars, 1);
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxChars) + 1);
    int chars = 0;          // characters in out, an escape counting as its two
    qsizetype withRoom = 0; // the length of out that leaves room for the ellipsis
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool escaped = (c < 0x20 || c == 0x7F) && !(keepLineLayout && isLineLayout(c));
        const int width = escaped ? 2 : 1;
        // Example with maxChars 3 and "abcde": withRoom becomes 1, then 2, and stays 2 when c
        // brings chars to 3. d would make 4, so the result is "ab…", three characters in all.
        if (chars + width > maxChars) {
            return out.left(withRoom) + kEllipsis;
        }
        if (escaped) {
            out += QLatin1Char('^');
            // Caret notation adds 0x40 to the code: ESC (0x1B) becomes "^[", and a tab that is not
            // kept becomes "^I".
            out += QLatin1Char(c == 0x7F ? '?' : static_cast<char>(c + 0x40));
        } else {
            out += text[i];
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += text[++i]; // the two halves of one character
            }
        }
        chars += width;
        if (chars < maxChars) {
            withRoom = out.size();
        }
    }
    return more ? out.left(withRoom) + kEllipsis : out;
}

QString shownUtf8(std::string_view utf8, int maxChars, bool keepLineLayout) {
    // A character takes at most four bytes: the first maxChars + 1 characters
    // lie within so many bytes, cut back to the start of a character.
    const std::size_t room = (static_cast<std::size_t>(std::max(maxChars, 1)) + 1) * 4;
    std::size_t end = utf8.size();
    if (end > room) {
        end = room;
        // Steps back over continuation bytes (10xxxxxx) so that the cut falls on the first byte of
        // a character. utf8[end] is in range because end < size here.
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    const QString head = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(end));
    // more is true only when bytes were cut off, so even a head that fits within maxChars then
    // ends with an ellipsis.
    return shown(head, maxChars, keepLineLayout, end < utf8.size());
}

} // namespace

QString displayText(std::string_view utf8, int maxChars) {
    return shownUtf8(utf8, maxChars, false);
}

QString displayText(const QString &text, int maxChars) {
    return shown(text, maxChars, false, false);
}

QString displayMessage(std::string_view utf8, int maxChars) {
    return shownUtf8(utf8, maxChars, true);
}

QString displayMessage(const QString &text, int maxChars) {
    return shown(text, maxChars, true, false);
}

void addFileEntry(QComboBox *box, const std::string &text) {
    insertFileEntry(box, box->count(), text);
}

void insertFileEntry(QComboBox *box, int index, const std::string &text) {
    box->insertItem(index, displayText(text), QString::fromStdString(text));
}

std::string entryText(const QComboBox *box, int index) {
    const QVariant data = box->itemData(index);
    return (data.isValid() ? data.toString() : box->itemText(index)).toStdString();
}

int findEntry(const QComboBox *box, const std::string &text) {
    const QString wanted = QString::fromStdString(text);
    for (int i = 0; i < box->count(); ++i) {
        // A case-insensitive linear scan: the first match wins, and -1 means no entry matches.
        if (QString::fromStdString(entryText(box, i)).compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

namespace {
constexpr const char *kFileTextProperty = "fileText";
} // namespace

void setFileText(QLineEdit *box, const std::string &text) {
    box->setProperty(kFileTextProperty, QString::fromStdString(text));
    box->setText(displayText(text, kDisplayLineChars));
}

std::string fileText(const QLineEdit *box) {
    const QString text = box->property(kFileTextProperty).toString();
    return (displayText(text, kDisplayLineChars) == box->text() ? text : box->text()).toStdString();
}

} // namespace vesk::ui
