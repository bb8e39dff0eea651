#include "calc_driver.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <osl/file.hxx>
#include <vector>

#include "office_process.h"
#include "report_errors.h"

using namespace css;
using rtl::OUString;

namespace calc {

namespace {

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
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "ods") return OUString("calc8");
    if (suffix == "xlsx") return OUString("Calc MS Excel 2007 XML");
    if (suffix == "fods") return OUString("OpenDocument Spreadsheet Flat XML");
    return OUString("MS Excel 97");
}

// The office's import filter for a template of a known spreadsheet format,
// empty for another suffix. Named, it makes the office refuse a file that is
// not of that format with its own error, where its type detection would
// read any bytes at all as a text table and "fill" that.
OUString ImportFilterFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "xls" || suffix == "xlsx" || suffix == "ods" || suffix == "fods")
        return FilterFor(path);
    return OUString();
}

// Filters that read anything as a sheet: a template read through one of
// them is not a spreadsheet.
bool ReadsAnything(const OUString& filter) {
    return filter.startsWith("Text") || filter.indexOf("HTML") >= 0 || filter.indexOf("csv") >= 0;
}

struct Failure {
    int code;
    QString detail;
};

class Workbook {
  public:
    Workbook(OfficeProcess& office, const QString& path) {
        // An empty file opens as a new, empty workbook whatever the filter.
        if (QFileInfo(path).size() == 0) throw Failure{report::kCannotOpenFile, "empty file"};
        uno::Reference<frame::XComponentLoader> loader(office.desktop(), uno::UNO_QUERY_THROW);
        const OUString filter = ImportFilterFor(path);
        beans::PropertyValue props[] = {
            Property("Hidden", uno::Any(true)),
            Property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
            Property("ReadOnly", uno::Any(false)),
            Property("FilterName", uno::Any(filter)),
        };
        try {
            component_ = loader->loadComponentFromURL(
                FileUrl(path), OUString("_blank"), 0,
                uno::Sequence<beans::PropertyValue>(props, filter.isEmpty() ? 3 : 4));
        } catch (const uno::Exception& e) {
            throw Failure{report::kCannotOpenFile, Q(e.Message)};
        }
        if (!component_.is())
            throw Failure{
                report::kCannotOpenFile,
                filter.isEmpty() ? QString() : QStringLiteral("not readable as %1").arg(Q(filter))};
        uno::Reference<sheet::XSpreadsheetDocument> document(component_, uno::UNO_QUERY);
        if (!document.is()) Refuse("not a spreadsheet");
        uno::Reference<frame::XModel> model(component_, uno::UNO_QUERY);
        if (model.is()) {
            const uno::Sequence<beans::PropertyValue> args = model->getArgs();
            for (sal_Int32 i = 0; i < args.getLength(); ++i) {
                OUString used;
                if (args[i].Name == "FilterName" && (args[i].Value >>= used) && ReadsAnything(used))
                    Refuse(QStringLiteral("read as %1, not a spreadsheet").arg(Q(used)));
            }
        }
        sheets_.set(document->getSheets(), uno::UNO_QUERY);
        if (!sheets_.is()) throw Failure{report::kNoSheets, {}};
    }

    ~Workbook() { Close(); }

    sal_Int32 SheetCount() { return sheets_->getCount(); }

    uno::Reference<sheet::XSpreadsheet> Sheet(sal_Int32 i) {
        uno::Reference<sheet::XSpreadsheet> sheet(sheets_->getByIndex(i), uno::UNO_QUERY);
        if (!sheet.is()) throw Failure{report::kNoSheet, {}};
        return sheet;
    }

    // The office keeps the sheet it shows visible whatever it is told: the
    // first sheet that stays visible is shown before any is hidden (a
    // protocol of channel 2 alone would keep channel 1's empty sheet).
    void ShowFirstSheetNotIn(const QStringList& hidden) {
        uno::Reference<frame::XModel> model(component_, uno::UNO_QUERY);
        if (!model.is()) return;
        uno::Reference<sheet::XSpreadsheetView> view(model->getCurrentController(), uno::UNO_QUERY);
        if (!view.is()) return;
        for (sal_Int32 i = 0; i < SheetCount(); ++i) {
            uno::Reference<sheet::XSpreadsheet> sheet = Sheet(i);
            const QString name =
                Q(uno::Reference<container::XNamed>(sheet, uno::UNO_QUERY_THROW)->getName());
            if (hidden.contains(name)) continue;
            view->setActiveSheet(sheet);
            return;
        }
    }

