/*
 * Fills a copy of a spreadsheet template through the office and stores it as the report, with a
 * PDF beside it on request; it also converts a spreadsheet from one format to another. Generate
 * copies the template, makes sure the office answers, opens the copy as a Workbook, runs FillSheet
 * over its sheets and stores the result. The helpers report trouble by throwing Failure or by
 * letting UNO exceptions through, and Generate and Convert turn both into the code and detail of a
 * DriverResult. The Workbook lives inside their try blocks, so the document is closed before a
 * failed report is deleted.
 */
#include "calc_driver.h"

#include <QFile>
#include <QFileInfo>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <osl/file.hxx>

#include "office_process.h"
#include "report_errors.h"

using namespace css;
using rtl::OUString;

namespace calc {

namespace {

// Both string types hold UTF-16, so the code units are copied as they are, with the length given
// explicitly; Q does the same the other way.
OUString U(const QString& text) {
    return OUString(reinterpret_cast<const sal_Unicode*>(text.utf16()),
                    static_cast<sal_Int32>(text.size()));
}

QString Q(const OUString& text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getStr()), text.getLength());
}

// The office's own conversion of a path into a file URL (spaces, "#" and
// Cyrillic names are escaped as the office expects).
OUString FileUrl(const QString& path) {
    OUString url;
    osl::FileBase::getFileURLFromSystemPath(U(QFileInfo(path).absoluteFilePath()), url);
    return url;
}

beans::PropertyValue Property(const char* name, const uno::Any& value) {
    beans::PropertyValue property;
    property.Name = OUString::createFromAscii(name);
    property.Value = value;
    return property;
}

// The office's filter that writes the template's own format.
OUString FilterFor(const QString& path) {
    // The suffix is compared in lower case, so "Report.XLSX" gets the xlsx filter. A suffix not
    // listed here, "xls" among them, ends at the Excel 97 filter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "ods") return OUString("calc8");
    if (suffix == "xlsx") return OUString("Calc MS Excel 2007 XML");
    if (suffix == "fods") return OUString("OpenDocument Spreadsheet Flat XML");
    return OUString("MS Excel 97");
}

// Carries a report code out of the nested helpers. It is not a uno::Exception, so the catch blocks
// for UNO errors let it pass and the code chosen where it was thrown survives.
struct Failure {
    int code;
    QString detail;
};

// Owns one open document: the constructor loads it or throws, the destructor closes it. The office
// must have been brought up with Ensure before, since the loader is queried from its desktop.
class Workbook {
  public:
    Workbook(OfficeProcess& office, const QString& path) {
        uno::Reference<frame::XComponentLoader> loader(office.desktop(), uno::UNO_QUERY_THROW);
        // The document opens without a window, with its macros kept from running, and writable,
        // because the cells are edited in place.
        beans::PropertyValue props[] = {
            Property("Hidden", uno::Any(true)),
            Property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
            Property("ReadOnly", uno::Any(false)),
        };
        try {
            component_ =
                loader->loadComponentFromURL(FileUrl(path), OUString("_blank"), 0,
                                             uno::Sequence<beans::PropertyValue>(props, 3));
        } catch (const uno::Exception& e) {
            throw Failure{report::kCannotOpenFile, Q(e.Message)};
        }
        // The loader can also fail without an exception, by returning an empty reference.
        if (!component_.is()) throw Failure{report::kCannotOpenFile, {}};
        uno::Reference<sheet::XSpreadsheetDocument> document(component_, uno::UNO_QUERY);
        if (!document.is()) throw Failure{report::kCannotOpenFile, "not a spreadsheet"};
        sheets_.set(document->getSheets(), uno::UNO_QUERY);
        if (!sheets_.is()) throw Failure{report::kNoSheets, {}};
    }

    ~Workbook() {
        try {
            uno::Reference<util::XCloseable> closeable(component_, uno::UNO_QUERY);
            // With true, whoever vetoes the closing takes over the duty to close the document
            // later. Exceptions stop here because a destructor must not throw.
            if (closeable.is()) closeable->close(true);
        } catch (const uno::Exception&) {
            // A document that cannot be closed goes with the office.
        }
    }

