// The system catalogue of a Jet database (MSysObjects) as our writer reads,
// makes (Jet 4) and extends (Jet 4 and Jet 3) it (see JetDatabase.h).
//
// Every table, query and container has a row in the catalogue; the
// catalogue's two indexes (by id, and by parent id and name) list each row
// once, sorted by key (JetIndexes.cpp). A new database gets the rows and
// empty system tables Access 2000 itself creates; an existing one gains a
// row and an index entry per table added, and loses those of a table
// deleted, with its permissions (its rows of MSysACEs), its other rows kept
// as they are.

#include "core/TextIO.h"
#include "platform/tables/JetDatabase.h"
#include "platform/tables/TableBackends.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace vesk::tables::jet {

namespace {

// Sets only name, type, length and flags; layOutColumns fills in the rest of a column's layout.
Column col(const char *name, std::uint8_t type, std::uint16_t length, std::uint8_t flags) {
    Column c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.flags = flags;
    return c;
}

// The catalogue's columns in the order of their numbers, as Access 2000 lays them out.
std::vector<Column> catalogueColumns() {
    // The order is relied on: values[0] is Id, [1] ParentId, [2] Name, [3] Type, [4] and [5] the
    // dates, [6] Owner and [7] Flags. loadCatalogue refuses a catalogue whose columns differ from
    // these in name, type or fixedness at any position.
    std::vector<Column> c = {
        col("Id", kLong, 4, 0x13),
        col("ParentId", kLong, 4, 0x13),
        col("Name", kText, 510, 0x12),
        col("Type", kInt, 2, 0x13),
        col("DateCreate", kDateTime, 8, 0x13),
        col("DateUpdate", kDateTime, 8, 0x13),
        col("Owner", kBinary, 510, 0x32),
        col("Flags", kLong, 4, 0x13),
        col("Database", kMemo, 0, 0x12),
        col("Connect", kMemo, 0, 0x12),
        col("ForeignName", kText, 510, 0x12),
        col("RmtInfoShort", kBinary, 510, 0x12),
        col("RmtInfoLong", kOle, 0, 0x12),
        col("Lv", kOle, 0, 0x12),
        col("LvProp", kOle, 0, 0x12),
        col("LvModule", kOle, 0, 0x12),
        col("LvExtra", kOle, 0, 0x12),
    };
    layOutColumns(c);
    return c;
}

// The empty system tables beside the catalogue, with the indexes Access keeps on them.
struct SystemTable {
    // Each element of indexes lists the column numbers of one index. The name at the same position
    // of indexNames belongs to it, and indexFlags applies to every index of the table.
    const char *name;
    std::uint32_t id;
    std::vector<Column> columns;
    std::vector<std::vector<std::uint16_t>> indexes;
    std::vector<const char *> indexNames;
    std::uint8_t indexFlags;
};

std::vector<SystemTable> systemTables() {
    // The ids 3, 4 and 5 match the definition pages newDatabase gives these tables (3 + i) and the
    // ids of their catalogue rows. Elsewhere a table's id carries its definition page in its low
    // 24 bits.
    std::vector<SystemTable> t = {
        {"MSysACEs",
         3,
         {col("ObjectId", kLong, 4, 0x13), col("SID", kBinary, 510, 0x32), col("ACM", kLong, 4, 0x13),
          col("FInheritable", kBool, 1, 0x13)},
         {{0}},
         {"ObjectId"},
         0x88},
        {"MSysQueries",
         4,
         {col("ObjectId", kLong, 4, 0x13), col("Attribute", kByte, 1, 0x13), col("Order", kBinary, 510, 0x12),
          col("Name1", kText, 510, 0x12), col("Name2", kText, 510, 0x12), col("Expression", kMemo, 0, 0x12),
          col("Flag", kInt, 2, 0x13), col("LvExtra", kLong, 4, 0x13)},
         {{0, 1, 2}},
         {"ObjectIdAttribute"},
         0x81},
        {"MSysRelationships",
         5,
         {col("szRelationship", kText, 510, 0x12), col("grbit", kLong, 4, 0x13),
          col("ccolumn", kLong, 4, 0x13), col("icolumn", kLong, 4, 0x13), col("szObject", kText, 510, 0x12),
          col("szColumn", kText, 510, 0x12), col("szReferencedObject", kText, 510, 0x12),
          col("szReferencedColumn", kText, 510, 0x12)},
         {{0}, {4}, {6}},
         {"szRelationship", "szObject", "szReferencedObject"},
         0x82},
    };
    for (auto &s : t) {
        layOutColumns(s.columns);
    }
    return t;
}

// Reads the catalogue's definition from page 2, checks its columns, and loads every live row on
// the catalogue's pages into db.entries. It then decodes the global page usage map at page 1, row
// 0, and picks the owner given to new tables. Any damaged part fails with *problem set.
bool loadCatalogue(Database &db, std::string *problem) {
    if (!readTableDef(db.file, 2, &db.catalogue, problem)) {
        return false;
    }
    const auto expected = catalogueColumns();
    if (db.catalogue.columns.size() != expected.size()) {
        *problem = "its catalogue does not have the columns of Access";
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Column &c = db.catalogue.columns[i];
        // Only name, type and fixedness are compared; lengths and flags may differ.
        if (c.name != expected[i].name || c.type != expected[i].type || c.fixed() != expected[i].fixed()) {
            *problem = "its catalogue does not have the columns of Access";
            return false;
        }
    }
    PageRow mapRow;
    std::set<std::uint32_t> pages;
    std::string why = "its row cannot be read";
    if (!rowAt(db.file, db.catalogue.usedMap, &mapRow) || !decodeMap(db.file, mapRow.bytes, &pages, &why)) {
        *problem = "the page usage map of its catalogue is damaged: " + why;
        return false;
    }
    for (std::uint32_t page : pages) {
        std::vector<PageRow> rows;
        std::uint32_t def = 0;
        // Pages past the file's end or without 0x01 as first byte are passed over rather than
        // refused, and so are data pages owned by another definition.
        if (page >= db.file.pages() || db.file.page(page)[0] != 0x01) {
            continue;
        }
        if (!readDataPage(db.file.page(page), &def, &rows, db.file.format)) {
            *problem = "a page of its catalogue is damaged (page " + std::to_string(page) + ")";
            return false;
        }
        if (def != 2) {
            continue;
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Deleted rows are skipped. A moved row (0x4000) is read through rowAt at the pointer
            // page << 8 | row; page 5, row 3 gives 0x503.
            if (rows[r].flags & 0x8000) {
                continue;
            }
            PageRow row = rows[r];
            if ((row.flags & 0x4000) && !rowAt(db.file, page << 8 | static_cast<std::uint32_t>(r), &row)) {
                *problem = "a row of its catalogue is damaged";
                return false;
            }
            Database::Entry e;
            e.page = page;
            // The entry keeps the row's slot on this page even when its bytes were followed
            // elsewhere; index entries and deletion use this slot.
            e.row = static_cast<std::uint8_t>(r);
            if (!crackRow(row.bytes, db.catalogue.columns, &e.values, db.file.format)) {
                *problem = "a row of its catalogue is damaged (page " + std::to_string(page) + ")";
                return false;
            }
            db.entries.push_back(std::move(e));
        }
    }
    PageRow global;
    why = "its row (page 1, row 0) cannot be read";
    // The pointer 1 << 8 is page 1, row 0.
    if (!rowAt(db.file, 1u << 8, &global) || !decodeMap(db.file, global.bytes, &db.globalFree, &why)) {
        *problem = "its global page usage map is damaged: " + why;
        return false;
    }
    db.globalMapPages = mapPagesOf(global.bytes);
    // The row size is kept for rewriting the map, and is never less than 9 bytes.
    db.globalRowSize = std::max<std::size_t>(global.bytes.size(), 5 + 4);
    for (const auto &e : db.entries) {
        // The first ordinary table row (type 1, no system flag) with a 2-byte owner gives the
        // owner of added tables; without one, db.owner keeps its value.
        if (e.type() == 1 && !(e.flags() & kSystemFlags) && e.values[6] && e.values[6]->size() == 2) {
            db.owner = *e.values[6]; // the owner the database's own tables have
            break;
        }
    }
    return true;
}

// The key of a catalogue row in one of the catalogue's indexes.
std::optional<std::string> catalogueKey(const Database &db, const RealIndex &index,
                                        const std::vector<Value> &values) {
    // Concatenates the keys of the index's columns in index order. A null value, a column number
    // past the catalogue, a column that is neither Long nor Text, or a text that has no key all
    // give nullopt.
    std::string key;
    for (std::size_t i = 0; i < index.columns.size(); ++i) {
        const std::uint16_t c = index.columns[i];
        if (c >= db.catalogue.columns.size() || !values[c]) {
            return std::nullopt;
        }
        const Column &col = db.catalogue.columns[c];
        const bool descending = i < index.descending.size() && index.descending[i];
        std::optional<std::string> k;
        if (col.type == kLong) {
            k = keyOfLong(static_cast<std::int32_t>(rd32(values[c]->data())), descending);
        } else if (col.type == kText) {
            k = keyOfText(readText(db.file.format, *values[c]), sortOrderOf(db.file.format, col), descending);
        }
        if (!k) {
            return std::nullopt;
        }
        key += *k;
    }
    return key;
}

// The first character of the text that the code page lacks ("" when none does).
std::string missingFromCodePage(const std::string &utf8, std::uint16_t codePage) {
    // Each character is a lead byte plus its continuation bytes (10xxxxxx), tested alone. For "Aé"
    // the second test gets the two bytes of "é" and returns them if the code page cannot hold
    // them.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        if (!toCodePage(utf8.substr(i, n), codePage)) {
            return utf8.substr(i, n);
        }
        i += n;
    }
    return {};
}