    void Store(const QString& path, const OUString& filter) {
        uno::Reference<frame::XStorable> storable(component_, uno::UNO_QUERY_THROW);
        beans::PropertyValue props[] = {Property("FilterName", uno::Any(filter)),
                                        Property("Overwrite", uno::Any(true))};
        storable->storeToURL(FileUrl(path), uno::Sequence<beans::PropertyValue>(props, 2));
    }

  private:
    void Close() {
        try {
            uno::Reference<util::XCloseable> closeable(component_, uno::UNO_QUERY);
            if (closeable.is()) closeable->close(true);
        } catch (const uno::Exception&) {
            // A document that cannot be closed goes with the office.
        }
        component_.clear();
    }
    // The loaded document is not a template: closed (no destructor runs
    // for a workbook that never was), then refused.
    [[noreturn]] void Refuse(const QString& detail) {
        Close();
        throw Failure{report::kCannotOpenFile, detail};
    }

    uno::Reference<lang::XComponent> component_;
    uno::Reference<container::XIndexAccess> sheets_;
};

struct CellPosition {
    sal_Int32 column = 0;
    sal_Int32 row = 0;
};

// The cell texts of a sheet's used area, read in one call (a call per cell
// would cost a round trip to the office each). Formula cells read as their
// formula ("=...").
struct SheetText {
    sal_Int32 firstColumn = 0;
    sal_Int32 firstRow = 0;
    std::vector<QStringList> rows;
};

SheetText ReadSheetText(const uno::Reference<sheet::XSpreadsheet>& sheet) {
    SheetText text;
    uno::Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
    uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
    used->gotoStartOfUsedArea(false);
    used->gotoEndOfUsedArea(true);
    const table::CellRangeAddress area =
        uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)
            ->getRangeAddress();
    text.firstColumn = area.StartColumn;
    text.firstRow = area.StartRow;
    const uno::Sequence<uno::Sequence<OUString>> cells =
        uno::Reference<sheet::XCellRangeFormula>(cursor, uno::UNO_QUERY_THROW)->getFormulaArray();
    for (sal_Int32 r = 0; r < cells.getLength(); ++r) {
        QStringList row;
        for (sal_Int32 c = 0; c < cells[r].getLength(); ++c) row.append(Q(cells[r][c]));
        text.rows.push_back(row);
    }
    return text;
}

// The first cell holding `key`, row by row as the office searches.
bool Find(const SheetText& text, const QString& key, CellPosition& at) {
    for (size_t r = 0; r < text.rows.size(); ++r) {
        for (qsizetype c = 0; c < text.rows[r].size(); ++c) {
            if (text.rows[r][c].contains(key)) {
                at = {text.firstColumn + static_cast<sal_Int32>(c),
                      text.firstRow + static_cast<sal_Int32>(r)};
                return true;
            }
        }
    }
    return false;
}

void SetCellText(const uno::Reference<sheet::XSpreadsheet>& sheet, CellPosition at,
                 const QString& text) {
    uno::Reference<text::XTextRange> cell(sheet->getCellByPosition(at.column, at.row),
                                          uno::UNO_QUERY);
    if (!cell.is()) throw Failure{report::kNoCell, {}};
    cell->setString(U(text));
}

// The office's own replace of a key inside formulas (it keeps them formulas).
void ReplaceInFormulas(const uno::Reference<sheet::XSpreadsheet>& sheet, const QString& key,
                       const QString& value) {
    uno::Reference<util::XReplaceable> replaceable(sheet, uno::UNO_QUERY_THROW);
    uno::Reference<util::XReplaceDescriptor> replace = replaceable->createReplaceDescriptor();
    replace->setSearchString(U(key));
    replace->setReplaceString(U(value));
    uno::Reference<beans::XPropertySet>(replace, uno::UNO_QUERY_THROW)
        ->setPropertyValue(OUString("SearchCaseSensitive"), uno::Any(true));
    replaceable->replaceAll(uno::Reference<util::XSearchDescriptor>(replace, uno::UNO_QUERY_THROW));
}

