// Reading and writing workbook files: fixtures written by a real spreadsheet
// program in both formats, hand-made packages for the value kinds that
// program does not write, and files that are not sound workbooks.
#include "exchange/Workbook.h"
#include "support/TestData.h"

#include "support/QStringPrinting.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

QString fixture(const char* name)
{
    return sourcePath(QStringLiteral("tests/exchange/workbooks/") + QLatin1String(name));
}

QStringList names(const std::vector<WorkbookSheet>& sheets)
{
    QStringList result;
    for (const auto& s : sheets)
        result << s.name();
    return result;
}

// The message of the WorkbookError that reading throws; empty when none is thrown.
QString readError(const QString& path)
{
    // Only a WorkbookError is caught; any other exception escapes and fails the test. A successful
    // read returns an empty text, on which every contains() check below fails.
    try {
        readWorkbook(path);
    } catch (const WorkbookError& e) {
        return e.message();
    }
    return {};
}

// When the file cannot be opened, the ASSERT leaves this helper only, and the calling test goes on
// to read whatever is at the path.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened; the callers assert against that for the
// fixtures.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The smallest package the reader needs: the root relationships point to xl/workbook.xml, which
// lists one sheet "8 C" under rId1.
const QByteArray Rels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
const QByteArray WorkbookXml = R"(<?xml version="1.0"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="8 C" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// rId1 uses an absolute target ("/xl/worksheets/s.xml"), while the tests below add relative ones,
// so the reader must resolve both forms against the package.
const QByteArray WorkbookRels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/s.xml"/>
</Relationships>)";

// The compound file of an .xls, changed in place: little-endian numbers at an
// offset, and the allocation table entry of a sector (512-byte sectors).
void put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    // The bytes are written little-endian whatever the host's byte order, as the compound file
    // stores its numbers.
    qToLittleEndian(value, bytes.data() + at);
}
quint32 get32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
qsizetype fatEntry(const QByteArray& xls, quint32 sector)
{
    // The header word at 0x4C is taken as the sector of the allocation table. Sector n starts at
    // byte (n + 1) * 512, behind the header, and each entry takes 4 bytes. With table sector 3,
    // sector 10's entry is at 4 * 512 + 40 = 2088. Only that one 512-byte table sector is used, so
    // only sectors 0..127 can be reached.
    const quint32 fatSector = get32(xls, 0x4C);
    return (qsizetype(fatSector) + 1) * 512 + 4 * sector;
}

// Where the directory entry of the stream "Workbook" starts.
qsizetype workbookEntry(const QByteArray& xls)
{
    // The header word at 0x30 is taken as the first directory sector, placed with the same (n + 1)
    // * 512 layout.
    const qsizetype directory = (qsizetype(get32(xls, 0x30)) + 1) * 512;
    const QString name = QStringLiteral("Workbook");
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    // The search starts at the directory, so a "Workbook" text elsewhere in the file is not
    // matched. It gives -1 when the name is not found.
    return xls.indexOf(utf16, directory);
}

// The stream "Workbook" made to loop from its third sector back to its first.
QByteArray withLoopingWorkbookChain(QByteArray xls)
{
    const qsizetype entry = workbookEntry(xls);
    const quint32 first = get32(xls, entry + 0x74);
    // Follows the table twice from the first sector, first to the second sector and then to the
    // third.
    const quint32 third = get32(xls, fatEntry(xls, get32(xls, fatEntry(xls, first))));
    // Pointing the third sector's entry back at the first turns the chain into first → second →
    // third → first, which has no end.
    put32(xls, fatEntry(xls, third), first);
    return xls;
}

} // namespace