// Deletes the row as Access deletes rows: its place keeps its number, marked
// both deleted (0x8000) and moved (0x4000), with no bytes, so that every
// reader skips it; a row moved to another page goes there too.
void deleteRow(File &file, std::uint32_t pointer) {
    // At most two hops: the slot itself, then the row that a moved slot points to.
    for (int hops = 0; hops < 2; ++hops) {
        std::vector<PageRow> rows;
        std::uint32_t def = 0;
        const std::uint32_t page = pointer >> 8;
        const std::size_t row = pointer & 0xFF;
        if (page >= file.pages() || !readDataPage(file.page(page), &def, &rows, file.format) ||
            row >= rows.size()) {
            return;
        }
        const PageRow was = rows[row];
        // 0xC000 sets both the deleted and the moved mark.
        rows[row] = {0xC000, std::string()};
        writeDataPage(file.page(page), def, rows, file.format); // it only got shorter
        // Only a pure moved slot (flags exactly 0x4000) with at least 4 bytes leads on; those
        // bytes give the page and row of the moved row.
        if (was.flags != 0x4000 || was.bytes.size() < 4) {
            return;
        }
        pointer = rd32(was.bytes.data());
    }
}

// The numbers of rows of the table and of each of its indexes in its definition.
void writeRowCounts(File &file, const TableDef &def) {
    const Format &f = file.format;
    char *page = file.page(def.page);
    // Jet 3 and Jet 4 keep the table's row count and the index entries at different offsets; each
    // index's count is 4 bytes into its entry.
    const std::size_t rowsAt = f.jet3 ? 12 : 16, indexesAt = f.jet3 ? 43 : 63, perIndex = f.jet3 ? 8 : 12;
    wr32(page + rowsAt, def.rowCount);
    for (std::size_t i = 0; i < def.realIndexes.size(); ++i) {
        wr32(page + indexesAt + perIndex * i + 4, def.realIndexes[i].rowCount);
    }
}