    sal_Int32 SheetCount() { return sheets_->getCount(); }

    uno::Reference<sheet::XSpreadsheet> Sheet(sal_Int32 i) {
        uno::Reference<sheet::XSpreadsheet> sheet(sheets_->getByIndex(i), uno::UNO_QUERY);
        if (!sheet.is()) throw Failure{report::kNoSheet, {}};
        return sheet;
    }

    // storeToURL writes a copy and leaves the document tied to the file it was loaded from, so
    // Generate can call this twice, for the report and then for the PDF. Overwrite is needed
    // because the report's path already holds the copied template.
    void Store(const QString& path, const OUString& filter) {
        uno::Reference<frame::XStorable> storable(component_, uno::UNO_QUERY_THROW);
        beans::PropertyValue props[] = {Property("FilterName", uno::Any(filter)),
                                        Property("Overwrite", uno::Any(true))};
        storable->storeToURL(FileUrl(path), uno::Sequence<beans::PropertyValue>(props, 2));
    }

  private:
    uno::Reference<lang::XComponent> component_;
    uno::Reference<container::XIndexAccess> sheets_;
};

struct CellPosition {
    sal_Int32 column = 0;
    sal_Int32 row = 0;
};

// Gives the zero-based position of the first hit, matching case. Without a hit it returns false
// and leaves `at` as it was.
bool Find(const uno::Reference<sheet::XSpreadsheet>& sheet, const QString& text, CellPosition& at) {
    uno::Reference<util::XSearchable> searchable(sheet, uno::UNO_QUERY_THROW);
    uno::Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
    descriptor->setSearchString(U(text));
    uno::Reference<beans::XPropertySet>(descriptor, uno::UNO_QUERY_THROW)
        ->setPropertyValue(OUString("SearchCaseSensitive"), uno::Any(true));
    uno::Reference<sheet::XCellRangeAddressable> found(searchable->findFirst(descriptor),
                                                       uno::UNO_QUERY);
    if (!found.is()) return false;
    const table::CellRangeAddress address = found->getRangeAddress();
    at = {address.StartColumn, address.StartRow};
    return true;
}

// Writes through the cell's text interface, so a value such as "1.50" stays the text it is and is
// not read as a number.
void SetCellText(const uno::Reference<sheet::XSpreadsheet>& sheet, CellPosition at,
                 const QString& text) {
    uno::Reference<text::XTextRange> cell(sheet->getCellByPosition(at.column, at.row),
                                          uno::UNO_QUERY);
    if (!cell.is()) throw Failure{report::kNoCell, {}};
    cell->setString(U(text));
}

// Replaces the key inside the texts of the cells that hold it. Text cells
// are rewritten as text: the office's own replace would read a cell that
// becomes "12/3" as a date. A key inside a formula is left to the office's
// replace, which keeps the formula.
void ReplaceAll(const uno::Reference<sheet::XSpreadsheet>& sheet, const QString& key,
                const QString& value) {
    uno::Reference<util::XSearchable> searchable(sheet, uno::UNO_QUERY_THROW);
    uno::Reference<util::XSearchDescriptor> search = searchable->createSearchDescriptor();
    search->setSearchString(U(key));
    uno::Reference<beans::XPropertySet>(search, uno::UNO_QUERY_THROW)
        ->setPropertyValue(OUString("SearchCaseSensitive"), uno::Any(true));
    const uno::Reference<container::XIndexAccess> found = searchable->findAll(search);
    if (!found.is()) return;
    bool inFormula = false;
    // One hit may be a range of several cells, so each range is walked cell by cell.
    for (sal_Int32 i = 0; i < found->getCount(); ++i) {
        uno::Reference<sheet::XCellRangeAddressable> range(found->getByIndex(i), uno::UNO_QUERY);
        if (!range.is()) continue;
        const table::CellRangeAddress a = range->getRangeAddress();
        for (sal_Int32 row = a.StartRow; row <= a.EndRow; ++row) {
            for (sal_Int32 col = a.StartColumn; col <= a.EndColumn; ++col) {
                const uno::Reference<table::XCell> cell = sheet->getCellByPosition(col, row);
                // One formula with the key is enough to call for the office's replace below; the
                // formula itself must not be overwritten with text here.
                if (cell->getType() == table::CellContentType_FORMULA) {
                    inFormula = true;
                    continue;
                }
                uno::Reference<text::XTextRange> text(cell, uno::UNO_QUERY_THROW);
                QString content = Q(text->getString());
                // Checked again on the cell's own text, because setString would turn a cell
                // without the key, such as a number, into text for nothing.
                if (content.contains(key)) text->setString(U(content.replace(key, value)));
            }
        }
    }
    // The text cells have been rewritten by now, which is why the sheet-wide replace has to come
    // last: run earlier, it would reach them first and could make dates of them.
    if (!inFormula) return;
    uno::Reference<util::XReplaceable> replaceable(sheet, uno::UNO_QUERY_THROW);
    uno::Reference<util::XReplaceDescriptor> replace = replaceable->createReplaceDescriptor();
    replace->setSearchString(U(key));
    replace->setReplaceString(U(value));
    uno::Reference<beans::XPropertySet>(replace, uno::UNO_QUERY_THROW)
        ->setPropertyValue(OUString("SearchCaseSensitive"), uno::Any(true));
    replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(replace, uno::UNO_QUERY_THROW));
}