// Both fixtures are expected to read into the same sheet names and cell texts.
class FixtureWorkbook : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FixtureWorkbook, SheetsAndCellTexts)
{
    const auto sheets = readWorkbook(fixture(GetParam()));
    EXPECT_EQ(names(sheets), QStringList({"5 A", "7 ABCD", "6 B", "5 ", "List1"}));
    const WorkbookSheet& s = sheets[0];
    struct Case
    {
        int row, column;
        const char* text;
    };
    // Number cells read without a leading zero ("5"), while text keeps it ("07"). A fraction takes
    // the decimal comma ("15,5"), a formula gives its stored value, and the second cell of a merge
    // is empty.
    const Case cases[] = {
        {1, 4, "Priimek in ime"},
        {1, 16, "600m"},
        {2, 1, "5"},
        {2, 3, "1995"},
        {2, 4, "Novak Ana"},
        {2, 5, "505"},
        {2, 6, "1452"},
        {3, 1, ""},
        {3, 4, "Kovač Miha"},
        {3, 6, "15,5"},
        {4, 1, "07"},
        {4, 5, "M"},
        {4, 7, ""},
        {5, 4, ""},
        {5, 6, "1300"},
        {6, 4, "Košir  Žan"},
        {6, 6, "1450"}, // a formula: its cached value
        {7, 4, "Zupan Eva"},
        {7, 5, ""}, // merged over two columns: the second reads empty
        {7, 6, "1500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.cell(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
    // "6 B" reaches row 51, past the last pupil row, which the staging test relies on. The empty
    // "List1" sheet has last row 0.
    EXPECT_EQ(sheets[2].lastRow(), 51);
    EXPECT_EQ(sheets[2].cell(51, 4), QStringLiteral("Učenec50 Ime"));
    EXPECT_EQ(sheets[4].lastRow(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, FixtureWorkbook, ::testing::Values("entry.xlsx", "entry.xls"));

// Saved by the spreadsheet program with a chart, a picture and a comment on
// the class sheet, and a sheet that holds nothing but a chart.
class WorkbookWithObjects : public ::testing::TestWithParam<const char*>
{
};

TEST_P(WorkbookWithObjects, ReadsTheWorksheetAndLeavesOutTheChartSheet)
{
    const auto sheets = readWorkbook(fixture(GetParam()));
    ASSERT_EQ(names(sheets), QStringList({"5 A"}));
    const WorkbookSheet& s = sheets[0];
    EXPECT_EQ(s.lastRow(), 4);
    EXPECT_EQ(s.cell(1, 16), QStringLiteral("600m"));
    EXPECT_EQ(s.cell(2, 4), QStringLiteral("Novak Ana"));
    EXPECT_EQ(s.cell(2, 16), QStringLiteral("210")); // the cell with the comment
    EXPECT_EQ(s.cell(4, 4), QStringLiteral("Košir Žan"));
    EXPECT_EQ(s.cell(4, 6), QStringLiteral("1480"));
    // Every formula in these files has a stored value, so no cell is marked as uncomputed.
    EXPECT_TRUE(s.uncomputed().empty());
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookWithObjects, ::testing::Values("objects.xlsx", "objects.xls"));

TEST(XlsxReader, ChartSheetsAreLeftOutAndFormulasWithoutAValueAreMarked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chartsheet.xlsx"));
    QByteArray workbook = WorkbookXml;
    // Adds a second sheet whose relationship is of the chartsheet type. It has a relative target,
    // and it must be left out.
    workbook.replace("</sheets>", R"(<sheet name="Graf" sheetId="2" r:id="rId2"/></sheets>)");
    QByteArray rels = WorkbookRels;
    rels.replace(
        "</Relationships>",
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>)");
    // A program that writes formulas leaves the computing to the spreadsheet.
    const QByteArray sheet = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="D2" t="inlineStr"><is><t>Novak Ana</t></is></c><c r="F2"><f>1400+52</f></c><c r="G2"><f>40+5</f><v>45</v></c></row>
</sheetData></worksheet>)";
    ASSERT_TRUE(writeZip(path, {{"_rels/.rels", Rels},
                                {"xl/workbook.xml", workbook},
                                {"xl/_rels/workbook.xml.rels", rels},
                                {"xl/worksheets/s.xml", sheet},
                                {"xl/chartsheets/sheet1.xml", "<chartsheet/>"}}));
    const auto sheets = readWorkbook(path);
    ASSERT_EQ(names(sheets), QStringList({"8 C"}));
    // F2 has a formula but no <v>, so it reads empty and is listed as uncomputed. G2 has a stored
    // value of 45 and is read as a normal cell.
    EXPECT_EQ(sheets[0].cell(2, 6), QString());
    EXPECT_EQ(sheets[0].cell(2, 7), QStringLiteral("45"));
    EXPECT_EQ(sheets[0].uncomputed(), (std::vector<std::pair<int, int>>{{2, 6}}));
}

TEST(NumberCellText, WholeNumbersWithoutDecimalsFractionsWithComma)
{
    // As doubles, 0.1 + 0.2 is slightly above 0.3, yet it reads as "0,3"; the digits a double
    // cannot hold exactly do not show up. -0.0 loses its sign, and whole numbers get no decimals.
    const std::pair<double, const char*> cases[] = {{1995, "1995"}, {5.0, "5"},         {15.5, "15,5"},
                                                    {-0.0, "0"},    {0.1 + 0.2, "0,3"}, {-12.25, "-12,25"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(numberCellText(value), QLatin1String(text)) << value;
}

TEST(XlsxReader, ValueKindsAPackageMayHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kinds.xlsx"));
    // Inline and formula strings, booleans, an ISO date, cells and rows
    // without references, a shared string with a phonetic guide.
    const QByteArray sheet = R"(<?xml version="1.0"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="A2" t="inlineStr"><is><t>Novak</t><r><t xml:space="preserve"> Ana</t></r></is></c>
<c t="b"><v>1</v></c><c t="str"><f>A2</f><v>izračun</v></c><c r="E2" t="d"><v>1995-03-05</v></c>
<c r="F2" t="s"><v>0</v></c><c r="G2"><v>1.25E1</v></c><c r="H2" t="e"><v>#DIV/0!</v></c><c r="I2"/></row>
<row><c r="B3"><v>7</v></c></row>
</sheetData></worksheet>)";
    const QByteArray shared = R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">
<si><r><t>Šola</t></r><rPh><t>xx</t></rPh></si></sst>)";
    QByteArray rels = WorkbookRels;
    rels.replace(
        "</Relationships>",
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)");
    ASSERT_TRUE(writeZip(path, {{"_rels/.rels", Rels},
                                {"xl/workbook.xml", WorkbookXml},
                                {"xl/_rels/workbook.xml.rels", rels},
                                {"xl/sharedStrings.xml", shared},
                                {"xl/worksheets/s.xml", sheet}}));
    const auto sheets = readWorkbook(path);
    ASSERT_EQ(sheets.size(), 1u);
    const WorkbookSheet& s = sheets[0];
    EXPECT_EQ(s.name(), QStringLiteral("8 C"));
    EXPECT_EQ(s.cell(2, 1), QStringLiteral("Novak Ana"));
    EXPECT_EQ(s.cell(2, 2), QStringLiteral("TRUE"));
    EXPECT_EQ(s.cell(2, 3), QStringLiteral("izračun"));
    EXPECT_EQ(s.cell(2, 5), QStringLiteral("34763")); // 5.3.1995 as its day serial
    EXPECT_EQ(s.cell(2, 6), QStringLiteral("Šola"));
    EXPECT_EQ(s.cell(2, 7), QStringLiteral("12,5"));
    EXPECT_EQ(s.cell(2, 8), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(s.cell(2, 9), QString());
    EXPECT_EQ(s.cell(3, 2), QStringLiteral("7"));
}

TEST(WorkbookReader, FilesThatAreNotSoundWorkbooksGiveAClearMessage)
{
    QTemporaryDir dir;
    const QByteArray xlsx = readBytes(fixture("entry.xlsx"));
    const QByteArray xls = readBytes(fixture("entry.xls"));
    // A missing fixture would make every case below pass or fail for the wrong reason, so both
    // files are required.
    ASSERT_FALSE(xlsx.isEmpty());
    ASSERT_FALSE(xls.isEmpty());

    // A password-protected .xlsx: a compound file holding "EncryptedPackage".
    QByteArray encrypted = xls.left(512);
    const QString stream = QStringLiteral("EncryptedPackage");
    encrypted.append(reinterpret_cast<const char*>(stream.utf16()), stream.size() * 2);
    encrypted.append(QByteArray(1024, '\0'));
    QByteArray brokenSheet = xlsx;
    brokenSheet.replace("<sheetData>", "<sheetData><row><c r=\"A1\"><v>1</v></row>");

    // Chains of sectors that loop, and counts the file cannot hold: refused
    // before the reading library would follow them for ever.
    QByteArray directoryLoop = xls;
    // The first directory sector's table entry is made to point at that same sector, so the
    // directory chain loops on itself.
    put32(directoryLoop, fatEntry(xls, get32(xls, 0x30)), get32(xls, 0x30));
    QByteArray listLoop = xls;
    // Sector n starts at (n + 1) * 512, so a file of k * 512 bytes has its last sector at k - 2.
    // For example, 3072 bytes gives sector 4, starting at byte 2560. The word at size - 4 is the
    // last word of that sector, and it is pointed back at the sector itself.
    const quint32 lastSector = quint32(xls.size() / 512 - 2);
    put32(listLoop, 0x44, lastSector);
    put32(listLoop, 0x48, 3);
    put32(listLoop, xls.size() - 4, lastSector);
    // The list counted as endless, the reading library's own hang.
    QByteArray listLoopForEver = listLoop;
    put32(listLoopForEver, 0x2C, 110);
    put32(listLoopForEver, 0x48, 0xFFFFFFFF);

    // Sound compound files whose workbook records are not: the stream cut
    // short inside the last sheet, a sheet's first record longer than the
    // sheet, a sheet said to start past the stream's end.
    QByteArray cutStream = xls;
    // The directory entry's word at 0x78 is lowered by 100. As the comment above says, this cuts
    // the stream short inside the last sheet.
    put32(cutStream, workbookEntry(xls) + 0x78, get32(xls, workbookEntry(xls) + 0x78) - 100);
    const QByteArray sheetStart("\x09\x08\x10\x00\x00\x06\x10\x00", 8);
    // Guards that the fixture still holds this byte sequence. Without it, indexOf would give -1
    // and the change below would land at a wrong offset.
    ASSERT_GE(xls.indexOf(sheetStart), 0);
    QByteArray overlongRecord = xls;
    overlongRecord[xls.indexOf(sheetStart) + 3] = '\x7F';
    const QByteArray firstSheet("\x85\x00\x0B\x00", 4); // the sheet list's record of "5 A"
    ASSERT_GE(xls.indexOf(firstSheet), 0);
    QByteArray sheetPastEnd = xls;
    // The four bytes after the record's four-byte header are overwritten with a value near the top
    // of the signed 32-bit range.
    put32(sheetPastEnd, xls.indexOf(firstSheet) + 4, 0x7FFFFFF0);

    struct Case
    {
        const char* file;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"notes.xls", "Priimek;Ime\r\nNovak;Ana\r\n", "ni delovni zvezek"},
        {"half.xlsx", xlsx.left(xlsx.size() / 2), "je poškodovan"},
        {"half.xls", xls.left(1536), "je poškodovan"},
        {"secret.xlsx", encrypted, "je zaščiten z geslom"},
        {"directory-loop.xls", directoryLoop, "je poškodovan"},
        {"workbook-loop.xls", withLoopingWorkbookChain(xls), "je poškodovan"},
        {"list-loop.xls", listLoop, "je poškodovan"},
        {"list-loop-for-ever.xls", listLoopForEver, "je poškodovan"},
        {"cut-stream.xls", cutStream, "je poškodovan"},
        {"overlong-record.xls", overlongRecord, "je poškodovan"},
        {"sheet-past-end.xls", sheetPastEnd, "je poškodovan"},
        {"empty.xlsx", QByteArray(), "ni delovni zvezek"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        writeBytes(path, c.bytes);
        // readError is called a second time only to print the message when the check fails.
        EXPECT_TRUE(readError(path).contains(QString::fromUtf8(c.message)))
            << c.file << ": " << readError(path).toStdString();
    }

    // A valid zip holding no workbook part is reported as not a workbook, not as damaged.
    const QString document = dir.filePath(QStringLiteral("document.xlsx"));
    ASSERT_TRUE(writeZip(document, {{"word/document.xml", "<document/>"}}));
    EXPECT_TRUE(readError(document).contains(QStringLiteral("ni delovni zvezek")));

    // The sheet part is XML that is never closed, so the package is sound but the parse fails,
    // which counts as damage.
    const QString badXml = dir.filePath(QStringLiteral("badxml.xlsx"));
    ASSERT_TRUE(
        writeZip(badXml, {{"_rels/.rels", Rels},
                          {"xl/workbook.xml", WorkbookXml},
                          {"xl/_rels/workbook.xml.rels", WorkbookRels},
                          {"xl/worksheets/s.xml", "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></row>"}}));
    EXPECT_TRUE(readError(badXml).contains(QStringLiteral("je poškodovan")));

    // Rows past the last one a sheet can have, given or counted on from the
    // last given row, are damage (a row counter at the integer's end wrapped).
    for (const char* rows : {R"(<row r="2147483647"><c r="A2147483647"><v>1</v></c></row>)",
                             R"(<row r="1048577"><c><v>1</v></c></row>)",
                             R"(<row r="1048576"><c><v>1</v></c></row><row><c><v>2</v></c></row>)"}) {
        // Each pass overwrites the same file, so each case is read on its own.
        const QString path = dir.filePath(QStringLiteral("far.xlsx"));
        ASSERT_TRUE(writeZip(path, {{"_rels/.rels", Rels},
                                    {"xl/workbook.xml", WorkbookXml},
                                    {"xl/_rels/workbook.xml.rels", WorkbookRels},
                                    {"xl/worksheets/s.xml", QByteArray("<worksheet><sheetData>") + rows +
                                                                "</sheetData></worksheet>"}}));
        EXPECT_TRUE(readError(path).contains(QStringLiteral("je poškodovan"))) << rows;
    }

    // A path that does not exist gets its own "cannot open" message and is not reported as
    // damaged.
    EXPECT_TRUE(
        readError(dir.filePath(QStringLiteral("missing.xls"))).contains(QStringLiteral("ni mogoče odpreti")));
}

TEST(WorkbookWriter, WritesTextCellsThatReadBackUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    // A sheet name with a letter outside ASCII, and a cell far down in column 16, test that the
    // writer keeps names and distant cells.
    WorkbookSheet a(QStringLiteral("5 Č"));
    a.setCell(1, 1, QStringLiteral("Dan rojstva"));
    a.setCell(2, 1, QStringLiteral("05"));
    a.setCell(2, 4, QStringLiteral("Šubic Žiga"));
    a.setCell(2, 6, QStringLiteral("12,5"));
    a.setCell(40, 16, QStringLiteral("x"));
    WorkbookSheet b(QStringLiteral("6 A"));
    // The second sheet has no cells and must still be written, and then read back with last row 0.
    writeWorkbook(path, {a, b}, {12, 14});

    const auto sheets = readWorkbook(path);
    ASSERT_EQ(names(sheets), QStringList({"5 Č", "6 A"}));
    // Texts that look like numbers, such as "05" and "12,5", come back unchanged, so they are
    // written as text and not as numbers.
    EXPECT_EQ(sheets[0].cell(2, 1), QStringLiteral("05"));
    EXPECT_EQ(sheets[0].cell(2, 4), QStringLiteral("Šubic Žiga"));
    EXPECT_EQ(sheets[0].cell(2, 6), QStringLiteral("12,5"));
    EXPECT_EQ(sheets[0].cell(40, 16), QStringLiteral("x"));
    EXPECT_EQ(sheets[1].lastRow(), 0);
}

TEST(WorkbookWriter, ARefusedWorkbookLeavesTheExistingFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    writeBytes(path, "earlier");
    // Names that clash when letter case is ignored, a name with a slash, and a name of 42
    // characters are refused.
    const std::vector<std::vector<WorkbookSheet>> refused = {
        {WorkbookSheet(QStringLiteral("5 A")), WorkbookSheet(QStringLiteral("5 a"))},
        {WorkbookSheet(QStringLiteral("5 A/B"))},
        {WorkbookSheet(QStringLiteral("5 ") + QString(40, QLatin1Char('A')))},
    };
    for (const auto& sheets : refused) {
        EXPECT_THROW(writeWorkbook(path, sheets), WorkbookError) << sheets[0].name().toStdString();
        // Each refusal must leave the earlier bytes in place.
        EXPECT_EQ(readBytes(path), QByteArray("earlier"));
    }
    // Hidden files are counted too, so a refused write leaves no partly written file in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));
}