// A new database holding the system tables, ready for tables to be added.
Database newDatabase() {
    // The pages are laid out as 0 the database page, 1 the global map, 2 the catalogue's
    // definition, 3 to 5 the other system tables, then the catalogue's data page. Index leaves and
    // map pages are appended as they are made.
    Database db;
    db.file.bytes = databasePage(db.now);
    db.file.append(); // 1: the global page usage map
    db.file.append(); // 2: the catalogue's definition
    const auto sys = systemTables();
    for (std::size_t i = 0; i < sys.size(); ++i) {
        db.file.append(); // 3, 4, 5: the other system tables
    }
    // Page 1, owned by definition 1, gets two zero-filled map rows of kMapRow bytes; row 0 is what
    // loadCatalogue and finishGlobalMap read as the global map.
    writeDataPage(db.file.page(1), 1, {{0, std::string(kMapRow, '\0')}, {0, std::string(kMapRow, '\0')}});
    const std::uint32_t catalogueData = db.file.append();
    auto emptyMap = [&] { return addMap(db, {}); };
    // Gives each index one empty leaf page, a usage map naming that page, and a logical index with
    // the same number as its real index. Each long-value column gets two empty maps.
    auto defineSystem = [&](TableDef &def, const std::vector<std::vector<std::uint16_t>> &indexes,
                            const std::vector<const char *> &names, std::uint8_t flags, std::uint32_t rows) {
        def.system = true;
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            RealIndex ri;
            ri.columns = indexes[i];
            ri.firstPage = db.file.append();
            writeLeafPage(db.file.page(ri.firstPage), def.page, {});
            ri.usedMap = addMap(db, {ri.firstPage});
            ri.flags = flags;
            ri.rowCount = rows;
            def.realIndexes.push_back(ri);
            LogicalIndex li;
            li.name = names[i];
            li.number = static_cast<std::uint32_t>(i);
            li.real = static_cast<std::uint32_t>(i);
            def.logicalIndexes.push_back(li);
        }
        for (const auto &c : def.columns) {
            if (c.longValue()) {
                def.longValueMaps.push_back({c.number, emptyMap(), emptyMap()});
            }
        }
    };
    TableDef &cat = db.catalogue;
    cat.page = 2;
    cat.chain = {2};
    cat.columns = catalogueColumns();
    cat.usedMap = addMap(db, {catalogueData});
    cat.freeMap = addMap(db, {catalogueData});
    // Real index 0 is (ParentId, Name) and real index 1 is Id.
    defineSystem(cat, {{1, 2}, {0}}, {"ParentIdName", "Id"}, 0x81, 0);
    // "Id", the primary key, is listed first; it is the second physical index.
    std::swap(cat.logicalIndexes[0], cat.logicalIndexes[1]);
    cat.logicalIndexes[0].type = 1;
    // The data page stays empty until the rows below are written into it.
    writeDataPage(db.file.page(catalogueData), 2, {});
    std::string problem;
    for (std::size_t i = 0; i < sys.size(); ++i) {
        TableDef def;
        def.page = static_cast<std::uint32_t>(3 + i);
        def.columns = sys[i].columns;
        def.usedMap = emptyMap();
        def.freeMap = emptyMap();
        defineSystem(def, sys[i].indexes, sys[i].indexNames, sys[i].indexFlags, 0);
        writeTableDef(db.file, def, &problem);
    }
    writeTableDef(db.file, cat, &problem);
    // The catalogue's own rows: the containers and the system tables.
    struct Object {
        std::uint32_t id, parent;
        std::uint16_t type;
        const char *name;
        std::uint32_t flags;
        const char *owner;
    };
    // Each row gives id, parent id, type, name, flags and a two-byte owner. Type 1 marks the table
    // rows, as it does for tables added by addCatalogueEntry.
    const Object objects[] = {
        {0x0F000001, 0x0F000000, 3, "Tables", 0x80000000, "\x73\x67"},
        {0x0F000002, 0x0F000000, 3, "Databases", 0x80000000, "\x73\x67"},
        {0x0F000003, 0x0F000000, 3, "Relationships", 0x80000000, "\x73\x67"},
        {0x10000000, 0x0F000002, 2, "MSysDb", 0x80000000, "\x72\x65"},
        {2, kTablesContainer, 1, "MSysObjects", 0x80000000, "\x73\x67"},
        {3, kTablesContainer, 1, "MSysACEs", 0x80000000, "\x73\x67"},
        {4, kTablesContainer, 1, "MSysQueries", 0x80000000, "\x73\x67"},
        {5, kTablesContainer, 1, "MSysRelationships", 0x80000000, "\x73\x67"},
        {0x80000000, 0x0F000000, 3, "DataAccessPages", 0, "\x72\x65"},
        {0x80000001, 0x0F000000, 3, "Forms", 0, "\x72\x65"},
        {0x80000002, 0x0F000000, 3, "Modules", 0, "\x72\x65"},
        {0x80000003, 0x0F000000, 3, "Reports", 0, "\x72\x65"},
        {0x80000004, 0x0F000000, 3, "Scripts", 0, "\x72\x65"},
        {0x80000005, 0x0F000000, 3, "SysRel", 0, "\x72\x65"},
    };
    std::vector<PageRow> rows;
    std::vector<std::vector<std::string>> keys(cat.realIndexes.size());
    for (const auto &o : objects) {
        std::vector<Value> v(cat.columns.size());
        v[0] = longBytes(o.id);
        v[1] = longBytes(o.parent);
        v[2] = utf16(o.name);
        v[3] = shortBytes(o.type);
        v[4] = doubleBytes(db.now);
        v[5] = doubleBytes(db.now);
        // Exactly two bytes are taken, so the embedded text is not read up to a terminator.
        v[6] = std::string(o.owner, 2);
        v[7] = longBytes(o.flags);
        for (std::size_t i = 0; i < cat.realIndexes.size(); ++i) {
            // A leaf key is the index key followed by the pointer of the row's slot; rows.size()
            // before the push is that row's number.
            keys[i].push_back(*catalogueKey(db, cat.realIndexes[i], v) +
                              pointerBytes(catalogueData, static_cast<std::uint8_t>(rows.size())));
        }
        rows.push_back({0, encodeRow(cat.columns, v)});
        Database::Entry e;
        e.page = catalogueData;
        e.row = static_cast<std::uint8_t>(rows.size() - 1);
        e.values = std::move(v);
        db.entries.push_back(std::move(e));
    }
    writeDataPage(db.file.page(catalogueData), 2, rows);
    for (std::size_t i = 0; i < cat.realIndexes.size(); ++i) {
        // Leaf entries must be in key order; because keys end in their pointer, equal keys order
        // by place.
        std::sort(keys[i].begin(), keys[i].end());
        writeLeafPage(db.file.page(cat.realIndexes[i].firstPage), 2, keys[i]);
        cat.realIndexes[i].rowCount = static_cast<std::uint32_t>(keys[i].size());
    }
    cat.rowCount = static_cast<std::uint32_t>(rows.size());
    // This last write stores the row counts set just above.
    writeTableDef(db.file, cat, &problem);
    // The owner given to the tables added to a new database.
    db.owner = std::string("\x72\x65", 2);
    db.mapPage = 0; // the tables' own maps go to a page of their own
    return db;
}

} // namespace

