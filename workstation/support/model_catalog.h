// The model and error catalogs: the calibrator reports only its model; the
// sensors' subranges of each model and the permissible error of each
// accuracy class ship with the program as XML files.
//
//   Models_Brask.xml / Models_Orvel.xml: a root element whose "Model"
//     children each hold "Model_name" (the key), "VpCont", and optionally
//     "sens_1" and "sens_2" with the children G_1..G_6 (gauge subranges) and
//     A_1..A_6 (absolute subranges), upper limits in kPa, widest first.
//   Errors.xml: a root element with the rows "A0", "A", "B", "C", each with
//     "diap_1".."diap_6", the permissible error in % per subrange.
#ifndef WS_SUPPORT_MODEL_CATALOG_H
#define WS_SUPPORT_MODEL_CATALOG_H

#include <QString>
#include <cstdint>

namespace ws {

// The catalog record of one model. Fields lie contiguous in this order (26
// four-byte values); 0 means "no such subrange".
struct ModelInfo {
    int32_t vpCont;
    float gauge1[6];
    float abs1[6];
    float gauge2[6];
    float abs2[6];
    // 2 when gauge2[0] or abs2[0] is non-zero, else 1; 0 while no model
    // matched.
    int32_t sensorCount;
};
static_assert(sizeof(ModelInfo) == 26 * 4, "ModelInfo is 26 contiguous four-byte values");

// Permissible error in %: row = accuracy class (A0, A, B, C), column =
// subrange 1..6.
constexpr int kAccuracyClasses = 4;
constexpr int kSubranges = 6;
struct ErrorTable {
    float error[kAccuracyClasses][kSubranges];
};

enum class CatalogFamily { Brask, Orvel };

constexpr int kModelCatalogError = -3;
constexpr int kErrorCatalogError = -9;

// "Models_Brask.xml" or "Models_Orvel.xml".
QString ModelCatalogFileName(CatalogFamily family);
inline constexpr const char* kErrorCatalogFileName = "Errors.xml";

// The catalog key of a Brask calibrator: its model code divided by 10, with
// one "0" in front below 100 (250 gives "025", 1600 gives "160").
QString BraskModelKey(int32_t modelCode);

// Zero-fills both records, then fills `info` from the family's model
// catalog (the last "Model" whose Model_name equals the key exactly) and
// `errors` from the error catalog. Files are looked up in `folder`, or by
// bare name in the current directory when `folder` is empty.
// Returns 0; kModelCatalogError when the model catalog cannot be read,
// is not well-formed or holds a number that is not one (both records then
// stay zero); kErrorCatalogError when the same happens to the error catalog
// (the error table then stays zero). A key not in the catalog is not an
// error: the model record stays zero.
int LoadModelCatalog(const QString& key, CatalogFamily family, ModelInfo& info, ErrorTable& errors,
                     const QString& folder = QString());

// Zero-fills the table and fills it from the error catalog; a missing row
// stays zero. Returns 0 or kErrorCatalogError (table zero).
int LoadErrorTable(ErrorTable& errors, const QString& folder = QString());

}  // namespace ws

#endif