// The point table: (V - 1) rows inserted above the marker's row, then every
// column whose key is on this sheet written downward from the marker's row.
void FillTable(const uno::Reference<sheet::XSpreadsheet>& sheet,
               const report::ReplacePairSet& set) {
    CellPosition marker;
    if (!Find(sheet, QStringLiteral("&LST_F"), marker)) return;
    // Cleared before the rows are inserted, because the insertion moves the marker's cell down and
    // `marker` would then point at a new, empty row.
    SetCellText(sheet, marker, QString());
    const int count = set.valueCount();
    if (count > 1) {
        uno::Reference<table::XColumnRowRange> range(sheet, uno::UNO_QUERY_THROW);
        // The new rows go in above, so the template's own row becomes the last of the table. With
        // the marker in row 9 and 4 values, 3 rows are inserted at 9, the old row moves to 12, and
        // the points fill rows 9 to 12. With one value or none nothing is inserted.
        range->getRows()->insertByIndex(marker.row, count - 1);
    }
    for (const report::ReportColumn& column : set.columns()) {
        CellPosition key;
        // Searched after the insertion, and only the key's column is used; the rows count from the
        // marker. A key that stood in the marker's row is now in the table's last row, where the
        // last value overwrites it.
        if (!Find(sheet, column.key, key)) continue;
        for (int i = 0; i < count; ++i) {
            // A column shorter than the longest one is filled up with empty cells.
            const QString value = i < column.values.size() ? column.values[i] : QString();
            SetCellText(sheet, {key.column, marker.row + i}, value);
        }
    }
}

void FillSheet(const uno::Reference<sheet::XSpreadsheet>& sheet,
               const report::ReplacePairSet& set) {
    uno::Reference<container::XNamed> named(sheet, uno::UNO_QUERY_THROW);
    const QString name = Q(named->getName());
    // A sheet to be hidden is neither filled nor renamed.
    if (set.hiddenSheets().contains(name)) {
        uno::Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)
            ->setPropertyValue(OUString("IsVisible"), uno::Any(false));
        return;
    }
    // The table goes first, while its marker and column keys still stand as in the template; a
    // replaced pair could change them before Find sees them.
    FillTable(sheet, set);
    for (const auto& [key, value] : set.pairs()) {
        // `name` is the name read at the start, so a rename by one pair does not affect the
        // comparison for the next. The pair's key is replaced in the cells as well, whether or not
        // it named the sheet.
        if (name == key) {
            try {
                named->setName(U(SafeSheetName(value)));
            } catch (const uno::Exception& e) {
                throw Failure{report::kCannotRenameSheet, Q(e.Message)};
            }
        }
        ReplaceAll(sheet, key, value);
    }
}