// A usage map row of our own on our map page.
std::uint32_t addMap(Database &db, const std::set<std::uint32_t> &pages) {
    // Encodes the page set as a map row and adds it to db.mapPage if one is set. When addRow
    // reports a fresh page, that page becomes db.mapPage for later maps. Returns the pointer to
    // the map row.
    std::vector<std::uint32_t> mapPages;
    const std::string row = encodeMap(db.file, pages, &mapPages);
    std::set<std::uint32_t> candidates;
    if (db.mapPage) {
        candidates.insert(db.mapPage);
    }
    std::uint32_t fresh = 0;
    const std::uint32_t pointer = addRow(db.file, 0, row, candidates, &fresh);
    if (fresh) {
        db.mapPage = fresh;
    }
    return pointer;
}

// The free pages are those free before that existed before this write (below oldPages) plus the
// pages freed by it, so appended pages count as used. The result is rewritten in place at page 1,
// row 0.
void finishGlobalMap(Database &db, std::size_t oldPages) {
    std::set<std::uint32_t> free;
    for (std::uint32_t p : db.globalFree) {
        if (p < oldPages) {
            free.insert(p);
        }
    }
    free.insert(db.freed.begin(), db.freed.end());
    const std::string row = encodeGlobalMap(db.file, free, &db.globalMapPages, db.globalRowSize);
    replaceRow(db.file, 1u << 8, row, 0);
}

