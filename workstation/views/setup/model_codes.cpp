/*
 * Reads transmitter families from an INI file into a table and picks a model code from it by
 * device name and upper limit in kPa.
 */
#include "model_codes.h"

#include "support/ini_file.h"
#include "support/number_format.h"

namespace arm::param {

ModelCodeTable LoadModelCodes(const QString& fileName) {
    return ModelCodesFrom(ws::IniFile(fileName));
}

ModelCodeTable ModelCodesFrom(const ws::IniFile& ini) {
    ModelCodeTable table;
    for (int i = 1;; ++i) {
        const QString section = QStringLiteral("Family_") + QString::number(i);
        // The first gap ends the table: with Family_1, Family_2 and Family_4 present, Family_4 is
        // not read.
        if (!ini.SectionExists(section)) break;
        ModelFamily family;
        family.keyword = ini.ReadString(section, QStringLiteral("keyword"), QString()).trimmed();
        const QStringList steps =
            ini.ReadString(section, QStringLiteral("steps"), QString()).split(';');
        for (const QString& step : steps) {
            const auto colon = step.indexOf(':');
            if (colon < 0) continue;
            const auto bound = ws::ParseDecimal(step.left(colon));
            const QString code = step.mid(colon + 1).trimmed();
            if (!bound || code.isEmpty()) continue;
            family.steps.push_back({static_cast<float>(*bound), code});
        }
        // An empty keyword would be found in any device name and could hide the families after it.
        if (!family.keyword.isEmpty()) table.push_back(std::move(family));
    }
    return table;
}

QString ModelCodeFor(const ModelCodeTable& table, const QString& deviceName, float upperLimitKpa) {
    for (const ModelFamily& family : table) {
        if (!deviceName.contains(family.keyword)) continue;
        // Steps are tried in file order, which is why the bounds must rise: with 10:A;100:B, a
        // limit of 60 gives B, and 200 moves on to the next family.
        for (const ModelStep& step : family.steps)
            if (upperLimitKpa <= step.boundKpa) return step.code;
    }
    return QString();
}

}  // namespace arm::param
