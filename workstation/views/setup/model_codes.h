// Model codes of transmitter families: the code in a model designation
// depends on the family and the upper range limit. The table is product
// data kept in a file beside the catalogs ("ModelCodes.ini"), so that it
// can be extended without rebuilding the program.
//
// File format (Windows-1251 INI): sections [Family_1], [Family_2], ... in
// table order, each with
//   keyword=<text found in the device name>
//   steps=<bound kPa>:<code>; <bound kPa>:<code>; ...   (rising bounds)
#ifndef ARM_VIEWS_SETUP_MODEL_CODES_H
#define ARM_VIEWS_SETUP_MODEL_CODES_H

#include <QString>
#include <vector>

namespace ws {
class IniFile;
}

namespace arm::param {

struct ModelStep {
    float boundKpa;
    QString code;
};

struct ModelFamily {
    QString keyword;
    std::vector<ModelStep> steps;
};

using ModelCodeTable = std::vector<ModelFamily>;

inline constexpr const char* kModelCodesFileName = "ModelCodes.ini";

// Families in section order; steps that do not read as "bound:code" with a
// number for the bound are skipped. A missing file gives an empty table.
ModelCodeTable LoadModelCodes(const QString& fileName);
ModelCodeTable ModelCodesFrom(const ws::IniFile& ini);

// The first family whose keyword occurs in the name and that has a step
// whose bound is not below the limit gives that step's code; empty when
// none does.
QString ModelCodeFor(const ModelCodeTable& table, const QString& deviceName, float upperLimitKpa);

}  // namespace arm::param

#endif