bool loadDatabase(const std::string &file, const std::string &source, Database &db, bool *exists,
                  std::string *error) {
    *exists = !source.empty();
    // An empty source means a new database in memory, with *exists false.
    if (!*exists) {
        db = newDatabase();
        return true;
    }
    std::ifstream in(source, std::ios::binary);
    db.file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file is how the read ends; any other failure is a read error.
    if (!in.good() && !in.eof()) {
        setError(error, "The Access file " + file + " cannot be read.");
        return false;
    }
    std::string problem;
    // The format is checked first; loadCatalogue only runs on bytes whose format passed.
    if (auto why = databaseProblem(db.file.bytes, &db.file.format)) {
        problem = *why;
    } else if (!loadCatalogue(db, &problem)) {
    } else {
        return true;
    }
    setError(error, "Tables cannot be written into the Access file " + file + ": " + problem + ".");
    return false;
}

std::optional<std::string> nameKey(const Database &db, const std::string &name, std::string *problem) {
    const Format &f = db.file.format;
    // A catalogue with fewer than three columns falls back to a default Column, so the sort order
    // is taken from it.
    const Column &column = db.catalogue.columns.size() > 2 ? db.catalogue.columns[2] : Column{};
    std::string why;
    auto key = keyOfText(name, sortOrderOf(f, column), false, &why);
    if (!key && problem) {
        // An unknown sort order is explained apart from a name holding a character that has no
        // key; a null problem gets no text.
        if (sortOrderOf(f, column) == SortOrder::Unknown) {
            *problem = "its catalogue sorts names in the sort order " + sortOrderName(f, column) +
                       ", whose keys this program does not know (only those of \"General\"); write the table "
                       "into a database made with the \"General\" sort order";
        } else {
            *problem =
                "the table name " + visibleText(name) + " holds " + why + "; name the table without it";
        }
    }
    return key;
}