// Every pair, in the set's order, replaced in every text cell of the sheet
// that holds a key. Text cells are rewritten as text: the office's own
// replace would read a cell that becomes "12/3" as a date.
void ReplacePairs(const uno::Reference<sheet::XSpreadsheet>& sheet,
                  const report::ReplacePairSet& set) {
    const SheetText text = ReadSheetText(sheet);
    std::vector<std::pair<QString, QString>> inFormulas;
    for (size_t r = 0; r < text.rows.size(); ++r) {
        for (qsizetype c = 0; c < text.rows[r].size(); ++c) {
            const QString& original = text.rows[r][c];
            if (!original.contains('&')) continue;
            if (original.startsWith('=')) {
                for (const auto& pair : set.pairs()) {
                    if (original.contains(pair.first)) inFormulas.push_back(pair);
                }
                continue;
            }
            QString replaced = original;
            for (const auto& [key, value] : set.pairs()) replaced.replace(key, value);
            if (replaced != original) {
                SetCellText(sheet,
                            {text.firstColumn + static_cast<sal_Int32>(c),
                             text.firstRow + static_cast<sal_Int32>(r)},
                            replaced);
            }
        }
    }
    for (const auto& [key, value] : inFormulas) ReplaceInFormulas(sheet, key, value);
}

// Rows inserted above the marker's row take the office's format of the row
// above them, a template's bold table header: they are given the marker
// row's look instead (cell styles and direct formats, borders, number
// formats, merged cells, height), with no content of their own.
void FormatInsertedRows(const uno::Reference<sheet::XSpreadsheet>& sheet, sal_Int32 firstRow,
                        sal_Int32 count) {
    const sal_Int32 markerRow = firstRow + count;
    uno::Reference<table::XColumnRowRange> lines(sheet, uno::UNO_QUERY_THROW);
    const sal_Int32 lastColumn = lines->getColumns()->getCount() - 1;
    const sal_Int16 sheetIndex =
        uno::Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)
            ->getRangeAddress()
            .Sheet;
    uno::Reference<sheet::XCellRangeMovement> movement(sheet, uno::UNO_QUERY_THROW);
    // The marker row into the first inserted row, then what is done is
    // doubled: a few calls however many rows.
    movement->copyRange(table::CellAddress(sheetIndex, 0, firstRow),
                        table::CellRangeAddress(sheetIndex, 0, markerRow, lastColumn, markerRow));
    for (sal_Int32 done = 1; done < count;) {
        const sal_Int32 step = std::min(done, count - done);
        movement->copyRange(
            table::CellAddress(sheetIndex, 0, firstRow + done),
            table::CellRangeAddress(sheetIndex, 0, firstRow, lastColumn, firstRow + step - 1));
        done += step;
    }
    uno::Reference<sheet::XSheetOperation>(
        sheet->getCellRangeByPosition(0, firstRow, lastColumn, markerRow - 1), uno::UNO_QUERY_THROW)
        ->clearContents(sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                        sheet::CellFlags::STRING | sheet::CellFlags::ANNOTATION |
                        sheet::CellFlags::FORMULA | sheet::CellFlags::EDITATTR);
    uno::Reference<container::XIndexAccess> rows(lines->getRows(), uno::UNO_QUERY_THROW);
    uno::Reference<beans::XPropertySet> marker(rows->getByIndex(markerRow), uno::UNO_QUERY_THROW);
    bool optimal = true;
    marker->getPropertyValue(OUString("OptimalHeight")) >>= optimal;
    const uno::Any height = marker->getPropertyValue(OUString("Height"));
    for (sal_Int32 r = firstRow; r < markerRow; ++r) {
        uno::Reference<beans::XPropertySet> row(rows->getByIndex(r), uno::UNO_QUERY_THROW);
        row->setPropertyValue(OUString("OptimalHeight"), uno::Any(optimal));
        if (!optimal) row->setPropertyValue(OUString("Height"), height);
    }
}

