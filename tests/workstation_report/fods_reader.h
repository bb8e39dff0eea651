// Reads a flat OpenDocument spreadsheet back into sheets of text rows, so a
// test can see what the office wrote: sheet names, which are hidden, and
// each row's cell texts joined by "|" (trailing empty cells dropped), and
// beside each such row its look: the row's style name, then the style name
// of each of its cells, joined by "|".
#ifndef TESTS_WORKSTATION_REPORT_FODS_READER_H
#define TESTS_WORKSTATION_REPORT_FODS_READER_H

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

// Turns the office's flat XML into plain lists of strings in one forward pass. Start tags open
// sheets, rows and cells, character data gathers in the current cell's text, and end tags store
// the finished cell and row. The styles precede the tables in the document, so a sheet's
// visibility is known when the sheet opens. rows and looks grow together: the same index in both
// means the same row.
struct ReadSheet {
    QString name;
    bool visible = true;
    QStringList rows;
    QStringList looks;
};

// A file that cannot be opened gives an empty list; an XML error ends the loop and returns what
// was read so far.
inline std::vector<ReadSheet> ReadFods(const QString& path) {
    std::vector<ReadSheet> sheets;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return sheets;
    QXmlStreamReader xml(&file);
    QSet<QString> hiddenStyles;
    QString style;
    QStringList cells;
    QStringList cellStyles;
    QString rowStyle;
    QString text;
    int repeat = 1;
    int inParagraph = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.qualifiedName();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            if (name == u"style:style") style = attrs.value("style:name").toString();
            // The table properties are nested in their style, so style still holds the name of the
            // style they belong to.
            if (name == u"style:table-properties" && attrs.value("table:display") == u"false") {
                hiddenStyles.insert(style);
            }
            if (name == u"table:table") {
                sheets.push_back(
                    {attrs.value("table:name").toString(),
                     !hiddenStyles.contains(attrs.value("table:style-name").toString()),
                     {},
                     {}});
            }
            if (name == u"table:table-row") {
                cells.clear();
                cellStyles.clear();
                rowStyle = attrs.value("table:style-name").toString();
            }
            if (name == u"table:table-cell" || name == u"table:covered-table-cell") {
                text.clear();
                // A missing attribute reads as 0 and is raised to 1 below. The cap of 64 keeps a
                // long run of filler cells at the row's end from growing the lists.
                repeat = std::min(attrs.value("table:number-columns-repeated").toInt(), 64);
                for (int i = 0; i < std::max(repeat, 1); ++i)
                    cellStyles.append(attrs.value("table:style-name").toString());
            }
            if (name == u"text:p") {
                if (!text.isEmpty()) text += '\n';
                // A depth count, so text in elements nested in a paragraph is kept and whitespace
                // between tags is not.
                ++inParagraph;
            }
            if (name == u"text:s") text += QString(std::max(attrs.value("text:c").toInt(), 1), ' ');
        } else if (xml.isCharacters() && inParagraph > 0) {
            text += xml.text();
        } else if (xml.isEndElement()) {
            if (name == u"text:p") --inParagraph;
            if (name == u"table:table-cell" || name == u"table:covered-table-cell") {
                for (int i = 0; i < std::max(repeat, 1); ++i) cells.append(text);
                text.clear();
            }
            if (name == u"table:table-row" && !sheets.empty()) {
                while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
                // Wholly empty rows are dropped, so indexes count rows with text, not sheet rows.
                // Cells "", "0.000", "" give "|0.000".
                if (!cells.isEmpty()) {
                    sheets.back().rows.append(cells.join('|'));
                    sheets.back().looks.append(
                        (QStringList{rowStyle} + cellStyles.mid(0, cells.size())).join('|'));
                }
            }
        }
    }
    return sheets;
}

#endif