// Collects the case-folded names in the szObject and szReferencedObject columns of
// MSysRelationships. A table of relationships that cannot be read is skipped, and so are its bad
// pages and rows, so the set may be empty instead of failing.
std::set<std::string> relatedTables(const Database &db) {
    std::set<std::string> names;
    for (const auto &e : db.entries) {
        if (e.type() != 1 || lowerAscii(e.name(db.file.format)) != "msysrelationships") {
            continue;
        }
        TableDef def;
        std::string problem;
        PageRow mapRow;
        std::set<std::uint32_t> pages;
        // The low 24 bits of the id are the page of the table's definition.
        if (!readTableDef(db.file, e.id() & 0xFFFFFF, &def, &problem) ||
            !rowAt(db.file, def.usedMap, &mapRow) || !decodeMap(db.file, mapRow.bytes, &pages)) {
            continue;
        }
        for (std::uint32_t p : pages) {
            std::vector<PageRow> rows;
            std::uint32_t owner = 0;
            if (p >= db.file.pages() || !readDataPage(db.file.page(p), &owner, &rows, db.file.format) ||
                owner != def.page) {
                continue;
            }
            for (const auto &r : rows) {
                std::vector<Value> v;
                // A row with any flag, deleted or moved, is skipped.
                if (r.flags || !crackRow(r.bytes, def.columns, &v, db.file.format)) {
                    continue;
                }
                for (const auto &c : def.columns) {
                    if ((c.name == "szObject" || c.name == "szReferencedObject") && v[c.number]) {
                        names.insert(foldCase(readText(db.file.format, *v[c.number])));
                    }
                }
            }
        }
    }
    return names;
}