// The point table: (V - 1) rows inserted above the marker's row, then every
// column whose key is on this sheet written downward from the marker's row.
void FillTable(const uno::Reference<sheet::XSpreadsheet>& sheet,
               const report::ReplacePairSet& set) {
    const SheetText text = ReadSheetText(sheet);
    CellPosition marker;
    if (!Find(text, QStringLiteral("&LST_F"), marker)) return;
    SetCellText(sheet, marker, QString());
    const int count = set.valueCount();
    if (count > 1) {
        uno::Reference<table::XColumnRowRange> range(sheet, uno::UNO_QUERY_THROW);
        range->getRows()->insertByIndex(marker.row, count - 1);
        FormatInsertedRows(sheet, marker.row, count - 1);
    }
    for (const report::ReportColumn& column : set.columns()) {
        CellPosition key;
        if (!Find(text, column.key, key)) continue;
        // One call per column: the values go in as text, as they were formatted.
        if (count <= 0) continue;
        uno::Sequence<uno::Sequence<uno::Any>> values(count);
        for (int i = 0; i < count; ++i) {
            const QString value = i < column.values.size() ? column.values[i] : QString();
            values.getArray()[i] = uno::Sequence<uno::Any>(1);
            values.getArray()[i].getArray()[0] <<= U(value);
        }
        uno::Reference<sheet::XCellRangeData> range(
            sheet->getCellRangeByPosition(key.column, marker.row, key.column,
                                          marker.row + count - 1),
            uno::UNO_QUERY_THROW);
        range->setDataArray(values);
    }
}

void FillSheet(const uno::Reference<sheet::XSpreadsheet>& sheet,
               const report::ReplacePairSet& set) {
    uno::Reference<container::XNamed> named(sheet, uno::UNO_QUERY_THROW);
    const QString name = Q(named->getName());
    if (set.hiddenSheets().contains(name)) {
        uno::Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)
            ->setPropertyValue(OUString("IsVisible"), uno::Any(false));
        return;
    }
    FillTable(sheet, set);
    for (const auto& [key, value] : set.pairs()) {
        if (name != key) continue;
        try {
            named->setName(U(SafeSheetName(value)));
        } catch (const uno::Exception& e) {
            throw Failure{report::kCannotRenameSheet, Q(e.Message)};
        }
    }
    ReplacePairs(sheet, set);
}

int CopyTemplate(const report::ReplacePairSet& set) {
    if (set.templatePath().isEmpty()) return report::kTemplateNotGiven;
    if (!QFileInfo(set.templatePath()).isFile()) return report::kTemplateMissing;
    if (set.reportPath().isEmpty()) return report::kBadReportName;
    // Never over an existing file: the builder chose a free name.
    if (!QFile::copy(set.templatePath(), set.reportPath())) return report::kCannotCreateReport;
    QFile::setPermissions(set.reportPath(),
                          QFile::permissions(set.reportPath()) | QFile::WriteOwner);
    return report::kReportOk;
}

}  // namespace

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
    if (result.code != 0) return result;

    std::string startError;
    if (!office.Ensure(startError)) {
        QFile::remove(set.reportPath());
        return {report::kNoAutomationServer, QString::fromStdString(startError), {}, {}};
    }
    const QString pdfPath = job.writePdf
                                ? QFileInfo(set.reportPath()).path() + '/' +
                                      QFileInfo(set.reportPath()).completeBaseName() + ".pdf"
                                : QString();
    try {
        Workbook book(office, set.reportPath());
        book.ShowFirstSheetNotIn(set.hiddenSheets());
        // The count is asked again before every sheet.
        for (sal_Int32 i = 0; i < book.SheetCount(); ++i) FillSheet(book.Sheet(i), set);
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
    if (result.code != 0) {
        QFile::remove(set.reportPath());
        if (!pdfPath.isEmpty()) QFile::remove(pdfPath);
        return result;
    }
    result.reportPath = set.reportPath();
    result.pdfPath = pdfPath;
    return result;
}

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