// Checks the paths and makes the report file, answering with a code instead of a Failure because
// it runs before Generate's try block.
int CopyTemplate(const report::ReplacePairSet& set) {
    if (set.templatePath().isEmpty()) return report::kTemplateNotGiven;
    if (!QFileInfo(set.templatePath()).isFile()) return report::kTemplateMissing;
    if (set.reportPath().isEmpty()) return report::kBadReportName;
    // Never over an existing file: the builder chose a free name.
    if (!QFile::copy(set.templatePath(), set.reportPath())) return report::kCannotCreateReport;
    // The copy takes over the template's permissions, so a read-only template would give a report
    // that the office cannot store into.
    QFile::setPermissions(set.reportPath(),
                          QFile::permissions(set.reportPath()) | QFile::WriteOwner);
    return report::kReportOk;
}

}  // namespace

// Replaces the characters a sheet name may not hold and cuts the name to 31 characters, the most
// that Excel accepts: "12/3:A" becomes "12_3_A". Two long values that differ only after the 31st
// character give the same name.
QString SafeSheetName(const QString& name) {
    static const QString kForbidden = QStringLiteral("\\/:?*[]");
    QString safe = name;
    for (QChar& ch : safe) {
        if (kForbidden.contains(ch)) ch = '_';
    }
    return safe.left(31);
}

DriverResult Generate(OfficeProcess& office, const report::ReportJob& job) {
    DriverResult result;
    const report::ReplacePairSet& set = job.set;
    result.code = CopyTemplate(set);
    // Nothing is deleted here, because a file at the report's path may be one that was there
    // before. Once the copy has succeeded the file is ours, and the failures below remove it.
    if (result.code != 0) return result;

    std::string startError;
    if (!office.Ensure(startError)) {
        QFile::remove(set.reportPath());
        return {report::kNoAutomationServer, QString::fromStdString(startError), {}, {}};
    }
    // completeBaseName drops only the last suffix: "a.b.ods" gives "a.b.pdf" in the same folder.
    // An empty path means that no PDF is wanted.
    const QString pdfPath = job.writePdf
                                ? QFileInfo(set.reportPath()).path() + '/' +
                                      QFileInfo(set.reportPath()).completeBaseName() + ".pdf"
                                : QString();
    try {
        Workbook book(office, set.reportPath());
        // The count is asked again before every sheet.
        for (sal_Int32 i = 0; i < book.SheetCount(); ++i) FillSheet(book.Sheet(i), set);
        // The inner try gives errors while storing a code of their own; a UNO error while opening
        // or filling goes on to the outer catch and becomes kNoCells.
        try {
            book.Store(set.reportPath(), FilterFor(set.reportPath()));
            if (job.writePdf) book.Store(pdfPath, OUString("calc_pdf_Export"));
        } catch (const uno::Exception& e) {
            throw Failure{report::kCannotCreateReport, Q(e.Message)};
        }
    } catch (const Failure& failure) {
        result.code = failure.code;
        result.detail = failure.detail;
    } catch (const uno::Exception& e) {
        result.code = report::kNoCells;
        result.detail = Q(e.Message);
    }
    // The book has been closed by now. A failed run leaves neither a half-filled report nor a PDF,
    // even if the report itself was stored and only the PDF failed.
    if (result.code != 0) {
        QFile::remove(set.reportPath());
        if (!pdfPath.isEmpty()) QFile::remove(pdfPath);
        return result;
    }
    result.reportPath = set.reportPath();
    result.pdfPath = pdfPath;
    return result;
}

// Loads `source` and writes it to `target` in the format that target's suffix names, so "x.ods" as
// target is written with calc8. An existing target is overwritten. The source is checked first,
// which spares starting the office for a file that is not there.
DriverResult Convert(OfficeProcess& office, const QString& source, const QString& target) {
    DriverResult result;
    std::string startError;
    if (!QFileInfo(source).isFile()) return {report::kTemplateMissing, source, {}, {}};
    if (!office.Ensure(startError))
        return {report::kNoAutomationServer, QString::fromStdString(startError), {}, {}};
    try {
        Workbook book(office, source);
        book.Store(target, FilterFor(target));
        result.reportPath = target;
    } catch (const Failure& failure) {
        result.code = failure.code;
        result.detail = failure.detail;
    } catch (const uno::Exception& e) {
        result.code = report::kCannotCreateReport;
        result.detail = Q(e.Message);
    }
    return result;
}

}  // namespace calc