bool addCatalogueEntry(Database &db, const std::string &name, std::uint32_t defPage, std::string *problem) {
    const Format &f = db.file.format;
    // A name the code page cannot hold is refused for Jet 4 too, although Jet 4 stores the UTF-16
    // form.
    const auto stored = storedText(f, name);
    if (!stored) {
        *problem = "the table name " + visibleText(name) + " holds \"" +
                   missingFromCodePage(name, f.codePage) + "\", which the database's code page (" +
                   std::to_string(f.codePage) + ") lacks; name the table without it";
        return false;
    }
    Database::Entry e;
    // The columns after Flags stay null.
    e.values.assign(db.catalogue.columns.size(), std::nullopt);
    e.values[0] = longBytes(defPage);
    e.values[1] = longBytes(kTablesContainer);
    e.values[2] = f.jet3 ? *stored : utf16(name);
    e.values[3] = shortBytes(1);
    e.values[4] = doubleBytes(db.now);
    e.values[5] = doubleBytes(db.now);
    e.values[6] = db.owner;
    e.values[7] = longBytes(0);
    PageRow mapRow;
    std::set<std::uint32_t> pages;
    if (!rowAt(db.file, db.catalogue.usedMap, &mapRow) || !decodeMap(db.file, mapRow.bytes, &pages)) {
        *problem = "the page usage map of its catalogue is damaged";
        return false;
    }
    std::uint32_t fresh = 0;
    const std::uint32_t pointer =
        addRow(db.file, db.catalogue.page, encodeRow(db.catalogue.columns, e.values, f), pages, &fresh);
    // A fresh catalogue data page has to enter both the usage map and the free map of the
    // catalogue.
    if (fresh &&
        (!changeMap(db, db.catalogue.usedMap, {fresh}) || !changeMap(db, db.catalogue.freeMap, {fresh}))) {
        *problem = "the page usage map of its catalogue is damaged";
        return false;
    }
    e.page = pointer >> 8;
    e.row = static_cast<std::uint8_t>(pointer & 0xFF);
    // An entry in each index of the catalogue.
    for (auto &ri : db.catalogue.realIndexes) {
        const auto key = catalogueKey(db, ri, e.values);
        if (!key) {
            *problem = "the table name " + visibleText(name) + " cannot be placed in the catalogue's index";
            return false;
        }
        if (!insertIndexEntry(db, db.catalogue.page, ri.firstPage, ri.usedMap,
                              *key + pointerBytes(e.page, e.row), problem)) {
            return false;
        }
        ++ri.rowCount;
    }
    ++db.catalogue.rowCount;
    // The counts reach the definition page once, after every index has taken its entry.
    writeRowCounts(db.file, db.catalogue);
    db.entries.push_back(std::move(e));
    return true;
}

bool reindexCatalogueEntry(Database &db, const Database::Entry &e, const std::vector<Value> &before,
                           std::string *problem) {
    // The pointer bytes find the old index entry whatever its key was.
    const std::string place = pointerBytes(e.page, e.row);
    for (const auto &ri : db.catalogue.realIndexes) {
        const auto was = catalogueKey(db, ri, before), is = catalogueKey(db, ri, e.values);
        // Equal keys, including two that cannot be made, leave the index as it is.
        if (was == is) {
            continue;
        }
        if (!is) {
            *problem =
                "the table name " + e.name(db.file.format) + " cannot be placed in the catalogue's index";
            return false;
        }
        // The old entry is removed by pointer before the new key plus pointer is inserted.
        if (!removeIndexEntry(db, db.catalogue.page, ri.firstPage, ri.usedMap, place, problem) ||
            !insertIndexEntry(db, db.catalogue.page, ri.firstPage, ri.usedMap, *is + place, problem)) {
            return false;
        }
    }
    return true;
}

bool removeCatalogueEntry(Database &db, std::uint32_t page, std::uint8_t row, std::string *problem) {
    const auto e = std::find_if(db.entries.begin(), db.entries.end(),
                                [&](const Database::Entry &x) { return x.page == page && x.row == row; });
    if (e == db.entries.end()) {
        *problem = "a row of its catalogue is damaged";
        return false;
    }
    for (auto &ri : db.catalogue.realIndexes) {
        if (!removeIndexEntry(db, db.catalogue.page, ri.firstPage, ri.usedMap, pointerBytes(page, row),
                              problem)) {
            return false;
        }
        // Subtracting the bool lowers the count by one only while it is positive.
        ri.rowCount -= ri.rowCount > 0;
    }
    // The row is deleted only after all of its index entries are gone.
    deleteRow(db.file, page << 8 | row);
    db.catalogue.rowCount -= db.catalogue.rowCount > 0;
    writeRowCounts(db.file, db.catalogue);
    db.entries.erase(e);
    return true;
}

bool removePermissions(Database &db, std::uint32_t id, std::string *problem) {
    const Format &f = db.file.format;
    // MSysACEs is found by its system-flagged table row; a database without one has no permissions
    // to remove.
    const auto aces = std::find_if(db.entries.begin(), db.entries.end(), [&](const Database::Entry &e) {
        return e.type() == 1 && (e.flags() & kSystemFlags) && lowerAscii(e.name(f)) == "msysaces";
    });
    if (aces == db.entries.end()) {
        return true;
    }
    TableDef def;
    PageRow mapRow;
    std::set<std::uint32_t> pages;
    auto damaged = [&] {
        *problem = "its table of permissions (MSysACEs) is damaged";
        return false;
    };
    if (!readTableDef(db.file, aces->id() & 0xFFFFFF, &def, problem) ||
        !rowAt(db.file, def.usedMap, &mapRow) || !decodeMap(db.file, mapRow.bytes, &pages)) {
        return damaged();
    }
    // The object's id is matched only through a Long column named ObjectId.
    const auto objectId = std::find_if(def.columns.begin(), def.columns.end(), [](const Column &c) {
        return c.name == "ObjectId" && c.type == kLong;
    });
    if (objectId == def.columns.end()) {
        return damaged();
    }
    // The rows of the object, where the table's pages hold them.
    std::vector<std::uint32_t> rows;
    for (std::uint32_t page : pages) {
        std::vector<PageRow> onPage;
        std::uint32_t owner = 0;
        if (page >= db.file.pages() || db.file.page(page)[0] != 0x01) {
            continue;
        }
        if (!readDataPage(db.file.page(page), &owner, &onPage, f)) {
            return damaged();
        }
        // The owner test sits in the loop condition, so pages of other tables yield no rows.
        for (std::size_t r = 0; owner == def.page && r < onPage.size(); ++r) {
            const std::uint32_t pointer = page << 8 | static_cast<std::uint32_t>(r);
            PageRow row;
            std::vector<Value> values;
            if (onPage[r].flags & 0x8000) {
                continue;
            }
            // rowAt follows a moved row to its bytes, while pointer stays the slot that the index
            // entries name.
            if (!rowAt(db.file, pointer, &row) || !crackRow(row.bytes, def.columns, &values, f)) {
                return damaged();
            }
            const Value &v = values[objectId->number];
            if (v && v->size() == 4 && rd32(v->data()) == id) {
                rows.push_back(pointer);
            }
        }
    }
    if (rows.empty()) {
        return true;
    }
    // For each of the object's rows, the index entries are removed by pointer before deleteRow
    // marks the slot.
    for (std::uint32_t pointer : rows) {
        for (const auto &ri : def.realIndexes) {
            if (!removeIndexEntry(db, def.page, ri.firstPage, ri.usedMap,
                                  pointerBytes(pointer >> 8, static_cast<std::uint8_t>(pointer & 0xFF)),
                                  problem, "its table of permissions (MSysACEs)")) {
                return false;
            }
        }
        deleteRow(db.file, pointer);
        def.rowCount -= def.rowCount > 0;
    }
    // An index counts its keys, each once: the object's id is one key less.
    for (auto &ri : def.realIndexes) {
        ri.rowCount -= ri.rowCount > 0;
    }
    writeRowCounts(db.file, def);
    return true;
}

} // namespace vesk::tables::jet
